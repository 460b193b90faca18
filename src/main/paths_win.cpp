/*
 * Thin wrappers over the shell path helpers and ANSI file calls for code-page-936 byte paths, plus
 * conversions between those bytes and UTF-16. The conversions always name page 936 rather than the
 * system's page. fromWide936 accepts only a spelling that converts back unchanged, while
 * shownFromWide936 puts "?" in for display.
 */
#include "main/paths_win.h"

#include <windows.h>
#include <shlwapi.h>

#include "common/text936.h"

namespace qv {

std::string fileNameOf(const std::string& path, bool withExtension) {
    std::string name = PathFindFileNameA(path.c_str());
    // For a path with a trailing separator, PathFindFileNameA returns the last folder with its
    // backslash (for example "C:\a\" gives "a\"), and that becomes empty text.
    if (endsWithChar(name, '\\')) return std::string();
    if (withExtension) return name;
    // With "a.tar.gz", the extension is ".gz", so the name without it is "a.tar".
    std::string ext = extensionOf(name);
    return name.substr(0, name.size() - ext.size());
}

std::string extensionOf(const std::string& path) { return PathFindExtensionA(path.c_str()); }

bool tryMoveFile(const std::string& source, const std::string& destination) {
    return MoveFileA(source.c_str(), destination.c_str()) != 0;
}

// The result is dropped; callers that must know whether the move happened use tryMoveFile.
void moveFile(const std::string& source, const std::string& destination) {
    tryMoveFile(source, destination);
}

bool tryCopyFile(const std::string& source, const std::string& destination, bool failIfExists) {
    return CopyFileA(source.c_str(), destination.c_str(), failIfExists ? TRUE : FALSE) != 0;
}

void copyFile(const std::string& source, const std::string& destination, bool failIfExists) {
    tryCopyFile(source, destination, failIfExists);
}

bool pathExists(const std::string& path) { return PathFileExistsA(path.c_str()) == TRUE; }

bool isDirectory(const std::string& path) {
    // PathIsDirectoryA returns FILE_ATTRIBUTE_DIRECTORY rather than TRUE for a directory, hence
    // the comparison.
    return PathIsDirectoryA(path.c_str()) == FILE_ATTRIBUTE_DIRECTORY;
}

bool isDirectoryEmpty(const std::string& path) { return PathIsDirectoryEmptyA(path.c_str()) != 0; }

std::wstring toWide936(std::string_view text) {
    if (text.empty()) return std::wstring();
    // The first call, with no buffer, only measures the UTF-16 length; a result of 0 means the
    // bytes could not be converted, which gives empty text.
    int n = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

bool fromWide936(std::wstring_view wide, std::string& text) {
    text.clear();
    if (wide.empty()) return true;
    const int length = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    // usedDefault flags any character replaced by the default character, and WC_NO_BEST_FIT_CHARS
    // forbids look-alike substitutes, so either case makes the spelling inexact.
    int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, nullptr,
                                &usedDefault);
    if (n <= 0 || usedDefault) return false;
    text.resize(static_cast<size_t>(n));
    n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), length, &text[0], n, nullptr,
                            &usedDefault);
    if (n != static_cast<int>(text.size()) || usedDefault) return false;
    // The way back must give the same name, or the bytes would name another file.
    const std::wstring back = toWide936(text);
    return back.size() == wide.size() &&
           back.compare(0, back.size(), wide.data(), wide.size()) == 0;
}

std::string shownFromWide936(std::wstring_view wide) {
    if (wide.empty()) return std::string();
    const int length = static_cast<int>(wide.size());
    int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), length, nullptr, 0, "?",
                                nullptr);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n), '\0');
    n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), length, &text[0], n, "?",
                            nullptr);
    // If the second call fails, the result is empty text rather than a buffer of NULs.
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    return text;
}

bool isPlainDirectory(const std::string& path) {
    std::wstring wide = toWide936(path);
    if (wide.empty()) return false;
    // This is exact equality, so a directory with any other attribute bit (hidden, read-only,
    // reparse point) fails, and so does a missing path's INVALID_FILE_ATTRIBUTES.
    return GetFileAttributesW(wide.c_str()) == FILE_ATTRIBUTE_DIRECTORY;
}

}  // namespace qv
