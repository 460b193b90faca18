#include "features/dupes/file_digest_win.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "base/failure_report.h"
#include "base/text936.h"
#include "features/dupes/digest_object.h"
#include "winfile/paths_win.h"

namespace qv {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() { reset(INVALID_HANDLE_VALUE); }
    void reset(HANDLE h) {
        if (valid()) CloseHandle(h_);
        h_ = h;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// Opens a file for reading; other readers may keep it open, writers are shut out.
HANDLE openForReading(const std::string& path, DWORD flags) {
    const std::wstring wide = longPathOf(path);
    if (wide.empty()) return INVALID_HANDLE_VALUE;
    return CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags,
                       nullptr);
}

// The stamp from queries that read only the open file, and the volume from
// `volumes` (the file's identity stays unknown without it): under Wine asking
// for the volume serial number of each file goes to another process and costs
// milliseconds, more than reading a small file.
bool quickStampOf(HANDLE file, FileStamp& stamp, VolumeSerials* volumes, const std::string& path) {
    FILE_STANDARD_INFO standard;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard)) ||
        standard.Directory || standard.EndOfFile.QuadPart < 0 ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)))
        return false;
    stamp.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
    stamp.lastWrite = static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart);
    stamp.id = FileIdentity();
    if (volumes == nullptr) return true;
    // The file index as GetFileInformationByHandle gives it (FileInternalInformation).
    using QueryFile = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, int);
    static const auto query = reinterpret_cast<QueryFile>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
    struct {
        ULONG_PTR status;
        ULONG_PTR information;
    } io = {};
    LARGE_INTEGER index = {};
    constexpr int kFileInternalInformation = 6;
    if (query && query(file, &io, &index, sizeof(index), kFileInternalInformation) == 0 &&
        index.QuadPart != 0 && volumes->of(path, file, stamp.id.volume)) {
        stamp.id.index = static_cast<std::uint64_t>(index.QuadPart);
        stamp.id.known = true;
    }
    return true;
}

// The object name of an open file as the system keeps it, read with a buffer
// for the longest name there can be. Wine's GetFinalPathNameByHandleW reads it
// into a buffer of MAX_PATH units and fails for any longer path; Wine names a
// file on a drive "\??\Z:\...", which is the final path in the "\\?\" form.
// Windows names it by its device, which this does not turn into a path (its
// own GetFinalPathNameByHandleW answers for paths of any length).
std::wstring objectPathOf(HANDLE file) {
    using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query = reinterpret_cast<QueryObject>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
    struct Name {
        USHORT length;  // in bytes
        USHORT maximumLength;
        const wchar_t* buffer;
    };
    constexpr int kObjectNameInformation = 1;
    if (!query) return std::wstring();
    std::vector<unsigned char> space(sizeof(Name) + 65536 + sizeof(wchar_t));
    ULONG needed = 0;
    if (query(file, kObjectNameInformation, space.data(), static_cast<ULONG>(space.size()),
              &needed) != 0)
        return std::wstring();
    const Name* name = reinterpret_cast<const Name*>(space.data());
    if (name->buffer == nullptr) return std::wstring();
    std::wstring text(name->buffer, name->length / sizeof(wchar_t));
    if (text.compare(0, 4, L"\\??\\") != 0) return std::wstring();
    return L"\\\\?\\" + text.substr(4);
}

// The final path of an open file ("\\?\C:\..." or "\\?\UNC\..."); empty when
// there is none.
std::wstring finalPathOf(HANDLE file) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = GetFinalPathNameByHandleW(file, &path[0], static_cast<DWORD>(path.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return GetLastError() == ERROR_MORE_DATA ? objectPathOf(file) : std::wstring();
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.assign(n + 1, L'\0');
    }
    return std::wstring();
}

