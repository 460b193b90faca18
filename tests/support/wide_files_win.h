// Test support for names that code page 936 cannot spell (한국어.txt,
// smile😀.txt, Döc.txt): files and folders made and removed through the wide
// calls, beside a TempDir whose own helpers speak code page 936.
#pragma once

#include <windows.h>

#include <string>

#include "winfile/paths_win.h"

namespace qvtest {

// The UTF-16 path of `folder` (code page 936) + "\" + `name` (UTF-16).
inline std::wstring widePath(const std::string& folder, const std::wstring& name) {
    return qv::wideOf(folder) + L"\\" + name;
}

// Creates a file holding `content` (its folder must exist).
inline bool writeWideFile(const std::wstring& path, const std::string& content = "x") {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == content.size();
}

// The content of a file by its UTF-16 path; "<missing>" when it cannot be read.
inline std::string readWideFile(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) out.append(buffer, got);
    CloseHandle(h);
    return out;
}

inline bool wideExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Deletes a file or a whole folder by its UTF-16 path.
inline void removeWideTree(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
        DeleteFileW(path.c_str());
        return;
    }
    WIN32_FIND_DATAW e;
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &e);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = e.cFileName;
            if (name != L"." && name != L"..") removeWideTree(path + L"\\" + name);
        } while (FindNextFileW(h, &e));
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}

// Removes everything below a folder given in code page 936 by the wide calls,
// so that names the narrow helpers cannot reach go too.
class WideCleanup {
public:
    explicit WideCleanup(std::string folder) : folder_(std::move(folder)) {}
    ~WideCleanup() { removeWideTree(qv::longPathOf(folder_)); }
    WideCleanup(const WideCleanup&) = delete;
    WideCleanup& operator=(const WideCleanup&) = delete;

private:
    std::string folder_;
};

}  // namespace qvtest
