#include "fileops/operation_journal_win.h"

#include <shlobj.h>

#include "base/text936.h"
#include "base/text_codec.h"
#include "winfile/paths_win.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <string_view>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

constexpr const wchar_t* kDataFolderVariable = L"QUORVANE_DATA_DIR";
constexpr const wchar_t* kJournalName = L"\\last-operation.journal";
// The new journal while it is written, before it replaces the old one.
constexpr const wchar_t* kNewJournalSuffix = L".new";

std::function<void()> g_journalStartHook;

}  // namespace

std::wstring programDataFolder() {
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(kDataFolderVariable, buffer, 32768);
    if (length > 0 && length < 32768) return std::wstring(buffer, length);
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, appData)))
        return std::wstring();
    return std::wstring(appData) + L"\\Quorvane";
}

std::wstring journalFilePath() {
    const std::wstring folder = programDataFolder();
    return folder.empty() ? std::wstring() : folder + kJournalName;
}

std::string journalPathText() {
    const std::wstring path = journalFilePath();
    if (path.empty()) return "（没有应用程序数据目录）";
    return shownTextOf(path);
}

std::string readJournalFile() {
    const std::wstring path = journalFilePath();
    if (path.empty()) return std::string();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string();
    std::string bytes;
    std::vector<char> chunk(1 << 16);
    DWORD got = 0;
    while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got > 0)
        bytes.append(chunk.data(), got);
    CloseHandle(file);
    return bytes;
}