// The root of the volume holding `folder` (a final path without its last
// name), as GetVolumePathNameW finds it: a drive, a share, or a folder on
// which another volume is mounted.
std::wstring volumeRootOf(const std::wstring& folder) {
    // The plain form where it is short enough: "C:\..." or "\\server\share\...".
    std::wstring asked = folder;
    if (folder.size() < MAX_PATH && folder.compare(0, 4, L"\\\\?\\") == 0) {
        if (folder.compare(4, 4, L"UNC\\") == 0)
            asked = L"\\" + folder.substr(7);
        else if (folder.size() > 5 && folder[5] == L':')
            asked = folder.substr(4);
    }
    std::wstring root(asked.size() + 2, L'\0');
    if (!GetVolumePathNameW(asked.c_str(), &root[0], static_cast<DWORD>(root.size())))
        return std::wstring();
    root.resize(wcslen(root.c_str()));
    // A folder too long for the plain form is answered in the "\\?\" form;
    // the root itself is short, and Wine reads a volume's serial number only
    // through the plain form. One root, one spelling.
    if (root.size() >= MAX_PATH) return root;
    if (root.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\" + root.substr(7);
    if (root.size() > 5 && root.compare(0, 4, L"\\\\?\\") == 0 && root[5] == L':')
        return root.substr(4);
    return root;
}

// The whole stamp, volume serial number included.
bool stampOf(HANDLE file, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info)) return false;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    stamp.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    stamp.lastWrite = std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32 |
                      info.ftLastWriteTime.dwLowDateTime;
    stamp.id.index = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    stamp.id.volume = info.dwVolumeSerialNumber;
    // A file system without file indexes gives 0: the file cannot be told
    // from another one by its identity.
    stamp.id.known = stamp.id.index != 0;
    return true;
}

// The read buffer of the calling thread: one chunk, made on first use and kept
// for the thread's life. A fresh buffer per file would cost more than the
// reads themselves (under Wine, allocating and first touching 5 MiB takes
// longer than reading it from the cache).
char* chunkBuffer() {
    thread_local std::unique_ptr<char[]> buffer(new (std::nothrow) char[kDigestChunkSize]);
    return buffer.get();
}

// Reads exactly `want` bytes unless the file ends or a read fails; returns the count.
DWORD readFull(HANDLE file, char* buffer, DWORD want) {
    DWORD total = 0;
    while (total < want) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + total, want - total, &got, nullptr) || got == 0) break;
        total += got;
    }
    return total;
}

}  // namespace

VolumeSerials::VolumeSerials() { InitializeSRWLock(&lock_); }

// The serial number of the volume holding the folder a final path ends in.
VolumeSerials::Serial VolumeSerials::ofFinalFolder(const std::wstring& finalPath) {
    Serial found;
    const std::size_t slash = finalPath.rfind(L'\\');
    if (slash == std::wstring::npos) return found;
    const std::wstring folder = finalPath.substr(0, slash + 1);
    auto root = rootOfFolder_.find(folder);
    if (root == rootOfFolder_.end())
        root = rootOfFolder_.emplace(folder, volumeRootOf(folder)).first;
    if (root->second.empty()) return found;
    auto known = serialOfRoot_.find(root->second);
    if (known == serialOfRoot_.end()) {
        DWORD number = 0;
        found.found = GetVolumeInformationW(root->second.c_str(), nullptr, 0, &number, nullptr,
                                            nullptr, nullptr, 0) != FALSE;
        found.serial = number;
        ++rootsAsked_;
        known = serialOfRoot_.emplace(root->second, found).first;
    }
    return known->second;
}

