// The code-page-936 text layer: half-width conversion, number reading, Left,
// Right, Middle, Find, Find last, Replace all, the pattern and line splits and
// the byte-order sort. Byte cases are written as \x escapes; a literal that
// follows an escape is a separate literal so it is not read as more hex digits.
#include "base/text936.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "gbk_characters.h"

namespace qv {
namespace {

// "a", then the character D6 D6, then a lone D6 D0 pair that begins at the
// trail byte of that character: 中 occurs only at a trail byte.
const std::string kZhongAtTrail = "a\xD6\xD6\xD0";

constexpr int64_t kMax = INT64_MAX;
constexpr int64_t kMin = INT64_MIN;

std::string caseLabel(size_t i, const std::string& s) {
    return "case " + std::to_string(i) + ", text " + ::testing::PrintToString(s);
}

TEST(Text936, HalfWidth) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"abc 1.txt", "abc 1.txt"},
        {"\xA3\xC1\xA3\xB1", "A1"},                          // full-width A, 1
        {"\xA3\xA1\xA3\xFE", "!~"},                          // both ends of the full-width range
        {"\xA3\xA0\xA3\xFF", "\xA3\xA0\xA3\xFF"},            // just outside it: kept
        {"\xA1\xA1\xA1\xAB\xA1\xEE\xA1\xEF", " ~**"},        // space, tilde, two stars
        {"\xA1\xA2\xA1\xAA", "\xA1\xA2\xA1\xAA"},            // other A1 characters kept
        {kZhong + "\xA3\xC1" + kWen, kZhong + "A" + kWen},  // mixed with Chinese
        {kTrail5C + kTrail7C, kTrail5C + kTrail7C},
        {"a\xD6", "a"},                                      // lead byte at the end dropped
        {"\xA3", ""},
        {kZhong + "\xA3", kZhong},
        // D6 A3 is one character, so C1 is a lone lead byte, not part of a full-width A.
        {"\xD6\xA3\xC1", "\xD6\xA3"},
        // 0xA3 as the trail byte of D6 A3 does not pair with the next A3.
        {"\xD6\xA3\xA3\xC1", "\xD6\xA3" "A"},
        // 0x80 and 0xFF are single bytes: the full-width A after them converts.
        {"\x80\xA3\xC1", "\x80\x41"},
        {"\xFF\xA3\xC1\xFF", "\xFF\x41\xFF"},
        {"\x80", "\x80"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(caseLabel(i, cases[i].in));
        EXPECT_EQ(toHalfWidth(cases[i].in), cases[i].out);
    }
}

TEST(Text936, NumberOfText) {
    struct Case {
        std::string in;
        int64_t value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"007", 7},
        {" \t\r\n-42x", -42},
        {"+7", 7},
        {"- 5", 0},
        {"--5", 0},
        {"1 2", 1},
        {"1.9", 1},
        {"0x10", 0},
        {kZhong + "12", 0},
        {"12" + kZhong, 12},
        {"\xA3\xB1\xA3\xB2", 12},                  // full-width digits
        {"\xA1\xA1\xA3\xAD\xA3\xB3" "0", -30},     // ideographic space, full-width minus
        {"\xA3\xAB\xA3\xB5", 5},                   // full-width plus
        {"3\xA3\xB4", 34},                         // half- and full-width digits mixed
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"-9223372036854775808", kMin},
        {"-9223372036854775809", kMin},
        {"18446744073709551616", kMax},            // 2^64 must not wrap to 0
        {"-18446744073709551617", kMin},
        {"99999999999999999999999999999999", kMax},
        {"-99999999999999999999999999999999", kMin},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(caseLabel(i, cases[i].in));
        EXPECT_EQ(numberOfText(cases[i].in), cases[i].value);
    }
}

