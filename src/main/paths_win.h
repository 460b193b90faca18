// Small file-system operations shared by the commands of every window.
// Paths are code-page-936 byte strings, handed to the ANSI calls unchanged.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Last path component (a path ending in "\" gives an empty text), with or
// without its extension.
std::string fileNameOf(const std::string& path, bool withExtension);
// The extension of the last component with its leading ".", or empty.
std::string extensionOf(const std::string& path);
// The plain file move: never replaces an existing destination.
void moveFile(const std::string& source, const std::string& destination);
// Same move, telling whether it happened (for callers that count).
bool tryMoveFile(const std::string& source, const std::string& destination);
// Copies one file; with failIfExists false an existing destination is replaced.
void copyFile(const std::string& source, const std::string& destination, bool failIfExists);
bool pathExists(const std::string& path);
// True for an existing directory, whatever its other attributes.
bool isDirectory(const std::string& path);
// True for an existing directory holding nothing but "." and "..".
bool isDirectoryEmpty(const std::string& path);
// UTF-16 form of a code-page-936 text, whatever the system's ANSI code page.
std::wstring toWide936(std::string_view text);
// True when the path is a directory carrying no attribute but the directory bit.
bool isPlainDirectory(const std::string& path);

}  // namespace qv