bool VolumeSerials::of(const std::string& path, HANDLE file, std::uint32_t& serial) {
    // The listed folder: the path up to its last separator (a trail byte that
    // looks like one is none).
    std::size_t end = std::string::npos;
    for (std::size_t i = 0; i < path.size(); i += charLengthAt(path, i)) {
        if (path[i] == '\\' || path[i] == '/') end = i + 1;
    }
    AcquireSRWLockExclusive(&lock_);
    Serial found;
    auto folder = end == std::string::npos ? serialOfFolder_.end()
                                           : serialOfFolder_.find(path.substr(0, end));
    if (folder != serialOfFolder_.end()) {
        found = folder->second;
    } else {
        FileHandle opened(INVALID_HANDLE_VALUE);
        if (end != std::string::npos) {
            const std::wstring wide = longPathOf(path.substr(0, end));
            opened.reset(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        }
        if (opened.valid()) {
            ++foldersOpened_;
            std::wstring final = finalPathOf(opened.get());
            if (!final.empty() && final.back() != L'\\') final += L'\\';
            found = ofFinalFolder(final);
            serialOfFolder_.emplace(path.substr(0, end), found);
        } else {
            found = ofFinalFolder(finalPathOf(file));  // this file alone
        }
    }
    ReleaseSRWLockExclusive(&lock_);
    serial = found.serial;
    return found.found;
}

DigestOutcome digestFile(const std::string& path, const DigestProgress& progress,
                         const std::atomic<bool>* stop, VolumeSerials* volumes) {
    DigestOutcome outcome;
    FileHandle file(openForReading(path, FILE_FLAG_SEQUENTIAL_SCAN));
    if (!file.valid()) return outcome;
    FileStamp stamp;
    if (!quickStampOf(file.get(), stamp, volumes, path)) return outcome;
    const std::uint64_t expected = stamp.size;
    outcome.stamp = stamp;

    char* buffer = chunkBuffer();
    if (buffer == nullptr) return outcome;

    DigestObject digest;
    digest.init();
    std::uint64_t total = 0;
    int reads = 0;
    while (total < expected) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        const std::uint64_t left = expected - total;
        const DWORD want = static_cast<DWORD>(left < kDigestChunkSize ? left : kDigestChunkSize);
        DWORD got = 0;
        const BOOL ok = ReadFile(file.get(), buffer, want, &got, nullptr);
        ++reads;
        if (!ok || got == 0) break;  // a read error, or the file ended before its size
        total += got;
        digest.update(std::string_view(buffer, got), got);
        if (progress) progress(progressPercent(total, expected));
    }
    if (reads > 1) trimWorkingSet();
    outcome.size = total;
    if (total != expected) return outcome;
    if (expected == 0 && progress) progress(progressPercent(0, 0));
    digest.finish();
    outcome.ok = true;
    outcome.digest = digest.text();
    return outcome;
}

FileProbe probeFile(const std::string& path,
                    const std::function<bool(std::uint64_t size)>& readFirstBlockOf,
                    VolumeSerials* volumes) {
    FileProbe probe;
    FileHandle file(openForReading(path, 0));
    if (!file.valid() || !quickStampOf(file.get(), probe.stamp, volumes, path)) return probe;
    probe.opened = true;
    if (!readFirstBlockOf || !readFirstBlockOf(probe.stamp.size)) return probe;
    probe.blockWanted = true;
    char* buffer = chunkBuffer();
    if (buffer == nullptr) return probe;
    const DWORD want = static_cast<DWORD>(
        probe.stamp.size < kFirstBlockSize ? probe.stamp.size : kFirstBlockSize);
    if (readFull(file.get(), buffer, want) != want) return probe;
    probe.blockRead = true;
    probe.blockDigest = DigestObject::digestOf(std::string_view(buffer, want));
    return probe;
}

SetComparison compareWithFirst(const std::string& first, const std::vector<std::string>& others,
                               const DigestProgress& progress, const std::atomic<bool>* stop,
                               VolumeSerials* volumes) {
    SetComparison result;
    result.others.resize(others.size());
    FileHandle reference(openForReading(first, FILE_FLAG_SEQUENTIAL_SCAN));
    if (!reference.valid() || !quickStampOf(reference.get(), result.firstStamp, volumes, first))
        return result;
    const std::uint64_t size = result.firstStamp.size;
    char* buffer = chunkBuffer();
    if (buffer == nullptr) return result;

    // The files that may still equal the first one, open.
    std::vector<std::unique_ptr<FileHandle>> open(others.size());
    std::size_t alive = 0;
    for (std::size_t i = 0; i < others.size(); ++i) {
        ComparedFile& other = result.others[i];
        auto file =
            std::make_unique<FileHandle>(openForReading(others[i], FILE_FLAG_SEQUENTIAL_SCAN));
        if (!file->valid()) continue;  // unreadable
        other.stamped = quickStampOf(file->get(), other.stamp, volumes, others[i]);
        if (!other.stamped) continue;
        if (other.stamp.size != size) {
            other.likeness = Likeness::kDifferent;
            continue;
        }
        open[i] = std::move(file);
        ++alive;
    }

    constexpr DWORD kPiece = kDigestChunkSize / 2;
    char* mine = buffer;
    char* theirs = buffer + kPiece;
    std::uint64_t done = 0;
    int pieces = 0;
    while (done < size && alive > 0) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        const std::uint64_t left = size - done;
        const DWORD want = static_cast<DWORD>(left < kPiece ? left : kPiece);
        if (readFull(reference.get(), mine, want) != want) break;  // the first file ended early
        ++pieces;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (!open[i]) continue;
            if (readFull(open[i]->get(), theirs, want) != want) {
                result.others[i].likeness = Likeness::kUnreadable;
            } else if (std::memcmp(mine, theirs, want) != 0) {
                result.others[i].likeness = Likeness::kDifferent;
            } else {
                continue;
            }
            open[i].reset();
            --alive;
        }
        done += want;
        if (progress) progress(progressPercent(done, size));
    }
    if (pieces > 1) trimWorkingSet();
    if (alive > 0 && done < size) return result;  // stopped, or the first file ended early
    result.firstRead = true;
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (open[i]) result.others[i].likeness = Likeness::kEqual;
    }
    return result;
}

