/*
 * Creates a uniquely named folder per test under a base folder and deletes it with its whole tree
 * on destruction; the file helpers go through the wide calls on the long form of each path.
 * listTree walks a tree recursively through collect and sorts the result, and filesBelow reads
 * every non-folder entry that listTree returns. The only shared state is the process-wide counter
 * that keeps folder names apart.
 */
#include "support/tempdir_win.h"

#include "support/wide_files_win.h"

#include <windows.h>

#include <algorithm>

namespace qvtest {

namespace {

// Tests work in a Linux temporary folder seen through drive Z: when the runner
// names one, else in the Windows temporary folder.
std::string baseFolder() {
    char buf[MAX_PATH] = {};
    // The call returns the size it needs when the value does not fit, so a value that is too long
    // also falls back to the temporary folder.
    DWORD n = GetEnvironmentVariableA("QV_TEST_TMP", buf, sizeof(buf));
    if (n > 0 && n < sizeof(buf)) return buf;
    GetTempPathA(sizeof(buf), buf);
    std::string base = buf;
    // Dropped because callers append their own "\", which would otherwise double it.
    if (!base.empty() && base.back() == '\\') base.pop_back();
    return base;
}

// rel is empty or ends in "\"; each folder is listed before its contents, which are then collected
// under rel + name + "\".
void collect(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
    WIN32_FIND_DATAW e;
    HANDLE h = FindFirstFileW(qv::longPathOf(root + "\\" + rel + "*").c_str(), &e);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = qv::shownTextOf(e.cFileName);
        if (name == "." || name == "..") continue;
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(rel + name + "\\");
            collect(root, rel + name + "\\", out);
        } else {
            out.push_back(rel + name);
        }
    } while (FindNextFileW(h, &e));
    FindClose(h);
}

}  // namespace

TempDir::TempDir() {
    static unsigned counter = 0;
    std::string base = baseFolder();
    for (;;) {
        // Within one process the static counter makes each name new, e.g. process 1234's second
        // folder is "qvtest-1234-2"; a name that already exists moves on to the next number.
        path_ = base + "\\qvtest-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter);
        if (CreateDirectoryA(path_.c_str(), nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
}

TempDir::~TempDir() { removeTree(path_); }

bool makeDirs(const std::string& path) {
    if (path.empty()) return false;
    DWORD a = GetFileAttributesW(qv::longPathOf(path).c_str());
    if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
    size_t cut = path.find_last_of('\\');
    // cut > 2 stops the climb at the drive root: for "C:\a" cut is 2, so "C:" is never created.
    // The parent's result is ignored; the final create reports.
    if (cut != std::string::npos && cut > 2) makeDirs(path.substr(0, cut));
    return CreateDirectoryW(qv::longPathOf(path).c_str(), nullptr) != 0;
}

bool writeFile(const std::string& path, const std::string& content) {
    size_t cut = path.find_last_of('\\');
    if (cut != std::string::npos) makeDirs(path.substr(0, cut));
    HANDLE h = CreateFileW(qv::longPathOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == content.size();
}

std::string readFile(const std::string& path) { return readWideFile(qv::longPathOf(path)); }

void removeTree(const std::string& path) {
    // In the long form, so that every name and every depth goes.
    removeWideTree(qv::longPathOf(path));
}

std::vector<std::string> listTree(const std::string& root) {
    std::vector<std::string> out;
    collect(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

std::map<std::string, std::string> filesBelow(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const std::string& rel : listTree(root)) {
        if (!rel.empty() && rel.back() == '\\') continue;
        files[rel] = readFile(root + "\\" + rel);
    }
    return files;
}

}  // namespace qvtest
