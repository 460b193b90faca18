#include "winfile/walker_win.h"

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "winfile/paths_win.h"

namespace qv {

namespace {

constexpr DWORD kPumpIntervalMs = 10;
DWORD g_lastPump = 0;

// The entries of a directory, read through an open handle of it as the file
// system holds them: 64 KiB of entries at a time (a folder of hundreds of
// files in one read), names, attributes, times and file indexes (no short
// names). A
// find handle reads the same entries 8 KiB at a time under Wine, and every
// read is a round trip to the Wine server: a walk of 100,000 files in 1,000
// folders took 0.92x to 0.95x the time of the find handles' walk this way (more
// on a busy machine, where each round trip costs more). The buffer is the
// caller's, one per walk.
class EntryBuffer {
public:
    // 64 KiB, aligned for the entries' 8-byte fields; made on first use.
    void* data() {
        if (!words_) words_.reset(new ULONGLONG[kWords]);
        return words_.get();
    }
    static constexpr DWORD bytes() { return kWords * sizeof(ULONGLONG); }

private:
    static constexpr DWORD kWords = 64 * 1024 / sizeof(ULONGLONG);
    std::unique_ptr<ULONGLONG[]> words_;
};

// An entry as NtQueryDirectoryFile gives it in the class
// FileIdFullDirectoryInformation: FILE_FULL_DIR_INFO and the entry's file
// index (the inode under Wine, for a link to a folder the folder's), in the
// layout of both word sizes.
struct IdFullDirEntry {
    ULONG NextEntryOffset;
    ULONG FileIndex;
    LARGE_INTEGER CreationTime;
    LARGE_INTEGER LastAccessTime;
    LARGE_INTEGER LastWriteTime;
    LARGE_INTEGER ChangeTime;
    LARGE_INTEGER EndOfFile;
    LARGE_INTEGER AllocationSize;
    ULONG FileAttributes;
    ULONG FileNameLength;
    ULONG EaSize;
    LARGE_INTEGER FileId;
    WCHAR FileName[1];
};
static_assert(offsetof(IdFullDirEntry, FileId) == 72, "the system's layout");
static_assert(offsetof(IdFullDirEntry, FileName) == 80, "the system's layout");

// Reads the next buffer of a directory's entries with their file indexes;
// false when there are no more (or the system cannot).
bool readIdEntries(HANDLE directory, void* buffer, ULONG bytes, bool restart) {
    struct IoStatus {
        ULONG_PTR status;
        ULONG_PTR information;
    };
    using QueryDirectory = LONG(WINAPI*)(HANDLE, HANDLE, void*, void*, IoStatus*, void*, ULONG,
                                         int, BOOLEAN, void*, BOOLEAN);
    static const auto query = reinterpret_cast<QueryDirectory>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryDirectoryFile")));
    constexpr int kFileIdFullDirectoryInformation = 38;
    if (!query) return false;
    IoStatus io = {};
    const LONG status = query(directory, nullptr, nullptr, nullptr, &io, buffer, bytes,
                              kFileIdFullDirectoryInformation, FALSE, nullptr, restart);
    return status == 0 && io.information != 0;
}

// One enumeration of a directory, closed when it goes out of scope: every
// entry (the pattern "*.*") through the directory's handle, or the entries
// matching another pattern through a find handle, which also matches the
// short names as the system does. The wide calls give every name as the file
// system holds it; the ANSI calls would hand back "?" for a character code
// page 936 cannot spell, or a best-fit stand-in that names another file.
class DirectoryScan {
public:
    DirectoryScan(const std::string& prefix, const std::string& pattern, EntryBuffer& buffer)
        : buffer_(buffer) {
        if (pattern == "*.*") {
            directory_ = CreateFileW(longPathOf(prefix).c_str(), FILE_LIST_DIRECTORY,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            valid_ = directory_ != INVALID_HANDLE_VALUE && readEntries(true);
            return;
        }
        find_ = FindFirstFileExW(longPathOf(prefix + pattern).c_str(), FindExInfoBasic, &found_,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        valid_ = find_ != INVALID_HANDLE_VALUE;
        if (valid_) takeFound();
    }
    ~DirectoryScan() {
        if (directory_ != INVALID_HANDLE_VALUE) CloseHandle(directory_);
        if (find_ != INVALID_HANDLE_VALUE) FindClose(find_);
    }
    DirectoryScan(const DirectoryScan&) = delete;
    DirectoryScan& operator=(const DirectoryScan&) = delete;

    // True while there is a current entry: after the first read and after
    // each next() that found one.
    bool valid() const { return valid_; }
    bool next() {
        if (find_ != INVALID_HANDLE_VALUE) {
            if (!FindNextFileW(find_, &found_)) return false;
            takeFound();
            return true;
        }
        if (entry_->NextEntryOffset != 0) {
            takeEntry(reinterpret_cast<const IdFullDirEntry*>(
                reinterpret_cast<const char*>(entry_) + entry_->NextEntryOffset));
            return true;
        }
        return readEntries(false);
    }
    bool isDirectory() const { return (attributes_ & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    // A link or junction, or a volume mounted on a folder: its entry's index
    // may be the link's own, not the folder's it leads to.
    bool isLink() const { return (attributes_ & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
    // The entry's file index as its folder lists it; 0 when the scan has none
    // (a find handle's scan).
    ULONGLONG fileIndex() const {
        return entry_ && find_ == INVALID_HANDLE_VALUE
                   ? static_cast<ULONGLONG>(entry_->FileId.QuadPart)
                   : 0;
    }
    bool isDotEntry() const {
        return name_[0] == L'.' && (length_ == 1 || (length_ == 2 && name_[1] == L'.'));
    }
    // The entry's name in code page 936; false when it has no exact spelling
    // there, which is then noted in `leftOut` (when given) as a file or folder.
    bool name(std::string& out, LeftOutNames* leftOut) const {
        bool ascii = true;
        for (size_t i = 0; i < length_; ++i) ascii = ascii && name_[i] < 0x80;
        if (ascii) {  // most names: every code unit is its own byte
            out.resize(length_);
            for (size_t i = 0; i < length_; ++i) out[i] = static_cast<char>(name_[i]);
            return true;
        }
        const std::wstring_view view(name_, length_);
        if (textOf(view, out)) return true;
        if (leftOut) {
            if (isDirectory()) {
                leftOut->addFolder(shownTextOf(view));
            } else {
                leftOut->addFile(shownTextOf(view));
            }
        }
        return false;
    }

private:
    // Reads the next buffer of entries; false when there are no more.
    bool readEntries(bool restart) {
        void* entries = buffer_.data();
        if (!readIdEntries(directory_, entries, EntryBuffer::bytes(), restart)) return false;
        takeEntry(static_cast<const IdFullDirEntry*>(entries));
        return true;
    }
    void takeEntry(const IdFullDirEntry* entry) {
        entry_ = entry;
        attributes_ = entry->FileAttributes;
        name_ = entry->FileName;
        length_ = entry->FileNameLength / sizeof(wchar_t);
    }
    void takeFound() {
        attributes_ = found_.dwFileAttributes;
        name_ = found_.cFileName;
        length_ = wcslen(found_.cFileName);
    }

    EntryBuffer& buffer_;
    HANDLE directory_ = INVALID_HANDLE_VALUE;
    const IdFullDirEntry* entry_ = nullptr;
    HANDLE find_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found_;
    bool valid_ = false;
    // The current entry.
    DWORD attributes_ = 0;
    const wchar_t* name_ = L"";
    size_t length_ = 0;
};

// A folder on disk, whatever path reaches it: its volume's serial number and
// its file index there.
struct FolderId {
    bool known = false;
    DWORD volume = 0;
    ULONGLONG index = 0;
};

bool sameFolder(const FolderId& a, const FolderId& b) {
    return a.known && b.known && a.volume == b.volume && a.index == b.index;
}

HANDLE openFolder(const std::string& path) {
    return CreateFileW(longPathOf(path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The whole identity of the folder a path leads to (links followed). Under
// Wine the volume's serial number costs a request to another process and a
// look at the device, so a walk asks it only to confirm a match of indexes.
FolderId folderIdOf(const std::string& path) {
    FolderId id;
    HANDLE h = openFolder(path);
    if (h == INVALID_HANDLE_VALUE) return id;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(h, &info)) {
        id.volume = info.dwVolumeSerialNumber;
        id.index = ULONGLONG{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
        id.known = id.index != 0;
    }
    CloseHandle(h);
    return id;
}

// The file index of the folder a path leads to (links followed), read from
// the open folder alone; 0 when there is none.
ULONGLONG folderIndexOf(const std::string& path) {
    using QueryFile = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, int);
    static const auto query = reinterpret_cast<QueryFile>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationFile")));
    constexpr int kFileInternalInformation = 6;
    HANDLE h = openFolder(path);
    if (h == INVALID_HANDLE_VALUE) return 0;
    struct {
        ULONG_PTR status;
        ULONG_PTR information;
    } io = {};
    LARGE_INTEGER index = {};
    const bool ok = query && query(h, &io, &index, sizeof(index), kFileInternalInformation) == 0;
    CloseHandle(h);
    return ok ? static_cast<ULONGLONG>(index.QuadPart) : 0;
}

// The folders a whole-tree walk is inside, from its root to the folder it
// lists now. A folder reached again through a link (Debian's /usr/bin/X11
// -> ".", a junction or a link to a parent folder) is one of them: entering
// it would list the same entries again and again, until the system's limit of
// links in a path. It is not entered; a link to a folder elsewhere is
// followed as any folder. A folder's file index comes from its entry in its
// parent's listing, a link's (whose entry may give the link's own) from the
// folder it leads to; when an index matches one on the trail, the whole
// identities of both (volume serial number and index) decide.
class FolderTrail {
public:
    explicit FolderTrail(const std::string& rootPrefix) {
        trail_.push_back({rootPrefix, folderIndexOf(rootPrefix), FolderId(), false});
    }
    // Enters the subfolder at `prefix` (listed with `entryIndex` and `link`)
    // unless the walk is inside it already; true when entered.
    bool enter(const std::string& prefix, ULONGLONG entryIndex, bool link) {
        Step step{prefix, link || entryIndex == 0 ? folderIndexOf(prefix) : entryIndex, FolderId(),
                  false};
        if (step.index != 0) {
            for (Step& outer : trail_) {
                if (outer.index != step.index) continue;
                if (sameFolder(outer.whole(), step.whole())) return false;
            }
        }
        trail_.push_back(std::move(step));
        return true;
    }
    void leave() { trail_.pop_back(); }

private:
    struct Step {
        std::string prefix;
        ULONGLONG index;  // 0: unknown
        FolderId id;      // asked when needed
        bool asked;
        const FolderId& whole() {
            if (!asked) {
                id = folderIdOf(prefix);
                asked = true;
            }
            return id;
        }
    };
    std::vector<Step> trail_;
};

// A subfolder as its parent's listing gave it.
struct Subfolder {
    std::string name;
    ULONGLONG index;
    bool link;
};

std::string directoryPrefix(const std::string& directory) {
    if (endsWithChar(directory, '\\')) return directory;
    return directory + '\\';
}

void walkInto(const std::string& prefix, const TextList& pieces, TextList& result, bool fullPaths,
              bool recursive, LeftOutNames* leftOut, EntryBuffer& buffer, FolderTrail* trail) {
    // Subdirectories of this directory, in enumeration order. A "*.*" piece
    // enumerates every entry, so its pass collects them too and saves a second
    // pass over the directory.
    std::vector<Subfolder> subdirectories;
    bool haveSubdirectories = !recursive;
    std::string name;
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;  // an empty pattern matches nothing
        const bool collect = !haveSubdirectories && piece == "*.*";
        DirectoryScan find(prefix, piece, buffer);
        if (!find.valid()) continue;
        do {
            if (find.isDirectory()) {
                if (collect && !find.isDotEntry() && find.name(name, leftOut)) {
                    subdirectories.push_back({name, find.fileIndex(), find.isLink()});
                }
                continue;
            }
            if (!find.name(name, leftOut)) continue;
            result.push_back(fullPaths ? prefix + name : name);
            pumpMessagesIfDue();
        } while (find.next());
        if (collect) haveSubdirectories = true;
    }
    if (!recursive) return;
    if (!haveSubdirectories) {
        DirectoryScan find(prefix, "*.*", buffer);
        if (find.valid()) {
            do {
                if (find.isDirectory() && !find.isDotEntry() && find.name(name, leftOut)) {
                    subdirectories.push_back({name, find.fileIndex(), find.isLink()});
                }
            } while (find.next());
        }
    }
    for (const Subfolder& sub : subdirectories) {
        const std::string subPrefix = prefix + sub.name + '\\';
        if (trail->enter(subPrefix, sub.index, sub.link)) {
            walkInto(subPrefix, pieces, result, fullPaths, true, leftOut, buffer, trail);
            trail->leave();
        }
        pumpMessagesIfDue();
    }
}

int listSubdirectoriesIn(const std::string& prefix, TextList& result, bool fullPaths,
                         bool recursive, LeftOutNames* leftOut, FolderTrail* trail) {
    std::vector<Subfolder> found;
    {
        EntryBuffer buffer;
        DirectoryScan find(prefix, "*.*", buffer);
        if (find.valid()) {
            std::string name;
            do {
                if (find.isDirectory() && !find.isDotEntry() && find.name(name, leftOut)) {
                    found.push_back({name, find.fileIndex(), find.isLink()});
                    result.push_back(fullPaths ? prefix + name : name);
                }
                pumpMessagesIfDue();
            } while (find.next());
        }
    }
    int count = static_cast<int>(found.size());
    if (recursive) {
        for (const Subfolder& sub : found) {
            const std::string subPrefix = prefix + sub.name + '\\';
            if (!trail->enter(subPrefix, sub.index, sub.link)) continue;
            if (hasSubdirectory(subPrefix)) {
                count += listSubdirectoriesIn(subPrefix, result, fullPaths, true, leftOut, trail);
            }
            trail->leave();
        }
    }
    return count;
}

}  // namespace

void pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave the quit request for the message loop that owns it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    g_lastPump = GetTickCount();
}

void pumpMessagesIfDue() {
    if (GetTickCount() - g_lastPump >= kPumpIntervalMs) pumpMessages();
}

int walkFiles(const std::string& directory, const std::string& patterns, TextList& result,
              bool fullPaths, bool sorted, bool recursive, LeftOutNames* leftOut) {
    if (!recursive) result.clear();
    EntryBuffer buffer;
    const std::string prefix = directoryPrefix(directory);
    std::unique_ptr<FolderTrail> trail;
    if (recursive) trail.reset(new FolderTrail(prefix));
    walkInto(prefix, splitPatterns(patterns), result, fullPaths, recursive, leftOut, buffer,
             trail.get());
    // Sorting once after the walk gives the list that sorting in every
    // directory would give.
    if (sorted) sortTexts(result);
    return static_cast<int>(result.size());
}

int listSubdirectories(const std::string& directory, TextList& result, bool fullPaths,
                       bool recursive, LeftOutNames* leftOut) {
    const std::string prefix = directoryPrefix(directory);
    std::unique_ptr<FolderTrail> trail;
    if (recursive) trail.reset(new FolderTrail(prefix));
    return listSubdirectoriesIn(prefix, result, fullPaths, recursive, leftOut, trail.get());
}

bool hasSubdirectory(const std::string& directory) {
    // Any subdirectory counts, also one whose name is left out of the lists:
    // the listing that follows then reports it.
    EntryBuffer buffer;
    DirectoryScan find(directoryPrefix(directory), "*.*", buffer);
    if (!find.valid()) return false;
    do {
        if (find.isDirectory() && !find.isDotEntry()) return true;
    } while (find.next());
    return false;
}

}  // namespace qv