bool readStamp(const std::string& path, FileStamp& stamp) {
    FileHandle file(openForReading(path, 0));
    return file.valid() && stampOf(file.get(), stamp);
}

Comparison compareFiles(const std::string& a, const std::string& b,
                        const std::function<bool()>& between) {
    FileHandle fa(openForReading(a, FILE_FLAG_SEQUENTIAL_SCAN));
    FileHandle fb(openForReading(b, FILE_FLAG_SEQUENTIAL_SCAN));
    FileStamp sa, sb;
    if (!fa.valid() || !fb.valid() || !quickStampOf(fa.get(), sa, nullptr, a) ||
        !quickStampOf(fb.get(), sb, nullptr, b))
        return Comparison::kUnreadable;
    if (sa.size != sb.size) return Comparison::kDifferent;
    constexpr DWORD kPiece = 1 << 20;
    std::vector<char> bufferA(kPiece), bufferB(kPiece);
    std::uint64_t left = sa.size;
    while (left > 0) {
        if (between && !between()) return Comparison::kStopped;
        const DWORD want = static_cast<DWORD>(left < kPiece ? left : kPiece);
        if (readFull(fa.get(), bufferA.data(), want) != want ||
            readFull(fb.get(), bufferB.data(), want) != want)
            return Comparison::kUnreadable;
        if (std::memcmp(bufferA.data(), bufferB.data(), want) != 0) return Comparison::kDifferent;
        left -= want;
    }
    // Nothing more behind the size both had when opened.
    char extra;
    DWORD gotA = 0, gotB = 0;
    ReadFile(fa.get(), &extra, 1, &gotA, nullptr);
    ReadFile(fb.get(), &extra, 1, &gotB, nullptr);
    return gotA == 0 && gotB == 0 ? Comparison::kEqual : Comparison::kDifferent;
}

std::string spareReason(const DeletionItem& item, const std::vector<FileIdentity>& doomedFiles,
                        const std::function<bool()>& between) {
    FileStamp now;
    if (!readStamp(item.path, now))
        return pathExists(item.path) ? kSpareUnreadable : kReasonSourceGone;
    if (!sameStamp(now, item.stamp)) return kSpareChanged;
    if (item.wholeGroup) return std::string();
    for (const KeptCopy& kept : item.kept) {
        FileStamp keptNow;
        if (!readStamp(kept.path, keptNow) || keptNow.size != now.size) continue;
        // Another file on disk, and not one that this deletion may remove.
        if (!differentFiles(keptNow.id, now.id)) continue;
        bool doomed = false;
        for (const FileIdentity& id : doomedFiles) doomed = doomed || id == keptNow.id;
        if (doomed) continue;
        const Comparison c = compareFiles(item.path, kept.path, between);
        if (c == Comparison::kStopped) break;
        if (c != Comparison::kEqual) continue;
        // Still the file that was compared.
        FileStamp after;
        if (!readStamp(item.path, after) || !sameStamp(after, item.stamp)) return kSpareChanged;
        return std::string();
    }
    return kSpareNoKeptCopy;
}

std::uint64_t fileSize64(const std::string& path) {
    const std::wstring wide = longPathOf(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return 0;
    return std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

void trimWorkingSet() {
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1),
                             static_cast<SIZE_T>(-1));
}

}  // namespace qv
