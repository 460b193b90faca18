/*
 * Converts the program's code-page-936 path texts to the long UTF-16 form and makes the wide Win32
 * file calls on that form. Every move, copy, attribute query, enumeration, create and delete goes
 * through longPathOf, whose empty result is its only failure sign; longPathsOf and attributesOf
 * turn that empty result into ERROR_INVALID_NAME. fileNameOf and extensionOf split the text
 * itself, while textOf and shownTextOf turn system UTF-16 back into text.
 */
#include "winfile/paths_win.h"

#include <windows.h>

#include "base/text936.h"
#include "base/text_codec.h"

namespace qv {

// Both walk the text a character at a time, so that a trail byte 0x5C (乗 is
// 81 5C) or the digits of a four-byte code are never taken for "\\" or ".".
std::string fileNameOf(const std::string& path, bool withExtension) {
    // The part after the last "\\", "/" or ":" that something other than a
    // separator follows; a name that then ends in "\\" names a folder path.
    size_t start = 0;
    for (size_t i = 0; i < path.size(); i += charLengthAt(path, i)) {
        const char c = path[i];
        // A separator counts only when a non-separator follows it: in "C:\x\\y" the "\" at 4 is
        // passed over, and the one at 5 sets start to 6.
        if ((c == '\\' || c == '/' || c == ':') && i + 1 < path.size() && path[i + 1] != '\\' &&
            path[i + 1] != '/')
            start = i + 1;
    }
    std::string name = path.substr(start);
    // For "C:\dir\", start stays at 3 because the last "\" ends the text, so name is "dir\" and
    // the result is empty.
    if (endsWithChar(name, '\\')) return std::string();
    if (withExtension) return name;
    return name.substr(0, name.size() - extensionOf(name).size());
}

std::string extensionOf(const std::string& path) {
    size_t dot = std::string::npos;
    for (size_t i = 0; i < path.size(); i += charLengthAt(path, i)) {
        const char c = path[i];
        // A "\" or a space clears any dot seen so far: "v1.2\readme" and "a.b c" have no
        // extension, while "a.tar.gz" gives ".gz".
        if (c == '\\' || c == ' ') {
            dot = std::string::npos;
        } else if (c == '.') {
            dot = i;
        }
    }
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

namespace {

// The long forms of two paths; false, with the system's "invalid name" as the
// last error, when either text spells no UTF-16.
bool longPathsOf(const std::string& a, const std::string& b, std::wstring& wideA,
                 std::wstring& wideB) {
    wideA = longPathOf(a);
    wideB = longPathOf(b);
    // No system call has run at this point, so the last error is set here for callers that read
    // GetLastError.
    if (!wideA.empty() && !wideB.empty()) return true;
    SetLastError(ERROR_INVALID_NAME);
    return false;
}

}  // namespace

bool tryMoveFile(const std::string& source, const std::string& destination) {
    std::wstring from, to;
    return longPathsOf(source, destination, from, to) && MoveFileW(from.c_str(), to.c_str()) != 0;
}

void moveFile(const std::string& source, const std::string& destination) {
    tryMoveFile(source, destination);
}

bool tryCopyFile(const std::string& source, const std::string& destination, bool failIfExists) {
    std::wstring from, to;
    return longPathsOf(source, destination, from, to) &&
           CopyFileW(from.c_str(), to.c_str(), failIfExists ? TRUE : FALSE) != 0;
}

void copyFile(const std::string& source, const std::string& destination, bool failIfExists) {
    tryCopyFile(source, destination, failIfExists);
}

unsigned long attributesOf(const std::string& path) {
    const std::wstring wide = longPathOf(path);
    // This is the same hand-set error as in longPathsOf; pathExists and isDirectory then treat the
    // path as absent.
    if (wide.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetFileAttributesW(wide.c_str());
}

bool pathExists(const std::string& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool isDirectory(const std::string& path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isDirectoryEmpty(const std::string& path) {
    if (!isDirectory(path)) return false;
    std::string pattern = path;
    if (!endsWithChar(pattern, '\\')) pattern.push_back('\\');
    pattern.push_back('*');
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW(longPathOf(pattern).c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
    // A failed enumeration counts as not empty.
    if (find == INVALID_HANDLE_VALUE) return false;
    bool empty = true;
    do {
        const wchar_t* n = entry.cFileName;
        const bool dot = n[0] == L'.' && (n[1] == L'\0' || (n[1] == L'.' && n[2] == L'\0'));
        if (!dot) empty = false;
    } while (empty && FindNextFileW(find, &entry));
    FindClose(find);
    return empty;
}

bool tryCreateDirectory(const std::string& path) {
    return CreateDirectoryW(longPathOf(path).c_str(), nullptr) != 0;
}

bool tryRemoveDirectory(const std::string& path) {
    return RemoveDirectoryW(longPathOf(path).c_str()) != 0;
}

bool tryDeleteFile(const std::string& path) { return DeleteFileW(longPathOf(path).c_str()) != 0; }

std::wstring wideOf(std::string_view text) {
    std::wstring wide;
    textToUtf16(text, wide, true);
    return wide;
}

bool textOf(std::wstring_view wide, std::string& text) {
    return utf16ToText(wide.data(), wide.size(), text);
}

std::string shownTextOf(std::wstring_view wide) {
    std::string text;
    if (textOf(wide, text)) return text;
    // A failed textOf leaves text unspecified, so it is cleared before the per-character pass.
    text.clear();
    std::string piece;
    for (size_t i = 0; i < wide.size(); ++i) {
        const wchar_t c = wide[i];
        size_t n = 1;
        // Only a high surrogate followed by a low one converts as a pair; any other surrogate is
        // converted alone, fails and shows as "?", so L"a\xD800b" gives "a?b".
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            n = 2;
        }
        if (utf16ToText(wide.data() + i, n, piece)) {
            text += piece;
        } else {
            text.push_back('?');
        }
        // Together with the loop's ++i, this steps past the low surrogate of a pair.
        i += n - 1;
    }
    return text;
}

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool startsWith(const std::wstring& s, const wchar_t* prefix) {
    return s.compare(0, wcslen(prefix), prefix) == 0;
}

// "X:\" or "\\server\share\" in front of a path: the part that ".." never
// climbs above. Zero when the path is not full.
size_t rootLength(const std::wstring& path) {
    // "c:/dir" gives 3; either separator may follow the colon.
    if (path.size() >= 3 && path[1] == L':' && isSeparator(path[2]) &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'))) {
        return 3;
    }
    // For "\\srv\sh\a", the server name ends at 5 and the share at 8, giving 9; when either has no
    // separator after it, the whole text is the root.
    if (path.size() > 2 && isSeparator(path[0]) && isSeparator(path[1]) && !isSeparator(path[2])) {
        const size_t server = path.find_first_of(L"\\/", 2);
        if (server == std::wstring::npos) return path.size();
        const size_t share = path.find_first_of(L"\\/", server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    return 0;
}

}  // namespace

std::wstring longPathOf(std::string_view path) {
    std::wstring wide;
    if (path.empty() || !textToUtf16(path, wide)) return std::wstring();
    // These forms pass through untouched, with no separator or dot handling.
    if (startsWith(wide, L"\\\\?\\") || startsWith(wide, L"\\\\.\\")) return wide;
    size_t root = rootLength(wide);
    if (root == 0) {
        // "name", "\name" or "X:name": the system makes it full first.
        const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        if (n == 0) return std::wstring();
        std::wstring full(n, L'\0');
        const DWORD written = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
        // The first call gave the size including the terminator; a result of that size or more
        // means the size changed between the calls, so the path is given up.
        if (written == 0 || written >= n) return std::wstring();
        full.resize(written);
        wide.swap(full);
        root = rootLength(wide);
        // A full form that still has no drive or share root is returned without the prefix.
        if (root == 0) return wide;
    }
    const bool unc = wide[1] != L':';
    std::wstring out = unc ? L"\\\\?\\UNC\\" : L"\\\\?\\";
    // The root is copied with "/" as "\"; a UNC root drops its two leading separators, so
    // "\\srv\sh\" becomes "\\?\UNC\srv\sh\".
    for (size_t i = unc ? 2 : 0; i < root; ++i) out.push_back(isSeparator(wide[i]) ? L'\\' : wide[i]);
    if (out.back() != L'\\') out.push_back(L'\\');
    const size_t base = out.size();
    // Names after the root, one by one: empty ones and "." go, ".." takes the
    // one before it away.
    for (size_t i = root; i <= wide.size();) {
        size_t end = i;
        while (end < wide.size() && !isSeparator(wide[end])) ++end;
        const size_t length = end - i;
        if (length == 0 || (length == 1 && wide[i] == L'.')) {
            // nothing
        } else if (length == 2 && wide[i] == L'.' && wide[i + 1] == L'.') {
            if (out.size() > base) {
                out.pop_back();  // its separator
                // From "\\?\C:\a\b\", dropping the separator and cutting after the previous "\"
                // leaves "\\?\C:\a\"; at base, a ".." is simply dropped.
                out.resize(out.rfind(L'\\') + 1);
            }
        } else {
            out.append(wide, i, length);
            out.push_back(L'\\');
        }
        i = end + 1;
    }
    // A trailing separator only where the text had one (or at the root).
    const bool trailing = isSeparator(wide.back());
    // Every kept name got a "\": "C:\a\b" loses it here, "C:\a\" keeps it, and a bare root is left
    // as it is.
    if (out.size() > base && !trailing) out.pop_back();
    return out;
}

bool isPlainDirectory(const std::string& path) {
    // This is an exact match, so a hidden or read-only directory gives false, as does
    // INVALID_FILE_ATTRIBUTES, which has all bits set.
    return attributesOf(path) == FILE_ATTRIBUTE_DIRECTORY;
}

}  // namespace qv