std::string newRunId() {
    static uint32_t counter = 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t time = (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
    const uint64_t mixed =
        (time / 10000) ^ (uint64_t{GetCurrentProcessId()} << 36) ^ (uint64_t{++counter} << 28);
    return runIdOf(mixed & 0xFFFFFFFFFFFFull);
}

namespace {

// The answer for the journal's bytes last read: each operation asks at its
// start and again when it opens the journal, and reading a journal of
// 100,000 moves costs far more than hashing its bytes.
struct AwaitsAnswer {
    bool known = false;
    size_t size = 0;
    size_t digest = 0;
    bool awaits = false;
};
std::mutex g_awaitsLock;
AwaitsAnswer g_awaits;

void noteAnswer(const std::string& bytes, size_t digest, bool awaits) {
    const std::lock_guard<std::mutex> hold(g_awaitsLock);
    g_awaits = AwaitsAnswer{true, bytes.size(), digest, awaits};
}

}  // namespace

bool journalAwaitsRecovery() {
    const std::string bytes = readJournalFile();
    const size_t digest = std::hash<std::string_view>()(bytes);
    {
        const std::lock_guard<std::mutex> hold(g_awaitsLock);
        if (g_awaits.known && g_awaits.size == bytes.size() && g_awaits.digest == digest)
            return g_awaits.awaits;
    }
    const bool awaits = readJournal(bytes).cutOff();
    noteAnswer(bytes, digest, awaits);
    return awaits;
}

Journal readLastJournal() {
    const std::string bytes = readJournalFile();
    Journal journal = readJournal(bytes);
    noteAnswer(bytes, std::hash<std::string_view>()(bytes), journal.cutOff());
    return journal;
}

bool JournalFile::start() {
    close();
    const std::wstring folder = programDataFolder();
    if (folder.empty()) return false;
    // The files of an operation that was cut off are found through its
    // journal alone: it is never emptied before it has been recovered.
    if (journalAwaitsRecovery()) return false;
    CreateDirectoryW(folder.c_str(), nullptr);
    // The finished operation's journal stays whole until the new one's plan
    // is on the disk: a program killed before then leaves it to be undone.
    file_ = CreateFileW((journalFilePath() + kNewJournalSuffix).c_str(), GENERIC_WRITE,
                        FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return false;
    beside_ = true;
    if (g_journalStartHook) g_journalStartHook();
    return true;
}

bool JournalFile::replaceOld() {
    const std::wstring path = journalFilePath();
    const std::wstring beside = path + kNewJournalSuffix;
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    beside_ = false;
    if (!MoveFileExW(beside.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(beside.c_str());
        return false;
    }
    file_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return false;
    SetFilePointer(file_, 0, nullptr, FILE_END);
    return true;
}

void setJournalStartHookForTests(std::function<void()> hook) {
    g_journalStartHook = std::move(hook);
}

bool JournalFile::reopen() {
    close();
    const std::wstring path = journalFilePath();
    if (path.empty()) return false;
    file_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return false;
    SetFilePointer(file_, 0, nullptr, FILE_END);
    return true;
}

bool JournalFile::write(std::string_view bytes, bool flush) {
    if (file_ == INVALID_HANDLE_VALUE) return false;
    size_t at = 0;
    while (at < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file_, bytes.data() + at, chunk, &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    if (!flush) return true;
    if (!FlushFileBuffers(file_)) return false;
    return !beside_ || replaceOld();
}

void JournalFile::close() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (beside_) {
        // Never complete: the old journal stays the last operation's.
        beside_ = false;
        const std::wstring path = journalFilePath();
        if (!path.empty()) DeleteFileW((path + kNewJournalSuffix).c_str());
    }
}

MoveFailure moveFailureOf(DWORD error, bool sourceExists) {
    if (!sourceExists) return MoveFailure::kSourceGone;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return MoveFailure::kNameTaken;
    return MoveFailure::kRefused;
}

namespace {

uint64_t fileTimeValue(LARGE_INTEGER time) { return static_cast<uint64_t>(time.QuadPart); }

// Whether the listing of a path's folder judges the path: a plain name in a
// folder path of three characters or more (as "X:\") without "." or ".."
// parts, and no "/" anywhere.
bool listingJudges(const std::string& path) {
    const size_t folderSize = folderLengthOf(path);
    const std::string_view folder = std::string_view(path).substr(0, folderSize);
    const std::string_view name = std::string_view(path).substr(folderSize);
    return folder.size() >= 3 && !name.empty() && name != "." && name != ".." &&
           path.find('/') == std::string::npos && folder.find("\\.\\") == std::string::npos &&
           folder.find("\\..\\") == std::string::npos;
}

}  // namespace

bool FolderListingProbe::listFolderOf(const std::string& path, std::string_view key) const {
    // Most often the path lies in the folder looked at last (the rows of a
    // batch come folder by folder): its bytes begin with that folder's, and
    // the rest is a plain name. (A name holding the byte of "\" or "/" in
    // any place, even as a trail byte, takes the long way.)
    const std::string_view whole(path);
    if (!lastFolder_.empty() && whole.size() > lastFolder_.size() &&
        whole.compare(0, lastFolder_.size(), lastFolder_) == 0) {
        const std::string_view rest = whole.substr(lastFolder_.size());
        if (rest.find_first_of("\\/") == std::string_view::npos && rest != "." && rest != "..")
            return true;
    }
    if (!listingJudges(path)) return false;
    const std::string_view folder = std::string_view(path).substr(0, folderLengthOf(path));
    // The key of a path is its folder's key and its name's (a key may be
    // longer than its path, so the folder's key ends at the key's own last
    // separator); the rows of a batch come folder by folder, so the folder
    // last looked at is most often the next.
    const std::string_view folderKey = std::string_view(key).substr(0, folderLengthOf(key));
    lastFolder_.assign(folder);
    if (folderKey == lastFolderKey_) return true;
    lastFolderKey_.assign(folderKey);
    listFolder(folder, folderKey);
    return true;
}

void FolderList::add(std::string_view path) {
    const std::string_view folder = path.substr(0, folderLengthOf(path));
    if (folder == last_) return;
    last_ = folder;
    if (seen_.insert(folder).second) folders_.emplace_back(folder);
}

// The listing on the other thread: the folders in the order given, each one's
// entries handed over once `done` has passed it.
struct FolderListingProbe::Ahead {
    KeyTable<size_t> slots;  // folder key: its place in `folders`
    std::vector<std::string> folders, keys;
    std::vector<FolderEntries> entries;
    std::mutex mutex;
    std::condition_variable listed;
    size_t done = 0;     // folders listed (under the mutex)
    bool ended = false;  // the thread has stopped (under the mutex)
    std::atomic<bool> stop{false};
    std::thread thread;

    void run() {
        try {
            for (size_t i = 0; i < folders.size() && !stop.load(std::memory_order_relaxed); ++i) {
                readFolder(folders[i], keys[i], entries[i]);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    done = i + 1;
                }
                listed.notify_all();
            }
        } catch (const std::bad_alloc&) {
            // The folders not listed here are listed as they are looked at.
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        listed.notify_all();
    }
};

FolderListingProbe::FolderListingProbe(std::function<void()> idle) : idle_(std::move(idle)) {}

FolderListingProbe::~FolderListingProbe() { endAhead(); }

void FolderListingProbe::endAhead() {
    if (!ahead_) return;
    ahead_->stop = true;
    ahead_->thread.join();
    ahead_.reset();
}

void FolderListingProbe::listAhead(const std::vector<std::string>& folders) {
    if (ahead_) return;
    auto ahead = std::make_unique<Ahead>();
    for (const std::string& folder : folders) {
        if (folder.size() < 3 || folderLengthOf(folder) != folder.size()) continue;
        std::string key = pathKey(folder);
        if (listedFolders_.contains(key) ||
            !ahead->slots.tryEmplace(key, ahead->folders.size()).second)
            continue;
        ahead->folders.push_back(folder);
        ahead->keys.push_back(std::move(key));
    }
    if (ahead->folders.empty()) return;
    ahead->entries.resize(ahead->folders.size());
    Ahead* const listing = ahead.get();
    try {
        ahead->thread = std::thread([listing] { listing->run(); });
    } catch (const std::system_error&) {
        return;  // no thread: each folder is listed as it is looked at
    }
    ahead_ = std::move(ahead);
}

void FolderListingProbe::listFolder(std::string_view folder, std::string_view folderKey) const {
    if (!listedFolders_.tryEmplace(folderKey, true).second) return;
    FolderEntries own;
    FolderEntries* entries = nullptr;
    if (ahead_) {
        if (const size_t* slot = ahead_->slots.find(folderKey)) {
            std::unique_lock<std::mutex> lock(ahead_->mutex);
            ahead_->listed.wait(lock, [&] { return ahead_->done > *slot || ahead_->ended; });
            if (ahead_->done > *slot) entries = &ahead_->entries[*slot];
        }
    }
    if (!entries) {
        readFolder(folder, folderKey, own);
        entries = &own;
    }
    size_t at = 0;
    for (const auto& [length, file] : entries->files) {
        names_.tryEmplace(std::string_view(entries->keys).substr(at, length), file);
        at += length;
    }
    *entries = FolderEntries();
}

void FolderListingProbe::readFolder(std::string_view folder, std::string_view folderKey,
                                    FolderEntries& entries) {
    // One pass over the folder's entries with their file index, size and
    // last-write time. Long names only: generating the short ones costs Wine
    // dearly, and a new name that only a short name holds fails safely when
    // it is moved.
    HANDLE dir = CreateFileW(longPathOf(folder).c_str(), FILE_LIST_DIRECTORY,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return;
    std::vector<unsigned char> buffer(64 * 1024);
    std::string entryName;
    while (GetFileInformationByHandleEx(dir, FileIdBothDirectoryInfo, buffer.data(),
                                        static_cast<DWORD>(buffer.size()))) {
        for (size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer.data() + at);
            const int units = static_cast<int>(entry->FileNameLength / sizeof(wchar_t));
            if (units > 0 && utf16ToText(entry->FileName, static_cast<size_t>(units), entryName)) {
                MovedFileId file;
                file.folder = (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
                file.index = static_cast<uint64_t>(entry->FileId.QuadPart);
                if (!file.folder) {
                    file.size = static_cast<uint64_t>(entry->EndOfFile.QuadPart);
                    file.writeTime = fileTimeValue(entry->LastWriteTime);
                }
                const size_t start = entries.keys.size();
                entries.keys.append(folderKey);
                appendPathKey(entries.keys, entryName);
                entries.files.emplace_back(entries.keys.size() - start, file);
            }
            if (entry->NextEntryOffset == 0) break;
            at += entry->NextEntryOffset;
        }
    }
    CloseHandle(dir);
}

std::optional<std::string> FolderListingProbe::listedKeyOf(const std::string& path) const {
    if (!listingJudges(path)) return std::nullopt;
    std::string key = pathKey(path);
    if (!listedFolders_.contains(std::string_view(key).substr(0, folderLengthOf(key))))
        return std::nullopt;
    return key;
}

bool FolderListingProbe::followMoves(
    const std::vector<std::pair<std::string, std::string>>& moves) {
    // What was listed ahead and not yet taken may have been listed after a
    // move: such folders are listed again when they are looked at.
    endAhead();
    // First every moved file's identity and its two keys, then every old name
    // out, then every new name in: a name that one file left and another
    // took (a swap) ends with the file that took it.
    struct Followed {
        std::string fromKey, toKey;
        MovedFileId file;
    };
    std::vector<Followed> followed;
    followed.reserve(moves.size());
    for (const auto& [from, to] : moves) {
        std::optional<std::string> fromKey = listedKeyOf(from);
        std::optional<std::string> toKey = listedKeyOf(to);
        if (!fromKey || !toKey) return false;
        const MovedFileId* file = names_.find(*fromKey);
        if (!file) return false;
        followed.push_back({std::move(*fromKey), std::move(*toKey), *file});
    }
    for (const Followed& f : followed) names_.erase(f.fromKey);
    for (const Followed& f : followed) {
        names_.erase(f.toKey);
        names_.tryEmplace(f.toKey, f.file);
    }
    return true;
}

bool FolderListingProbe::exists(const std::string& path) const {
    return existsByKey(path, pathKey(path));
}

std::optional<MovedFileId> FolderListingProbe::identity(const std::string& path) const {
    return identityByKey(path, pathKey(path));
}

bool FolderListingProbe::existsByKey(const std::string& path, std::string_view key) const {
    if (idle_) idle_();
    if (!listFolderOf(path, key)) return pathExists(path);
    return names_.contains(key);
}

std::optional<MovedFileId> FolderListingProbe::identityByKey(const std::string& path,
                                                             std::string_view key) const {
    if (idle_) idle_();
    if (!listFolderOf(path, key)) return identityOfPath(path);
    const MovedFileId* file = names_.find(key);
    if (!file) return std::nullopt;
    return *file;
}

std::optional<MovedFileId> identityOfPath(const std::string& path) {
    HANDLE file = CreateFileW(longPathOf(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool read = GetFileInformationByHandle(file, &info) != FALSE;
    CloseHandle(file);
    if (!read) return std::nullopt;
    MovedFileId identity;
    identity.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    identity.index = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    if (!identity.folder) {
        identity.size = (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
        identity.writeTime = (uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                             info.ftLastWriteTime.dwLowDateTime;
    }
    return identity;
}

bool PlatformMovePorts::exists(const std::string& path) const {
    if (idle_) idle_();
    return pathExists(path);
}

MoveFailure PlatformMovePorts::move(const std::string& from, const std::string& to) {
    if (tryMoveFile(from, to)) return MoveFailure::kNone;
    const DWORD error = GetLastError();
    const MoveFailure failure = moveFailureOf(error, pathExists(from));
    if (failure == MoveFailure::kRefused) refusals_[from] = error;
    return failure;
}

bool PlatformMovePorts::removeFolderIfEmpty(const std::string& folder) {
    return tryRemoveDirectory(folder);
}

}  // namespace qv
