// Code-page-936 byte-string operations shared by every window.
//
// Every text of the program is a byte string in code page 936. Lengths and
// positions count bytes; a double-byte character (a lead byte 0x81 to 0xFE and
// the byte after it) counts two. Searches step one character at a time, so the
// trail byte of a double-byte character is never taken for an ASCII byte.
// Positions are 1-based, as the rules that use them are written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

using TextList = std::vector<std::string>;

// True for a byte that begins a double-byte character: 0x81 to 0xFE. The
// bytes 0x80 ("€") and 0xFF are characters of one byte.
inline bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Number of bytes of the character that begins at s[i] (1 or 2; 1 for a lead
// byte that ends the text).
inline size_t charLengthAt(std::string_view s, size_t i) {
    return (isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// Offset of the first byte of the last character of s (s.size() when s is
// empty), stepping from the start.
size_t lastCharOffset(std::string_view s);

// Does s end with the single-byte character c (and not with a trail byte that
// happens to equal c, as the 0x5C of 乗 81 5C)?
bool endsWithChar(std::string_view s, char c);

// ASCII case folding of one byte: only A-Z and a-z change.
inline bool isAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool isAsciiLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool isAsciiLetter(char c) { return isAsciiUpper(c) || isAsciiLower(c); }
inline char asciiLower(char c) { return isAsciiUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
inline char asciiUpper(char c) { return isAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// The text with its single-byte letters folded; double-byte characters, whose
// trail bytes may look like letters, are left as they are.
std::string asciiLowerText(std::string_view s);
std::string asciiUpperText(std::string_view s);

// Full-width forms (0xA3 0xA1..0xFE) become ASCII, the ideographic space a
// blank, the full-width tilde "~", the two stars "*". A lead byte at the end of
// the text is dropped; everything else is copied.
std::string toHalfWidth(std::string_view s);

// The text after half-width conversion read as a decimal integer from its
// start: white space skipped, an optional sign, digits up to the first other
// byte. No digits: 0. Values beyond the 64-bit range saturate.
int64_t numberOfText(std::string_view s);

// The same reading for a real number: digits with an optional decimal point and
// an optional exponent (e or E, optional sign, digits). No number: 0.
double realOfText(std::string_view s);

// Length, Left, Right, Middle.
inline int64_t textLength(std::string_view s) { return static_cast<int64_t>(s.size()); }
std::string leftOf(std::string_view s, int64_t n);
std::string rightOf(std::string_view s, int64_t n);
std::string middleOf(std::string_view s, int64_t p, int64_t n);

// Find: position of the first occurrence of t that begins at position `from`
// or later (from < 1: from the start), -1 when there is none. An empty t is
// found at position 1 when the searched range is not empty.
int64_t findText(std::string_view s, std::string_view t, int64_t from = 1);

// Find last: position of the last occurrence of t lying wholly within the first
// before - 1 bytes of s (left out: all of s; before <= 1: nowhere).
int64_t findLastText(std::string_view s, std::string_view t, int64_t before = INT64_MAX);

// Replace all: every occurrence of t, scanning from the start without overlap,
// replaced by r; s is returned unchanged when s or t is empty.
std::string replaceAll(std::string_view s, std::string_view t, std::string_view r);

// Splits a pattern text at every "|" that is not the trail byte of a
// double-byte character. An empty piece between separators is kept, an empty
// piece after a final "|" is dropped, an empty text gives no pieces.
TextList splitPatterns(std::string_view patterns);

// Splits a text at every CR LF; an empty piece between separators is kept and a
// trailing empty piece is dropped.
TextList splitLines(std::string_view text);

// Byte-order comparison (unsigned bytes; a prefix sorts first), which is the
// case-sensitive double-byte-aware order of code page 936.
inline bool textLess(const std::string& a, const std::string& b) { return a < b; }

// Sorts a text list in ascending byte order.
void sortTexts(TextList& list);

}  // namespace qv
