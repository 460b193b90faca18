/*
 * Finds the program's data folder, keeps the last operation's journal there, and reads, starts,
 * reopens and appends to that journal. The data folder comes from an environment variable when it
 * is set and otherwise from the roaming application data folder. JournalFile::start will not
 * truncate a journal whose operation started but was neither done nor rolled back, so recovery has
 * to come before a new operation. The file also supplies the Windows side of the move planner: a
 * name probe that lists each folder once and answers from the cached name keys, and ports that
 * move files and turn Windows errors into MoveFailure values.
 */
#include "workbench/operation_journal_win.h"

#include <shlobj.h>

#include "main/paths_win.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

constexpr const wchar_t* kDataFolderVariable = L"QUORVANE_DATA_DIR";
constexpr const wchar_t* kJournalName = L"\\last-operation.journal";

}  // namespace

std::wstring programDataFolder() {
    wchar_t buffer[32768];
    // A result of 0 means the variable is unset or empty, and a result of 32768 or more means the
    // value did not fit, so either case falls through to the shell folder.
    const DWORD length = GetEnvironmentVariableW(kDataFolderVariable, buffer, 32768);
    if (length > 0 && length < 32768) return std::wstring(buffer, length);
    wchar_t appData[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE has the shell create the folder when it is missing; on failure an empty
    // string tells every caller there is no data folder.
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
    // The first call only measures the output; passing path.size() keeps the terminator out of the
    // count, and a result of zero or less leaves the text empty.
    const int bytes = WideCharToMultiByte(936, 0, path.c_str(), static_cast<int>(path.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(936, 0, path.c_str(), static_cast<int>(path.size()), text.data(), bytes,
                            nullptr, nullptr);
    return text;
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
    // Reads in 64 KiB chunks until ReadFile fails or returns zero bytes at end of file, keeping
    // whatever was read so far.
    while (ReadFile(file, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) && got > 0)
        bytes.append(chunk.data(), got);
    CloseHandle(file);
    return bytes;
}

std::string newRunId() {
    static uint32_t counter = 0;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts 100-nanosecond intervals, so time / 10000 is milliseconds; the process id
    // and the call counter are mixed into higher bits, and only the low 48 bits reach runIdOf.
    const uint64_t time = (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
    const uint64_t mixed =
        (time / 10000) ^ (uint64_t{GetCurrentProcessId()} << 36) ^ (uint64_t{++counter} << 28);
    return runIdOf(mixed & 0xFFFFFFFFFFFFull);
}

bool journalAwaitsRecovery() {
    const Journal journal = readJournal(readJournalFile());
    return journal.started() && !journal.done && !journal.rolledBack;
}

bool JournalFile::start() {
    close();
    const std::wstring folder = programDataFolder();
    if (folder.empty()) return false;
    // The files of an operation that was cut off are found through its
    // journal alone: it is never emptied before it has been recovered.
    if (journalAwaitsRecovery()) return false;
    // The result is ignored because the folder may already exist; if it truly cannot be made,
    // CreateFileW fails below. CREATE_ALWAYS empties any earlier journal.
    CreateDirectoryW(folder.c_str(), nullptr);
    file_ = CreateFileW(journalFilePath().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return file_ != INVALID_HANDLE_VALUE;
}

bool JournalFile::reopen() {
    close();
    const std::wstring path = journalFilePath();
    if (path.empty()) return false;
    file_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return false;
    // Moving to the end makes later writes append after the records already there.
    SetFilePointer(file_, 0, nullptr, FILE_END);
    return true;
}

bool JournalFile::write(std::string_view bytes, bool flush) {
    if (file_ == INVALID_HANDLE_VALUE) return false;
    size_t at = 0;
    while (at < bytes.size()) {
        // Each WriteFile call gets at most 1 MiB; a call that writes zero bytes returns false
        // instead of looping forever.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file_, bytes.data() + at, chunk, &written, nullptr) || written == 0)
            return false;
        at += written;
    }
    return !flush || FlushFileBuffers(file_);
}

void JournalFile::close() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
}

MoveFailure moveFailureOf(DWORD error, bool sourceExists) {
    if (!sourceExists) return MoveFailure::kSourceGone;
    // A source that has vanished is reported first, since the move cannot be retried at all.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return MoveFailure::kNameTaken;
    return MoveFailure::kRefused;
}

bool FolderListingProbe::exists(const std::string& path) const {
    if (idle_) idle_();
    const std::string folder = folderPartOf(path);
    const std::string name = path.substr(folder.size());
    // Only a plain path is answered from a listing: a folder of at least three bytes (for example
    // "C:\"), a real name, and no "/", "." or ".." parts. Any other path goes to
    // GetFileAttributesA, because its key would not match the listed names.
    const bool plain = folder.size() >= 3 && !name.empty() && name != "." && name != ".." &&
                       path.find('/') == std::string::npos &&
                       folder.find("\\.\\") == std::string::npos &&
                       folder.find("\\..\\") == std::string::npos;
    if (!plain) return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    const std::string folderKey = pathKey(folder);
    // The second member is true only the first time a folder key is seen, so each folder is listed
    // once per probe.
    if (listedFolders_.emplace(folderKey, true).second) {
        // Long names only: generating the short ones costs Wine dearly, and a
        // new name that only a short name holds fails safely when it is moved.
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileExW((toWide936(folder) + L"*").c_str(), FindExInfoBasic, &entry,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (find != INVALID_HANDLE_VALUE) {
            auto add = [&](const wchar_t* wide) {
                if (!wide[0]) return;
                char bytes[MAX_PATH * 2];
                const int n =
                    WideCharToMultiByte(936, 0, wide, -1, bytes, sizeof(bytes), nullptr, nullptr);
                // n counts the terminating null, so n - 1 bytes form the name; a name too long for
                // the buffer converts to 0 and is skipped.
                if (n > 1) names_.insert(folderKey + pathKey(std::string_view(bytes, n - 1)));
            };
            do {
                add(entry.cFileName);
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
    }
    return names_.count(folderKey + pathKey(name)) > 0;
}

bool PlatformMovePorts::exists(const std::string& path) const {
    if (idle_) idle_();
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

MoveFailure PlatformMovePorts::move(const std::string& from, const std::string& to) {
    if (MoveFileA(from.c_str(), to.c_str())) return MoveFailure::kNone;
    const DWORD error = GetLastError();
    // The error code is read right after MoveFileA, before GetFileAttributesA can overwrite it.
    return moveFailureOf(error, GetFileAttributesA(from.c_str()) != INVALID_FILE_ATTRIBUTES);
}

bool PlatformMovePorts::removeFolderIfEmpty(const std::string& folder) {
    return RemoveDirectoryA(folder.c_str()) != FALSE;
}

}  // namespace qv
