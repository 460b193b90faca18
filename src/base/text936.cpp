/*
 * Walks every text from its start one character at a time with charLengthAt, since trail bytes
 * overlap both ASCII and lead bytes and a character's start is known only by stepping to it.
 * Matches count only at character starts and must also end on a boundary (occursAsCharactersAt).
 * Numbers are read after toHalfWidth, so full-width digits and signs count.
 */
#include "base/text936.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qv {

namespace {

// Blank and 0x09 to 0x0D, read without any locale.
bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Does t occur in s at byte offset i?
bool occursAt(std::string_view s, size_t i, std::string_view t) {
    return s.size() - i >= t.size() && s.compare(i, t.size(), t) == 0;
}

// Does t occur in s as whole characters at the character start i? Its bytes may
// match the first half of a four-byte character (a lead byte and a digit), which
// is not an occurrence: replacing it would split the character.
bool occursAsCharactersAt(std::string_view s, size_t i, std::string_view t) {
    // Example: s = 81 30 81 30 (one four-byte character) and t = 81 30 match bytewise at 0, but
    // stepping from 0 reaches 4, past end 2, so this is no occurrence.
    if (!occursAt(s, i, t)) return false;
    const size_t end = i + t.size();
    while (i < end) i += charLengthAt(s, i);
    return i == end;
}

// Only a character's first byte is folded. Lead bytes are not letters and letters fold to letters,
// so the boundaries charLengthAt finds in the changing copy stay the same.
template <char (*fold)(char)>
std::string foldedCase(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); i += charLengthAt(out, i)) out[i] = fold(out[i]);
    return out;
}

}  // namespace

size_t lastCharOffset(std::string_view s) {
    size_t last = s.size();
    for (size_t i = 0; i < s.size(); i += charLengthAt(s, i)) last = i;
    return last;
}

bool endsWithChar(std::string_view s, char c) {
    if (s.empty() || s.back() != c) return false;  // the common case costs one byte
    return lastCharOffset(s) == s.size() - 1;
}

std::string asciiLowerText(std::string_view s) { return foldedCase<asciiLower>(s); }
std::string asciiUpperText(std::string_view s) { return foldedCase<asciiUpper>(s); }

