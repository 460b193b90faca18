// Small file-system operations shared by the commands of every window.
// Paths are code-page-936 byte strings, handed to the ANSI calls unchanged.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// Last path component (a path ending in the character "\" gives an empty text;
// a name ending in a double-byte character whose trail byte is 0x5C, as 乗,
// is a name), with or without its extension.
std::string fileNameOf(const std::string& path, bool withExtension);
// The extension of the last component with its leading ".", or empty.
std::string extensionOf(const std::string& path);
// The plain file move: never replaces an existing destination.
void moveFile(const std::string& source, const std::string& destination);
// Same move, telling whether it happened (for callers that count).
bool tryMoveFile(const std::string& source, const std::string& destination);
// Copies one file; with failIfExists false an existing destination is replaced.
void copyFile(const std::string& source, const std::string& destination, bool failIfExists);
// Same copy, telling whether it happened (GetLastError says why not).
bool tryCopyFile(const std::string& source, const std::string& destination, bool failIfExists);
bool pathExists(const std::string& path);
// True for an existing directory, whatever its other attributes.
bool isDirectory(const std::string& path);
// True for an existing directory holding nothing but "." and "..".
bool isDirectoryEmpty(const std::string& path);
// UTF-16 form of a code-page-936 text, whatever the system's ANSI code page.
std::wstring toWide936(std::string_view text);
// The code-page-936 spelling of a UTF-16 text, when it has an exact one: no
// best-fit stand-in (Doc for Döc), no default character, and the bytes convert
// back to the same UTF-16 text. False otherwise, `text` then unspecified.
bool fromWide936(std::wstring_view wide, std::string& text);
// The code-page-936 form of a UTF-16 text for showing only: a character that
// has no spelling becomes "?".
std::string shownFromWide936(std::wstring_view wide);
// True when the path is a directory carrying no attribute but the directory bit.
bool isPlainDirectory(const std::string& path);

}  // namespace qv
