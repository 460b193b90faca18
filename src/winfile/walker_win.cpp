#include "winfile/walker_win.h"

#include <windows.h>

#include <memory>

#include "winfile/paths_win.h"

namespace qv {

namespace {

constexpr DWORD kPumpIntervalMs = 10;
DWORD g_lastPump = 0;

// The entries of a directory, read through an open handle of it as the file
// system holds them: 64 KiB of entries at a time (a folder of hundreds of
// files in one read), names, attributes and times only (no short names). A
// find handle reads the same entries 8 KiB at a time under Wine, and every
// read is a round trip to the Wine server: a walk of 100,000 files in 1,000
// folders took 0.92x to 0.95x the time of the find handles' walk this way (more
// on a busy machine, where each round trip costs more). The buffer is the
// caller's, one per walk.
class EntryBuffer {
public:
    // 64 KiB, aligned for FILE_FULL_DIR_INFO's 8-byte fields; made on first use.
    void* data() {
        if (!words_) words_.reset(new ULONGLONG[kWords]);
        return words_.get();
    }
    static constexpr DWORD bytes() { return kWords * sizeof(ULONGLONG); }

private:
    static constexpr DWORD kWords = 64 * 1024 / sizeof(ULONGLONG);
    std::unique_ptr<ULONGLONG[]> words_;
};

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
            valid_ =
                directory_ != INVALID_HANDLE_VALUE && readEntries(FileFullDirectoryRestartInfo);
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
            takeEntry(reinterpret_cast<const FILE_FULL_DIR_INFO*>(
                reinterpret_cast<const char*>(entry_) + entry_->NextEntryOffset));
            return true;
        }
        return readEntries(FileFullDirectoryInfo);
    }
    bool isDirectory() const { return (attributes_ & FILE_ATTRIBUTE_DIRECTORY) != 0; }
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
    bool readEntries(FILE_INFO_BY_HANDLE_CLASS kind) {
        void* entries = buffer_.data();
        if (!GetFileInformationByHandleEx(directory_, kind, entries, EntryBuffer::bytes())) {
            return false;
        }
        takeEntry(static_cast<const FILE_FULL_DIR_INFO*>(entries));
        return true;
    }
    void takeEntry(const FILE_FULL_DIR_INFO* entry) {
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
    const FILE_FULL_DIR_INFO* entry_ = nullptr;
    HANDLE find_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found_;
    bool valid_ = false;
    // The current entry.
    DWORD attributes_ = 0;
    const wchar_t* name_ = L"";
    size_t length_ = 0;
};

std::string directoryPrefix(const std::string& directory) {
    if (endsWithChar(directory, '\\')) return directory;
    return directory + '\\';
}

void walkInto(const std::string& prefix, const TextList& pieces, TextList& result, bool fullPaths,
              bool recursive, LeftOutNames* leftOut, EntryBuffer& buffer) {
    // Subdirectories of this directory, in enumeration order. A "*.*" piece
    // enumerates every entry, so its pass collects them too and saves a second
    // pass over the directory.
    TextList subdirectories;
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
                    subdirectories.push_back(name);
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
                    subdirectories.push_back(name);
                }
            } while (find.next());
        }
    }
    for (const std::string& sub : subdirectories) {
        walkInto(prefix + sub + '\\', pieces, result, fullPaths, true, leftOut, buffer);
        pumpMessagesIfDue();
    }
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
    walkInto(directoryPrefix(directory), splitPatterns(patterns), result, fullPaths, recursive,
             leftOut, buffer);
    // Sorting once after the walk gives the list that sorting in every
    // directory would give.
    if (sorted) sortTexts(result);
    return static_cast<int>(result.size());
}

int listSubdirectories(const std::string& directory, TextList& result, bool fullPaths,
                       bool recursive, LeftOutNames* leftOut) {
    const std::string prefix = directoryPrefix(directory);
    TextList names;
    {
        EntryBuffer buffer;
        DirectoryScan find(prefix, "*.*", buffer);
        if (find.valid()) {
            std::string name;
            do {
                if (find.isDirectory() && !find.isDotEntry() && find.name(name, leftOut)) {
                    names.push_back(name);
                    result.push_back(fullPaths ? prefix + name : name);
                }
                pumpMessagesIfDue();
            } while (find.next());
        }
    }
    int count = static_cast<int>(names.size());
    if (recursive) {
        for (const std::string& name : names) {
            if (hasSubdirectory(prefix + name)) {
                count += listSubdirectories(prefix + name, result, fullPaths, true, leftOut);
            }
        }
    }
    return count;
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
