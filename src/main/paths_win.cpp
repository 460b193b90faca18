#include "main/paths_win.h"

#include <windows.h>
#include <shlwapi.h>

namespace qv {

std::string fileNameOf(const std::string& path, bool withExtension) {
    std::string name = PathFindFileNameA(path.c_str());
    if (!name.empty() && name.back() == '\\') return std::string();
    if (withExtension) return name;
    std::string ext = extensionOf(name);
    return name.substr(0, name.size() - ext.size());
}

std::string extensionOf(const std::string& path) { return PathFindExtensionA(path.c_str()); }

bool tryMoveFile(const std::string& source, const std::string& destination) {
    return MoveFileA(source.c_str(), destination.c_str()) != 0;
}

void moveFile(const std::string& source, const std::string& destination) {
    tryMoveFile(source, destination);
}

void copyFile(const std::string& source, const std::string& destination, bool failIfExists) {
    CopyFileA(source.c_str(), destination.c_str(), failIfExists ? TRUE : FALSE);
}

bool pathExists(const std::string& path) { return PathFileExistsA(path.c_str()) == TRUE; }

bool isDirectory(const std::string& path) {
    return PathIsDirectoryA(path.c_str()) == FILE_ATTRIBUTE_DIRECTORY;
}

bool isDirectoryEmpty(const std::string& path) { return PathIsDirectoryEmptyA(path.c_str()) != 0; }

std::wstring toWide936(std::string_view text) {
    if (text.empty()) return std::wstring();
    int n = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

bool isPlainDirectory(const std::string& path) {
    std::wstring wide = toWide936(path);
    if (wide.empty()) return false;
    return GetFileAttributesW(wide.c_str()) == FILE_ATTRIBUTE_DIRECTORY;
}

}  // namespace qv
