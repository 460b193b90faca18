#include "main/walker_win.h"

#include <windows.h>

namespace qv {

namespace {

constexpr DWORD kPumpIntervalMs = 10;
DWORD g_lastPump = 0;

// One enumeration of a directory, closed when it goes out of scope.
class FindScope {
public:
    explicit FindScope(const std::string& pattern)
        : handle_(FindFirstFileA(pattern.c_str(), &data_)) {}
    ~FindScope() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    }
    FindScope(const FindScope&) = delete;
    FindScope& operator=(const FindScope&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    const WIN32_FIND_DATAA& entry() const { return data_; }
    bool next() { return FindNextFileA(handle_, &data_) != 0; }

private:
    WIN32_FIND_DATAA data_;
    HANDLE handle_;
};

bool isDirectoryEntry(const WIN32_FIND_DATAA& e) {
    return (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isDotEntry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::string directoryPrefix(const std::string& directory) {
    if (!directory.empty() && directory.back() == '\\') return directory;
    return directory + '\\';
}

void walkInto(const std::string& prefix, const TextList& pieces, TextList& result, bool fullPaths,
              bool recursive) {
    // Subdirectories of this directory, in enumeration order. A "*.*" piece
    // enumerates every entry, so its pass collects them too and saves a second
    // pass over the directory.
    TextList subdirectories;
    bool haveSubdirectories = !recursive;
    for (const std::string& piece : pieces) {
        if (piece.empty()) continue;  // an empty pattern matches nothing
        const bool collect = !haveSubdirectories && piece == "*.*";
        FindScope find(prefix + piece);
        if (!find.valid()) continue;
        do {
            const WIN32_FIND_DATAA& e = find.entry();
            if (isDirectoryEntry(e)) {
                if (collect && !isDotEntry(e.cFileName)) subdirectories.emplace_back(e.cFileName);
                continue;
            }
            result.push_back(fullPaths ? prefix + e.cFileName : std::string(e.cFileName));
            pumpMessagesIfDue();
        } while (find.next());
        if (collect) haveSubdirectories = true;
    }
    if (!recursive) return;
    if (!haveSubdirectories) {
        FindScope find(prefix + "*.*");
        if (find.valid()) {
            do {
                const WIN32_FIND_DATAA& e = find.entry();
                if (isDirectoryEntry(e) && !isDotEntry(e.cFileName)) {
                    subdirectories.emplace_back(e.cFileName);
                }
            } while (find.next());
        }
    }
    for (const std::string& name : subdirectories) {
        walkInto(prefix + name + '\\', pieces, result, fullPaths, true);
        pumpMessagesIfDue();
    }
}

}  // namespace

void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave the quit request for the message loop that owns it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    g_lastPump = GetTickCount();
}

void pumpMessagesIfDue() {
    if (GetTickCount() - g_lastPump >= kPumpIntervalMs) pumpMessages();
}

int walkFiles(const std::string& directory, const std::string& patterns, TextList& result,
              bool fullPaths, bool sorted, bool recursive) {
    if (!recursive) result.clear();
    walkInto(directoryPrefix(directory), splitPatterns(patterns), result, fullPaths, recursive);
    // Sorting once after the walk gives the list that sorting in every
    // directory would give.
    if (sorted) sortTexts(result);
    return static_cast<int>(result.size());
}

int listSubdirectories(const std::string& directory, TextList& result, bool fullPaths,
                       bool recursive) {
    const std::string prefix = directoryPrefix(directory);
    TextList names;
    {
        FindScope find(prefix + "*.*");
        if (find.valid()) {
            do {
                const char* name = find.entry().cFileName;
                if (isDirectoryEntry(find.entry()) && !isDotEntry(name)) {
                    names.emplace_back(name);
                    result.push_back(fullPaths ? prefix + name : std::string(name));
                }
                pumpMessagesIfDue();
            } while (find.next());
        }
    }
    int count = static_cast<int>(names.size());
    if (recursive) {
        for (const std::string& name : names) {
            if (hasSubdirectory(prefix + name)) {
                count += listSubdirectories(prefix + name, result, fullPaths, true);
            }
        }
    }
    return count;
}

bool hasSubdirectory(const std::string& directory) {
    FindScope find(directoryPrefix(directory) + "*.*");
    if (!find.valid()) return false;
    do {
        if (isDirectoryEntry(find.entry()) && !isDotEntry(find.entry().cFileName)) return true;
    } while (find.next());
    return false;
}

}  // namespace qv
