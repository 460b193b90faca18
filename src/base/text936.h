// Byte-string operations on the program's text, shared by every window.
//
// Every text of the program is a byte string: code page 936, extended by
// GB18030's four-byte codes for the characters code page 936 cannot spell
// (docs/text-storage.md; the conversion to UTF-16 is in text_codec.h).
// Lengths and positions count bytes: a double-byte character (a lead byte 0x81
// to 0xFE and the byte after it) counts two, a four-byte character (lead,
// 0x30-0x39, lead, 0x30-0x39) counts four. Searches step one character at a
// time, so a byte inside a character is never taken for an ASCII byte or for
// the start of another character. Positions are 1-based, as the rules that
// use them are written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

using TextList = std::vector<std::string>;

// True for a byte that begins a character of two or four bytes: 0x81 to 0xFE.
// The bytes 0x80 ("€") and 0xFF are characters of one byte.
inline bool isLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// True for the second (and fourth) byte of a four-byte character: 0x30 to
// 0x39. Code page 936 has no trail byte in that range.
inline bool isFourByteDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }

// Number of bytes of the character that begins at s[i]: 4 for a lead byte, a
// digit, a lead byte and a digit; 2 for a lead byte and any other byte (a lead
// byte and a digit not followed by a lead byte and a digit included); 1 for
// every other byte and for a lead byte that ends the text. A four-byte
// character cut short therefore steps as a double-byte one and what follows.
inline size_t charLengthAt(std::string_view s, size_t i) {
    if (!isLeadByte(static_cast<unsigned char>(s[i])) || i + 1 >= s.size()) return 1;
    if (isFourByteDigit(static_cast<unsigned char>(s[i + 1])) && i + 3 < s.size() &&
        isLeadByte(static_cast<unsigned char>(s[i + 2])) &&
        isFourByteDigit(static_cast<unsigned char>(s[i + 3])))
        return 4;
    return 2;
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

// The text with its single-byte letters folded; characters of two and four
// bytes, whose later bytes may look like letters or digits, are left as they are.
std::string asciiLowerText(std::string_view s);
std::string asciiUpperText(std::string_view s);

// Full-width forms (0xA3 0xA1..0xFE) become ASCII, the ideographic space a
// blank, the full-width tilde "~", the two stars "*". A lead byte at the end of
// the text is dropped; everything else (four-byte characters included) is copied.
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

// An occurrence of t is its bytes beginning and ending where characters of s
// begin and end (never the first half of a four-byte character).
//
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
// double-byte character (stepping by characters). An empty piece between separators is kept, an
// empty piece after a final "|" is dropped, an empty text gives no pieces.
TextList splitPatterns(std::string_view patterns);

// Splits a text at every CR LF; an empty piece between separators is kept and a
// trailing empty piece is dropped.
TextList splitLines(std::string_view text);

// Byte-order comparison (unsigned bytes; a prefix sorts first), which is the
// case-sensitive character-aware order of the text: a character's bytes are
// compared in order, and no character's bytes are a prefix of another's.
inline bool textLess(const std::string& a, const std::string& b) { return a < b; }

// Sorts a text list in ascending byte order.
void sortTexts(TextList& list);

}  // namespace qv