TEST(Text936, RealOfText) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string in;
        double value;
    } cases[] = {
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"1e3", 1000},
        {"1E-2", 0.01},
        {"2e+1x", 20},
        {"1e", 1},           // an exponent without digits is not part of the number
        {"1e+", 1},
        {"1ex5", 1},
        {" \t-2.5", -2.5},
        {".5", 0.5},
        {"5.", 5},
        {".", 0},
        {".e5", 0},
        {"-.25e2", -25},
        {"+-1", 0},
        {"1.5.5", 1.5},
        {"1,5", 1},
        {"inf", 0},
        {"nan", 0},
        {"0x1p3", 0},
        {"1e400", inf},
        {"-1e400", -inf},
        {"\xA3\xB1\xA3\xAE\xA3\xB5\xA3\xC5\xA3\xB2", 150},  // full-width "1.5E2"
        {kZhong + "1", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(caseLabel(i, cases[i].in));
        EXPECT_DOUBLE_EQ(realOfText(cases[i].in), cases[i].value);
    }
    EXPECT_TRUE(std::isfinite(realOfText("1e-400")));
    EXPECT_EQ(realOfText("1e-400"), 0.0);
}

TEST(Text936, LeftAndRight) {
    const std::string s = "ab" + kZhong;  // 4 bytes
    struct Case {
        std::string s;
        int64_t n;
        std::string left, right;
    } cases[] = {
        {s, kMin, "", ""},
        {s, -1, "", ""},
        {s, 0, "", ""},
        {s, 1, "a", "\xD0"},  // bytes, not characters
        {s, 3, "ab\xD6", "b" + kZhong},
        {s, 4, s, s},
        {s, 5, s, s},
        {s, kMax, s, s},
        {"", 0, "", ""},
        {"", 3, "", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(caseLabel(i, c.s) + ", n " + std::to_string(c.n));
        EXPECT_EQ(leftOf(c.s, c.n), c.left);
        EXPECT_EQ(rightOf(c.s, c.n), c.right);
    }
}

TEST(Text936, Middle) {
    const std::string s = "ab" + kZhong + "c";  // 5 bytes
    struct Case {
        std::string s;
        int64_t p, n;
        std::string out;
    } cases[] = {
        {s, 1, 2, "ab"},
        {s, 3, 2, kZhong},
        {s, 4, 1, "\xD0"},
        {s, 5, 1, "c"},
        {s, 5, 100, "c"},      // fewer when the text ends first
        {s, 2, kMax, "b" + kZhong + "c"},
        {s, 1, 5, s},
        {s, 6, 1, ""},         // past the end
        {s, kMax, 1, ""},
        {s, 0, 2, ""},
        {s, -1, 2, ""},
        {s, kMin, kMax, ""},
        {s, 2, 0, ""},
        {s, 2, -1, ""},
        {s, 2, kMin, ""},
        {"", 1, 1, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(caseLabel(i, c.s) + ", p " + std::to_string(c.p) + ", n " +
                     std::to_string(c.n));
        EXPECT_EQ(middleOf(c.s, c.p, c.n), c.out);
    }
}

TEST(Text936, Find) {
    struct Case {
        std::string s, t;
        int64_t from, pos;
    } cases[] = {
        {"abcabc", "bc", 1, 2},
        {"abcabc", "bc", 2, 2},
        {"abcabc", "bc", 3, 5},
        {"abcabc", "bc", 5, 5},
        {"abcabc", "bc", 6, -1},
        {"abcabc", "bc", 7, -1},
        {"abcabc", "bc", kMax, -1},
        {"abcabc", "bc", 0, 2},   // from < 1: from the start
        {"abcabc", "bc", kMin, 2},
        {"abc", "c", 3, 3},
        {"abc", "abcd", 1, -1},
        {"ABCabc", "b", 1, 5},    // case-sensitive
        {"ABC", "b", 1, -1},
        {"", "a", 1, -1},
        // Empty t: position 1 whenever the searched range is not empty.
        {"abc", "", 1, 1},
        {"abc", "", 3, 1},
        {"abc", "", 0, 1},
        {"abc", "", 4, -1},
        {"", "", 1, -1},
        // Trail bytes are never taken for "\" or "|".
        {kTrail5C, "\\", 1, -1},
        {kTrail5C + "\\", "\\", 1, 3},
        {kTrail7C + "|", "|", 1, 3},
        // Nor does an occurrence begin at a trail byte.
        {kZhong + kWen, "\xD0\xCE", 1, -1},
        {kZhong + kWen, kWen, 1, 3},
        {kZhongAtTrail, kZhong, 1, -1},
        {kZhong + kZhong, kZhong, 2, 3},  // from on a trail byte: the next character
        {kZhong + kZhong, kZhong, 3, 3},
        {kZhong + kZhong, kZhong, 4, -1},
        {"ab\xD6", "\xD6", 1, 3},  // a lone lead byte at the end is a character
        {"x" + kZhang + kZhong + kWen, kZhong + kWen, 1, 4},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(caseLabel(i, c.s) + ", t " + ::testing::PrintToString(c.t) + ", from " +
                     std::to_string(c.from));
        EXPECT_EQ(findText(c.s, c.t, c.from), c.pos);
    }
    EXPECT_EQ(findText("abcabc", "c"), 3);  // from left out
}

TEST(Text936, FindLast) {
    struct Case {
        std::string s, t;
        int64_t before, pos;
    } cases[] = {
        {"abcabc", "bc", kMax, 5},
        {"abcabc", "bc", 100, 5},
        {"abcabc", "bc", 7, 5},   // before - 1 equals the length: all
        {"abcabc", "bc", 6, 2},   // "bc" at 5 is not wholly within "abcab"
        {"abcabc", "bc", 4, 2},
        {"abcabc", "bc", 3, -1},
        {"abcabc", "bc", 2, -1},
        {"abcabc", "bc", 1, -1},  // before <= 1: nowhere
        {"abcabc", "bc", 0, -1},
        {"abcabc", "bc", kMin, -1},
        {"aAa", "A", kMax, 2},
        {"aAa", "a", kMax, 3},
        {"", "a", kMax, -1},
        {"abc", "", kMax, 1},
        {"abc", "", 2, 1},
        {"abc", "", 1, -1},
        {"", "", kMax, -1},
        {"\\" + kTrail5C, "\\", kMax, 1},
        {kTrail7C, "|", kMax, -1},
        {kZhongAtTrail, kZhong, kMax, -1},
        {kZhong + kWen + kZhong, kZhong, kMax, 5},
        {kZhong + kWen + kZhong, kZhong, 7, 5},
        {kZhong + kWen + kZhong, kZhong, 6, 1},  // range ends inside the last character
        {kZhong + kWen + kZhong, kZhong, 5, 1},
        {kZhong + kWen + kZhong, kZhong, 2, -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(caseLabel(i, c.s) + ", t " + ::testing::PrintToString(c.t) + ", before " +
                     std::to_string(c.before));
        EXPECT_EQ(findLastText(c.s, c.t, c.before), c.pos);
    }
    EXPECT_EQ(findLastText("a.b.c", "."), 4);  // before left out
}

TEST(Text936, ReplaceAll) {
    struct Case {
        std::string s, t, r, out;
    } cases[] = {
        {"a.b.c", ".", "-", "a-b-c"},
        {"aaa", "aa", "b", "ba"},    // no overlap
        {"aaaa", "aa", "a", "aa"},   // the result is not scanned again
        {"ab", "a", "aa", "aab"},    // r containing t
        {"abc", "b", "", "ac"},
        {"abc", "x", "y", "abc"},
        {"ABab", "a", "x", "ABxb"},  // case-sensitive
        {"abc", "", "x", "abc"},
        {"", "a", "x", ""},
        {"", "", "x", ""},
        {kTrail5C + "\\", "\\", "/", kTrail5C + "/"},
        {kZhong + kWen, "\xD0\xCE", "x", kZhong + kWen},
        {kZhong + kWen + kZhong, kZhong, kZhang, kZhang + kWen + kZhang},
        {kZhongAtTrail, kZhong, "x", kZhongAtTrail},
        {"ab\xD6", "\xD6", "x", "abx"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(caseLabel(i, c.s) + ", t " + ::testing::PrintToString(c.t) + ", r " +
                     ::testing::PrintToString(c.r));
        EXPECT_EQ(replaceAll(c.s, c.t, c.r), c.out);
    }
}

TEST(Text936, SplitPatterns) {
    struct Case {
        std::string in;
        TextList pieces;
    } cases[] = {
        {"", {}},
        {"*.txt", {"*.txt"}},
        {"*.txt|*.bat", {"*.txt", "*.bat"}},
        {"|*.txt", {"", "*.txt"}},
        {"*.txt|", {"*.txt"}},
        {"a||b", {"a", "", "b"}},
        {"a||", {"a", ""}},
        {"|", {""}},
        {"||", {"", ""}},
        {kTrail7C + ".txt|b", {kTrail7C + ".txt", "b"}},
        {"a" + kTrail7C, {"a" + kTrail7C}},  // a trail "|" at the end is no separator
        {kZhong + "|" + kWen, {kZhong, kWen}},
        {"a|\xD6", {"a", "\xD6"}},
        // The euro sign 0x80 and 0xFF are characters of one byte: a "|" after them splits.
        {"*.\x80|*.txt", {"*.\x80", "*.txt"}},
        {"\xFF|b", {"\xFF", "b"}},
        {"\x81|b", {"\x81|b"}},  // 0x81 is a lead byte
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(caseLabel(i, cases[i].in));
        EXPECT_EQ(splitPatterns(cases[i].in), cases[i].pieces);
    }
}

TEST(Text936, SplitLines) {
    struct Case {
        std::string in;
        TextList pieces;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n", {"a"}},
        {"\r\n", {""}},
        {"\r\nb", {"", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\nb\rc", {"a\nb\rc"}},     // a lone LF or CR does not split
        {"a\r\r\nb\n", {"a\r", "b\n"}},
        {kZhong + "\r\n" + kWen, {kZhong, kWen}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(caseLabel(i, cases[i].in));
        EXPECT_EQ(splitLines(cases[i].in), cases[i].pieces);
    }
}

TEST(Text936, SortTextsInUnsignedByteOrder) {
    TextList list = {"x9",   kZhong, "C:\\d\\a.txt", "ab", "\\", "x10", "\x81\x40",
                     "Z",    "",     "C:\\d\\B.txt", "a",  "A",  "ab",  kZhong + "a"};
    const TextList sorted = {"",   "A",    "C:\\d\\B.txt", "C:\\d\\a.txt", "Z",    "\\",
                             "a",  "ab",   "ab",           "x10",          "x9",   "\x81\x40",
                             kZhong, kZhong + "a"};
    sortTexts(list);
    EXPECT_EQ(list, sorted);

    TextList none;
    sortTexts(none);
    EXPECT_TRUE(none.empty());
}

TEST(Text936, LeadBytesAre81ToFE) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(isLeadByte(static_cast<unsigned char>(b)), b >= 0x81 && b <= 0xFE);
    }
    EXPECT_EQ(charLengthAt("\x80\\", 0), 1u);
    EXPECT_EQ(charLengthAt("\xFF\\", 0), 1u);
    EXPECT_EQ(charLengthAt("\x81\\", 0), 2u);
    EXPECT_EQ(charLengthAt("\xFE\x40", 0), 2u);
    EXPECT_EQ(charLengthAt("a\xFE", 1), 1u);  // a lead byte that ends the text
    // A "\\" after the euro sign is found; after 0x81 it is a trail byte.
    EXPECT_EQ(findLastText("C:\\\x80\\b", "\\"), 5);
    EXPECT_EQ(findLastText("C:\\\x81\\b", "\\"), 3);
    EXPECT_EQ(findText("\xFF|", "|"), 2);
}

TEST(Text936, EndsWithCharStepsByCharacters) {
    struct Case {
        std::string s;
        bool endsWithBackslash;
        size_t lastChar;
    } cases[] = {
        {"", false, 0},
        {"\\", true, 0},
        {"C:\\a\\", true, 4},
        {"C:\\a", false, 3},
        {"C:\\" + kTrail5C, false, 3},  // 乗 81 5C: the 5C is its trail byte
        {"C:\\" + kTrail5C + "\\", true, 5},
        {"\x95\x5C\x81\x5C", false, 2},
        {"a\x81\x5C\x5C", true, 3},  // 81 5C, then a backslash of its own
        {"C:\\\x80\\", true, 4},     // the euro sign is one byte
        {"C:\\\xFF\\", true, 4},
        {"a\xD6", false, 1},  // a lone lead byte at the end
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(caseLabel(i, cases[i].s));
        EXPECT_EQ(endsWithChar(cases[i].s, '\\'), cases[i].endsWithBackslash);
        EXPECT_EQ(lastCharOffset(cases[i].s), cases[i].lastChar);
    }
}

TEST(Text936, AsciiCaseFolding) {
    EXPECT_EQ(asciiLower('A'), 'a');
    EXPECT_EQ(asciiLower('Z'), 'z');
    EXPECT_EQ(asciiUpper('a'), 'A');
    EXPECT_EQ(asciiUpper('z'), 'Z');
    for (char c : {'@', '[', '`', '{', '0', '_', '\x80', '\xC1', '\xE1'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
        EXPECT_EQ(asciiLower(c), c);
        EXPECT_EQ(asciiUpper(c), c);
        EXPECT_FALSE(isAsciiLetter(c));
    }
    struct Case {
        std::string in, lower, upper;
    } cases[] = {
        {"", "", ""},
        {"Hello World 1.TXT", "hello world 1.txt", "HELLO WORLD 1.TXT"},
        // Trail bytes that look like letters stay: 81 41 and 81 61 are characters.
        {"\x81\x41\x81\x61", "\x81\x41\x81\x61", "\x81\x41\x81\x61"},
        {kZhong + "Ab" + kZhang, kZhong + "ab" + kZhang, kZhong + "AB" + kZhang},
        {"\xA3\xC1\xA3\xE1", "\xA3\xC1\xA3\xE1", "\xA3\xC1\xA3\xE1"},  // full width kept
        {"\x80\x41\xFF\x62", "\x80\x61\xFF\x62", "\x80\x41\xFF\x42"},  // single bytes
        {"x\xD6", "x\xD6", "X\xD6"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(caseLabel(i, cases[i].in));
        EXPECT_EQ(asciiLowerText(cases[i].in), cases[i].lower);
        EXPECT_EQ(asciiUpperText(cases[i].in), cases[i].upper);
    }
}

// Four-byte characters (lead, 0x30-0x39, lead, 0x30-0x39) step as one: no
// occurrence begins inside one, their digits are no digits of the text, and
// positions still count bytes.
const std::string kSmile = "\x94\x39\xFC\x36";  // U+1F600
const std::string kHan = "\x83\x36\x84\x33";    // U+D55C, a Korean syllable
// Two double-byte characters for the old stepping, one four-byte character now:
// D6 30 is no code-page-936 character, so no code-page-936 text holds it.
const std::string kInner = "\xD6\x30";

TEST(Text936, FourByteCharactersStepAsOne) {
    EXPECT_EQ(charLengthAt(kSmile, 0), 4u);
    EXPECT_EQ(charLengthAt("\x81\x30" + kInner, 0), 4u);
    // Cut short or malformed, a four-byte character steps as a double-byte one.
    EXPECT_EQ(charLengthAt("\x81\x30\x81", 0), 2u);
    EXPECT_EQ(charLengthAt("\x81\x30\x41\x30", 0), 2u);
    EXPECT_EQ(charLengthAt("\x81\x30\x81\x41", 0), 2u);
    EXPECT_EQ(charLengthAt("\x81\x30", 0), 2u);

    struct FindCase {
        std::string s, t;
        int64_t pos, lastPos;
    } finds[] = {
        {"\x81\x30" + kInner, kInner, -1, -1},  // never inside a character
        // Two four-byte characters: the second begins at byte 5, not at byte 3.
        {"\x81\x30" + kInner + kInner + "\x81\x30", kInner + "\x81\x30", 5, 5},
        {kSmile + "6", "6", 5, 5},               // the digits are bytes of the character
        {kSmile + kHan + kSmile, kSmile, 1, 9},
        {kHan + "|" + kSmile, "|", 5, 5},
        {"a" + kSmile + "\\", "\\", 6, 6},
        {kSmile, "\x39", -1, -1},
        // The first half of a four-byte character is no occurrence of the
        // double-byte text of the same bytes.
        {kSmile, kSmile.substr(0, 2), -1, -1},
        {"a" + kSmile + kSmile.substr(0, 2), kSmile.substr(0, 2), 6, 6},
        {"a" + kSmile, "a" + kSmile.substr(0, 2), -1, -1},
    };
    for (size_t i = 0; i < std::size(finds); ++i) {
        const FindCase& c = finds[i];
        SCOPED_TRACE(caseLabel(i, c.s) + ", t " + ::testing::PrintToString(c.t));
        EXPECT_EQ(findText(c.s, c.t), c.pos);
        EXPECT_EQ(findLastText(c.s, c.t), c.lastPos);
    }
    EXPECT_EQ(findText(kSmile + kSmile, kSmile, 2), 5);  // from inside: the next character

    EXPECT_EQ(replaceAll("\x81\x30" + kInner + "0", "0", "x"), "\x81\x30" + kInner + "x");
    EXPECT_EQ(replaceAll(kSmile + "a" + kSmile, kSmile, kHan), kHan + "a" + kHan);
    // Replacing the first half would split the character: the whole one stays and
    // the text after it is replaced as the search finds it.
    EXPECT_EQ(replaceAll(kSmile + kSmile.substr(0, 2) + "b", kSmile.substr(0, 2), "x"),
              kSmile + "xb");
    EXPECT_EQ(splitPatterns(kSmile + "|" + kHan), (TextList{kSmile, kHan}));
    EXPECT_EQ(lastCharOffset("ab" + kSmile), 2u);
    EXPECT_TRUE(endsWithChar(kSmile + "\\", '\\'));
    EXPECT_FALSE(endsWithChar(kSmile, '6'));
    EXPECT_EQ(lastCharOffset("a\x81\x30\x81"), 3u);  // cut short: 81 30, then 81

    // Positions and lengths count bytes; Left and Right may split the character.
    EXPECT_EQ(textLength(kSmile), 4);
    EXPECT_EQ(leftOf("a" + kSmile, 3), "a\x94\x39");
    EXPECT_EQ(rightOf(kSmile + "b", 2), "\x36" "b");
    EXPECT_EQ(middleOf("a" + kSmile + "b", 2, 4), kSmile);

    // Folding and half-width conversion leave the character as it is; the
    // full-width A after it converts.
    EXPECT_EQ(asciiUpperText("a" + kSmile + "b"), "A" + kSmile + "B");
    EXPECT_EQ(toHalfWidth(kSmile + "\xA3\xC1"), kSmile + "A");
    EXPECT_EQ(toHalfWidth("\xA3\x30\xA3\x35"), "\xA3\x30\xA3\x35");
    EXPECT_EQ(toHalfWidth("x" + kSmile.substr(0, 3)), "x\x94\x39");  // its lone lead byte goes
    EXPECT_EQ(numberOfText(kSmile + "12"), 0);
    EXPECT_EQ(numberOfText("12" + kSmile + "3"), 12);

    // Byte order: a four-byte character before the double-byte ones of its lead.
    TextList list = {"\x81\x40", kSmile, "\x81\x30\x81\x30", "z"};
    sortTexts(list);
    EXPECT_EQ(list, (TextList{"z", "\x81\x30\x81\x30", "\x81\x40", kSmile}));
}

// The rename rules compose these operations; removing the text from the first
// "[" to the last "]" is Left up to Find plus Right after Find last.
TEST(Text936, RemoveBetweenFirstAndLastBracket) {
    auto removeBracketed = [](const std::string& s) {
        const int64_t open = findText(s, "[");
        const int64_t close = findLastText(s, "]");
        if (open < 0 || close < open) return s;
        return leftOf(s, open - 1) + rightOf(s, textLength(s) - close);
    };
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a[b]c[d]e", "ae"},
        {"[all]", ""},
        {"no brackets", "no brackets"},
        {"a]b[c", "a]b[c"},
        {kZhong + "[" + kWen + "]" + kZhang, kZhong + kZhang},
        // The "[" that is a trail byte is not the first "[".
        {"a" + kTrail5B + "b[c]d", "a" + kTrail5B + "bd"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(caseLabel(i, cases[i].in));
        EXPECT_EQ(removeBracketed(cases[i].in), cases[i].out);
    }
}

}  // namespace
}  // namespace qv
