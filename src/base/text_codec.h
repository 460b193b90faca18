// The program's text and UTF-16, both ways.
//
// A text is a byte string: code page 936 as Windows maps it (ASCII, the single
// bytes 0x80 and 0xFF, and every double-byte code), and for every character
// that code page 936 cannot spell, its GB18030 four-byte code (bytes 1 and 3
// 0x81-0xFE, bytes 2 and 4 0x30-0x39). So every code-page-936 text is a text of
// its own bytes, and every Unicode character has exactly one spelling:
// converting UTF-16 into a text and back gives the same UTF-16, and converting
// a text into UTF-16 and back gives the same bytes.
//
// Bytes that spell no character (a lead byte without its trail byte, a four-byte
// code cut short or outside GB18030's ranges, a four-byte code of a character
// that code page 936 spells in one or two bytes) and UTF-16 that is not a
// sequence of characters (a lone surrogate) do not convert: the conversion says
// so and gives no text. docs/text-storage.md has the whole model.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// The character whose bytes begin at text[i] and their count (1, 2 or 4), or
// a length of 0 when the bytes there spell no character.
struct DecodedChar {
    char32_t codePoint;
    size_t length;
};
DecodedChar decodeCharAt(std::string_view text, size_t i);

// The bytes of one code point, written to out: 1, 2 or 4; 0 for a surrogate or
// a value beyond 0x10FFFF.
size_t encodeChar(char32_t codePoint, char out[4]);

// Text -> UTF-16 into `out` (replaced), for any two-byte unit type (char16_t,
// and wchar_t where it has 16 bits). False, with `out` unspecified, when the
// text does not convert; with `lossy`, a byte that spells no character
// becomes U+FFFD instead (for showing a text, never for a path) and the
// answer is whether every byte converted.
template <typename Unit>
bool textToUtf16(std::string_view text, std::basic_string<Unit>& out, bool lossy = false) {
    static_assert(sizeof(Unit) == 2, "UTF-16 units");
    bool exact = true;
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(static_cast<Unit>(b));
            ++i;
            continue;
        }
        const DecodedChar c = decodeCharAt(text, i);
        if (c.length == 0) {
            if (!lossy) return false;
            exact = false;
            out.push_back(static_cast<Unit>(0xFFFD));
            ++i;
            continue;
        }
        if (c.codePoint >= 0x10000) {
            out.push_back(static_cast<Unit>(0xD800 + ((c.codePoint - 0x10000) >> 10)));
            out.push_back(static_cast<Unit>(0xDC00 + ((c.codePoint - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<Unit>(c.codePoint));
        }
        i += c.length;
    }
    return exact;
}

// UTF-16 -> text into `out` (replaced). False, with `out` unspecified, for a
// lone surrogate.
template <typename Unit>
bool utf16ToText(const Unit* units, size_t count, std::string& out) {
    static_assert(sizeof(Unit) == 2, "UTF-16 units");
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t c = static_cast<char16_t>(units[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= count) return false;
            const char32_t low = static_cast<char16_t>(units[i + 1]);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        char bytes[4];
        const size_t n = encodeChar(c, bytes);
        if (n == 0) return false;  // a lone low surrogate
        out.append(bytes, n);
    }
    return true;
}

template <typename Unit>
bool utf16ToText(std::basic_string_view<Unit> wide, std::string& out) {
    return utf16ToText(wide.data(), wide.size(), out);
}

// True when every byte of the text belongs to a character (the text converts
// to UTF-16).
bool spellsCharacters(std::string_view text);

// The same as values: nothing when the input does not convert.
std::optional<std::u16string> toUtf16(std::string_view text);
std::optional<std::string> fromUtf16(std::u16string_view wide);

}  // namespace qv
