#include "main/walker_win.h"

#include <windows.h>

#include "main/paths_win.h"

namespace qv {

namespace {

constexpr DWORD kPumpIntervalMs = 10;
DWORD g_lastPump = 0;

// One enumeration of a directory, closed when it goes out of scope. The wide
// calls give every name as the file system holds it; the ANSI calls would hand
// back "?" for a character code page 936 cannot spell, or a best-fit stand-in
// that names another file. Long names only (nothing here reads the short
// ones), fetched in large batches.
class FindScope {
public:
    explicit FindScope(const std::string& pattern)
        : handle_(FindFirstFileExW(longPathOf(pattern).c_str(), FindExInfoBasic, &data_,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH)) {}
    ~FindScope() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FindScope(const FindScope&) = delete;
    FindScope& operator=(const FindScope&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool next() { return FindNextFileW(handle_, &data_) != 0; }
    bool isDirectory() const { return (data_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    bool isDotEntry() const {
        const wchar_t* n = data_.cFileName;
        return n[0] == L'.' && (n[1] == L'\0' || (n[1] == L'.' && n[2] == L'\0'));
    }
    // The entry's name in code page 936; false when it has no exact spelling
    // there, which is then noted in `leftOut` (when given) as a file or folder.
    bool name(std::string& out, LeftOutNames* leftOut) const {
        const wchar_t* wide = data_.cFileName;
        size_t length = 0;
        bool ascii = true;
        for (; wide[length]; ++length) ascii = ascii && wide[length] < 0x80;
        if (ascii) {  // most names: every code unit is its own byte
            out.resize(length);
            for (size_t i = 0; i < length; ++i) out[i] = static_cast<char>(wide[i]);
            return true;
        }
        const std::wstring_view view(wide, length);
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
    WIN32_FIND_DATAW data_;
    HANDLE handle_;
};

std::string directoryPrefix(const std::string& directory) {
    if (endsWithChar(directory, '\\')) return directory;
    return directory + '\\';
}

void walkInto(const std::string& prefix, const TextList& pieces, TextList& result, bool fullPaths,
              bool recursive, LeftOutNames* leftOut) {
    // Subdirectories of this directory, in enumeration order. A "*.*" piece
    // enumerates every entry, so its pass collects them too and saves a second
    // pass over the directory.
    TextList subdirectories;
    bool haveSubdirectories = !recursive;
    std::string name;
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;  // an empty pattern matches nothing
        const bool collect = !haveSubdirectories && piece == "*.*";
        FindScope find(prefix + piece);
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
        FindScope find(prefix + "*.*");
        if (find.valid()) {
            do {
                if (find.isDirectory() && !find.isDotEntry() && find.name(name, leftOut)) {
                    subdirectories.push_back(name);
                }
            } while (find.next());
        }
    }
    for (const std::string& sub : subdirectories) {
        walkInto(prefix + sub + '\\', pieces, result, fullPaths, true, leftOut);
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
    walkInto(directoryPrefix(directory), splitPatterns(patterns), result, fullPaths, recursive,
             leftOut);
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
        FindScope find(prefix + "*.*");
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
    FindScope find(directoryPrefix(directory) + "*.*");
    if (!find.valid()) return false;
    do {
        if (find.isDirectory() && !find.isDotEntry()) return true;
    } while (find.next());
    return false;
}

}  // namespace qv
