// The program's one way to the file system: every path is a text (code page
// 936 extended by GB18030's four-byte codes, see docs/text-storage.md),
// converted here to UTF-16 and handed to the wide calls in its "\\?\" form, so
// that a name in any script and a path of any length (up to the system's
// 32,767 units) reach the file system exactly as they are on disk.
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
// UTF-16 of a text, for showing it: bytes that spell no character (a
// four-byte code cut by a rule) show as U+FFFD, the rest as it is.
std::wstring wideOf(std::string_view text);
// The text of UTF-16 from the system or a control. False for UTF-16 that is
// no sequence of characters (a lone surrogate, which no text spells), `text`
// then unspecified.
bool textOf(std::wstring_view wide, std::string& text);
// The text of UTF-16 for showing only: a lone surrogate becomes "?".
std::string shownTextOf(std::wstring_view wide);
// The form of a path that the wide file calls take: "\\?\X:\..." or
// "\\?\UNC\server\share\...", with "/" as "\", repeated separators,
// "." and ".." taken out as the system would, and every name otherwise as it
// is (a trailing dot or space stays). A relative path is made full against
// the current folder first. Empty when the text spells no UTF-16 (a cut
// four-byte code), so that the call fails rather than reach another file.
std::wstring longPathOf(std::string_view path);
// The system's attributes of a path, INVALID_FILE_ATTRIBUTES (GetLastError
// says why) when there is nothing there or it cannot be reached.
unsigned long attributesOf(const std::string& path);
// The wide calls on the long form of a path; each returns the system's answer
// (GetLastError says why not).
bool tryCreateDirectory(const std::string& path);
bool tryRemoveDirectory(const std::string& path);
bool tryDeleteFile(const std::string& path);
// True when the path is a directory carrying no attribute but the directory bit.
bool isPlainDirectory(const std::string& path);

}  // namespace qv