std::string toHalfWidth(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = charLengthAt(s, i);
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // charLengthAt gives 1 to a lead byte only when it ends the text.
        if (n == 1) {
            if (!isLeadByte(b)) out.push_back(static_cast<char>(b));  // a lone lead byte goes
            ++i;
            continue;
        }
        const unsigned char t = static_cast<unsigned char>(s[i + 1]);
        if (n == 2 && b == 0xA3 && t >= 0xA1 && t <= 0xFE) {
            // The trail byte minus 0x80: A3 B1 becomes '1', A3 C1 becomes 'A', and the range
            // A1..FE yields 0x21..0x7E.
            out.push_back(static_cast<char>(t - 0x80));
        } else if (n == 2 && b == 0xA1 && t == 0xA1) {
            out.push_back(' ');
        } else if (n == 2 && b == 0xA1 && t == 0xAB) {
            out.push_back('~');
        } else if (n == 2 && b == 0xA1 && (t == 0xEE || t == 0xEF)) {
            out.push_back('*');
        } else {
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}

int64_t numberOfText(std::string_view text) {
    std::string s = toHalfWidth(text);
    size_t i = 0;
    while (i < s.size() && isSpace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    uint64_t value = 0;
    bool overflow = false;
    for (; i < s.size() && isDigit(static_cast<unsigned char>(s[i])); ++i) {
        unsigned d = static_cast<unsigned>(s[i] - '0');
        // value * 10 + d may reach 2^63 without overflow, so "-9223372036854775808" reads exactly
        // as INT64_MIN, while the same digits without a sign saturate. After overflow the digits
        // are still consumed but not added.
        if (value > (static_cast<uint64_t>(INT64_MAX) + 1 - d) / 10) overflow = true;
        if (!overflow) value = value * 10 + d;
    }
    if (negative) {
        if (overflow || value > static_cast<uint64_t>(INT64_MAX)) return INT64_MIN;
        return -static_cast<int64_t>(value);
    }
    if (overflow || value > static_cast<uint64_t>(INT64_MAX)) return INT64_MAX;
    return static_cast<int64_t>(value);
}

double realOfText(std::string_view text) {
    std::string s = toHalfWidth(text);
    size_t i = 0;
    while (i < s.size() && isSpace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // strtod gets the text without the sign, which is applied at the end.
    size_t start = i;
    size_t digits = 0;
    while (i < s.size() && isDigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return 0.0;
    // An exponent needs a digit after its optional sign: "1.5e" reads 1.5.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && isDigit(static_cast<unsigned char>(s[j]))) {
            while (j < s.size() && isDigit(static_cast<unsigned char>(s[j]))) ++j;
            i = j;
        }
    }
    // The program never changes the C locale, so strtod reads "." as the point;
    // out of range it gives infinity or zero, as it should.
    std::string number = s.substr(start, i - start);
    double value = std::strtod(number.c_str(), nullptr);
    return negative ? -value : value;
}

std::string leftOf(std::string_view s, int64_t n) {
    if (n <= 0) return std::string();
    if (n >= textLength(s)) return std::string(s);
    return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string rightOf(std::string_view s, int64_t n) {
    if (n <= 0) return std::string();
    if (n >= textLength(s)) return std::string(s);
    return std::string(s.substr(s.size() - static_cast<size_t>(n)));
}

std::string middleOf(std::string_view s, int64_t p, int64_t n) {
    if (p < 1 || p > textLength(s) || n <= 0) return std::string();
    // substr clamps n at the end, so middleOf("abcdef", 5, 10) gives "ef"; the p check keeps
    // substr from throwing.
    return std::string(s.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n)));
}

int64_t findText(std::string_view s, std::string_view t, int64_t from) {
    if (from < 1) from = 1;
    if (from > textLength(s)) return -1;  // the searched range is empty
    // An empty t is found at 1 whatever from is.
    if (t.empty()) return 1;
    const size_t first = static_cast<size_t>(from - 1);
    // For s = 61 C4 EA 62 ("a年b"), t = "b" and from 2: offset 1 fails, and offset 3 gives 4.
    for (size_t i = 0; i < s.size(); i += charLengthAt(s, i)) {
        if (i >= first && occursAsCharactersAt(s, i, t)) return static_cast<int64_t>(i) + 1;
    }
    return -1;
}

int64_t findLastText(std::string_view s, std::string_view t, int64_t before) {
    if (before <= 1) return -1;
    // The searched range is the first before - 1 bytes, at most all of s.
    size_t limit = s.size();
    // Compared before narrowing, so the default INT64_MAX searches all of s.
    if (before - 1 < textLength(s)) limit = static_cast<size_t>(before - 1);
    if (limit == 0) return -1;
    if (t.empty()) return 1;
    std::string_view range = s.substr(0, limit);
    int64_t found = -1;
    for (size_t i = 0; i < range.size(); i += charLengthAt(s, i)) {
        // occursAt on range keeps the whole match inside the limit: s = "abab", t = "ab" and
        // before 4 leave range "aba", so the answer is 1.
        if (occursAt(range, i, t) && occursAsCharactersAt(s, i, t))
            found = static_cast<int64_t>(i) + 1;
    }
    return found;
}

std::string replaceAll(std::string_view s, std::string_view t, std::string_view r) {
    if (s.empty() || t.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (occursAsCharactersAt(s, i, t)) {
            out.append(r);
            // The match ended on a character start, so i lands on one. Skipping t also prevents
            // overlap: "aaa" with t = "aa" and r = "b" gives "ba".
            i += t.size();
        } else {
            size_t n = charLengthAt(s, i);
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

TextList splitPatterns(std::string_view patterns) {
    TextList pieces;
    size_t start = 0;
    for (size_t i = 0; i < patterns.size(); i += charLengthAt(patterns, i)) {
        // A 0x7C trail byte is stepped over; "a||b" gives "a", "", "b".
        if (patterns[i] == '|') {
            pieces.emplace_back(patterns.substr(start, i - start));
            start = i + 1;
        }
    }
    if (start < patterns.size()) pieces.emplace_back(patterns.substr(start));
    return pieces;
}

TextList splitLines(std::string_view text) {
    TextList pieces;
    size_t start = 0;
    for (;;) {
        // CR and LF lie below 0x30, so they are neither code page 936 trail bytes nor four-byte
        // digits, and a plain byte search finds them; "a\r\n\r\nb" gives "a", "", "b".
        size_t at = text.find("\r\n", start);
        if (at == std::string_view::npos) break;
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 2;
    }
    if (start < text.size()) pieces.emplace_back(text.substr(start));
    return pieces;
}

void sortTexts(TextList& list) {
    // Equal texts are byte-for-byte identical, so any ascending sort gives the
    // one result that binary insertion gives, in n log n instead of n squared.
    std::sort(list.begin(), list.end(), textLess);
}

}  // namespace qv
