// The text codec: every code point converts and converts back, every
// code-page-936 text keeps its bytes, texts and UTF-16 that spell no character
// are refused, and the four-byte codes are GB18030's, checked against glibc's
// iconv over every code point.
#include "base/text_codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/codepage_table.h"
#include "base/text936.h"

namespace qv {
namespace {

std::string spell(char32_t c) {
    char bytes[4];
    const size_t n = encodeChar(c, bytes);
    return std::string(bytes, n);
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Every Unicode scalar value: one spelling of 1, 2 or 4 bytes, in the form its
// length says, that charLengthAt steps over whole and that decodes to the same
// code point.
TEST(TextCodec, EveryCodePointConvertsAndBack) {
    size_t counts[5] = {};
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            char bytes[4];
            ASSERT_EQ(encodeChar(c, bytes), 0u) << std::hex << c;
            continue;
        }
        const std::string s = spell(c);
        ASSERT_TRUE(s.size() == 1 || s.size() == 2 || s.size() == 4) << std::hex << c;
        ++counts[s.size()];
        const DecodedChar d = decodeCharAt(s, 0);
        ASSERT_EQ(d.length, s.size()) << std::hex << c << " " << hex(s);
        ASSERT_EQ(d.codePoint, c) << std::hex << c << " " << hex(s);
        ASSERT_EQ(charLengthAt(s, 0), s.size()) << hex(s);
        const unsigned char b1 = static_cast<unsigned char>(s[0]);
        if (s.size() == 1) {
            ASSERT_TRUE(c < 0x80 || b1 == 0x80 || b1 == 0xFF) << std::hex << c;
        } else {
            ASSERT_TRUE(isLeadByte(b1)) << hex(s);
            ASSERT_EQ(isFourByteDigit(static_cast<unsigned char>(s[1])), s.size() == 4) << hex(s);
        }
    }
    EXPECT_EQ(counts[1], 128u + 2u);      // ASCII, 0x80 and 0xFF
    EXPECT_EQ(counts[2], 23940u);         // every double-byte code of code page 936
    EXPECT_EQ(counts[4], 0x10F800u - 128 - 2 - 23940);
}

// Every code-page-936 text is a text of its own bytes: every double-byte code
// and single byte decodes to the character Windows gives it and spells back
// into the same bytes.
TEST(TextCodec, EveryCodePage936CharacterKeepsItsBytes) {
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            const std::string s = {static_cast<char>(lead), static_cast<char>(trail)};
            const DecodedChar d = decodeCharAt(s, 0);
            ASSERT_EQ(d.length, 2u) << hex(s);
            EXPECT_EQ(d.codePoint,
                      codepage::kDoubleByte[(lead - 0x81) * codepage::kRowLength + trail - 0x40]);
            ASSERT_EQ(spell(d.codePoint), s) << hex(s);
        }
    }
    for (unsigned b = 0; b < 0x80; ++b) EXPECT_EQ(spell(b), std::string(1, static_cast<char>(b)));
    struct Case {
        std::string text;
        std::u16string wide;
    } cases[] = {
        {"", u""},
        {"plain.txt", u"plain.txt"},
        {"\xD5\xC5\xC8\xFD", u"\u5F20\u4E09"},  // 张三, as in the sources
        {"\xD6\xD0\xCE\xC4.txt", u"\u4E2D\u6587.txt"},
        {"\x80", u"\u20AC"},             // the euro sign is one byte
        {"\xFF", u"\uF8F5"},             // as Windows maps it, a private-use character
        {"\xA2\xE3", u"\uE76C"},         // GB18030's euro code keeps code page 936's character
        {"\xA8\xBC", u"\uE7C7"},
        {"\xFE\x50", u"\uE815"},
        {"\xAA\xA1", u"\uE000"},         // the user-defined area
        {"\x81\x5C\x5C", u"\u4E57\\"},  // 乗 with a trail byte "\", then "\"
        {"\xA1\xAA", u"\u2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.text));
        EXPECT_EQ(toUtf16(c.text), c.wide);
        EXPECT_EQ(fromUtf16(c.wide), c.text);
    }
}

// Characters beyond code page 936: GB18030's four-byte codes, BMP and beyond.
TEST(TextCodec, FourByteCharacters) {
    struct Case {
        std::u16string wide;
        std::string text;
    } cases[] = {
        {u"\u0080", "\x81\x30\x81\x30"},          // the first four-byte code
        {u"\uFFFF", "\x84\x31\xA4\x39"},          // the last one of the BMP
        {u"\U00010000", "\x90\x30\x81\x30"},      // the first beyond the BMP
        {u"\U0010FFFF", "\xE3\x32\x9A\x35"},      // the last
        {u"\U0001F600", "\x94\x39\xFC\x36"},      // 😀
        {u"\U00020BB7", "\x95\x34\xB2\x35"},      // 𠮷
        {u"\uD55C", "\x83\x36\x84\x33"},          // 한
        {u"\u1E3F", "\x81\x35\xF4\x37"},          // ḿ (GB18030-2000's code)
        {u"\u01F9", "\x83\x36\xC8\x30"},          // ǹ: GB18030's A8BF holds U+E7C8 here
        {u"\u2E81", "\x83\x36\xC9\x34"},          // ⺁: GB18030's FE50 holds U+E815 here
        {u"a\U0001F600b.txt", "a\x94\x39\xFC\x36" "b.txt"},
        {u"\uD55C\uAD6D\uC5B4.txt", "\x83\x36\x84\x33\x82\x37\xF4\x30\x83\x32\xEB\x35.txt"},
        {u"e\u0301", "e\x81\x30\xBC\x37"},                    // a combining mark
        {u"\u05E9\u05DC", "\x81\x30\xFB\x37\x81\x30\xFA\x34"},  // Hebrew, right to left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.text));
        EXPECT_EQ(fromUtf16(c.wide), c.text);
        EXPECT_EQ(toUtf16(c.text), c.wide);
    }
}

// Bytes that spell no character and UTF-16 that is no sequence of characters
// are refused, never altered.
TEST(TextCodec, WhatDoesNotConvertIsRefused) {
    const std::string refusedTexts[] = {
        "\x81",                   // a lead byte at the end
        "a\xD6",
        "\x81\x7F",               // trail bytes no code has
        "\x81\xFF",
        "\x81\x20",
        std::string("\x81\0", 2),
        "\x81\x30",               // a four-byte character cut short
        "\x81\x30\x81",
        "\x94\x39\xFC" "x",
        "\x81\x30\x20\x30",       // its third byte no lead byte
        "\x81\x30\x81\x3A",       // its fourth byte no digit
        "\x84\x31\xA5\x30",       // number 39420: past the BMP's codes
        "\x8F\x39\xFE\x39",       // between the BMP's codes and the others
        "\xE3\x32\x9A\x36",       // beyond U+10FFFF
        "\xFE\x39\xFE\x39",
        "\x83\x39\xFE\x30",       // U+F8F5, which code page 936 spells 0xFF
        "\x83\x36\xC7\x39",       // U+E76C, which it spells A2E3
        "ok\xD6\xD0\x81",
    };
    for (const std::string& t : refusedTexts) {
        SCOPED_TRACE(hex(t));
        EXPECT_EQ(toUtf16(t), std::nullopt);
    }
    const std::u16string refusedWide[] = {
        u"\xD800", u"\xDC00", u"a\xD83D", u"\xD83Dz", u"\xDE00\xD83D", u"\xDBFF\xDBFF\xDFFF",
    };
    for (const std::u16string& w : refusedWide) {
        SCOPED_TRACE(w.size());
        EXPECT_EQ(fromUtf16(w), std::nullopt);
    }
    // The same units work through wchar_t-like containers.
    std::basic_string<uint16_t> units;
    EXPECT_TRUE(textToUtf16(std::string("\x94\x39\xFC\x36"), units));
    EXPECT_EQ(units, (std::basic_string<uint16_t>{0xD83D, 0xDE00}));
    std::string back;
    EXPECT_TRUE(utf16ToText(units.data(), units.size(), back));
    EXPECT_EQ(back, "\x94\x39\xFC\x36");
}

// The oracle: glibc's iconv for GB18030, code point by code point.
class Gb18030Oracle {
public:
    Gb18030Oracle() : cd_(iconv_open("GB18030", "UTF-32LE")) {}
    ~Gb18030Oracle() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The GB18030 bytes of c, or the empty text when iconv has none.
    std::string spell(char32_t c) {
        unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                               static_cast<unsigned char>(c >> 16), 0};
        char out[16];
        char* inp = reinterpret_cast<char*>(in);
        char* outp = out;
        size_t inLeft = 4, outLeft = sizeof out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
            return std::string();
        return std::string(out, sizeof out - outLeft);
    }

private:
    iconv_t cd_;
};

// The four-byte codes are GB18030's wherever GB18030 and code page 936 agree,
// and the code points where they do not fall into two kinds, each checked:
//  - code page 936's own: the codec keeps code page 936's one- or two-byte code
//    and GB18030 gives the character a four-byte code or none. The euro sign
//    (0x80; GB18030 A2E3), U+F8F5 (0xFF), and the private-use characters code
//    page 936 keeps at codes where GB18030 puts other characters (A2E3, A8BC,
//    A8BF, A989-A995, A6D9-A6F3, FE50-FEA0);
//  - GB18030's two-byte codes that code page 936 gives another character: the
//    codec spells the character with a four-byte code. The characters of
//    A8BF, A989-A995 and FE50-FEA0 (GB18030-2000), and those that later
//    editions, which glibc follows, moved onto two-byte codes: ḿ U+1E3F (A8BC,
//    2005), the vertical forms U+FE10-FE19 and U+9FB4-9FBB and the
//    supplementary characters of FE51-FE91 (2022).
TEST(TextCodec, FourByteCodesAgreeWithIconv) {
    Gb18030Oracle oracle;
    ASSERT_TRUE(oracle.ok()) << "iconv knows no GB18030";
    size_t agree = 0, fourByte = 0;
    std::vector<char32_t> ownCodes, otherCharacter;
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string ours = spell(c);
        const std::string theirs = oracle.spell(c);
        if (ours == theirs) {
            ++agree;
            if (ours.size() == 4) ++fourByte;
            continue;
        }
        if (ours.size() <= 2 && (theirs.size() != 2 || decodeCharAt(theirs, 0).codePoint != c)) {
            ownCodes.push_back(c);
        } else if (ours.size() == 4 && theirs.size() == 2 &&
                   decodeCharAt(theirs, 0).codePoint != c) {
            otherCharacter.push_back(c);
        } else {
            ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c) << ": ours " << hex(ours)
                          << ", iconv " << hex(theirs);
        }
    }
    // Every code point of the four-byte part but those listed agrees.
    EXPECT_EQ(fourByte, 0x10F800u - 128 - 2 - 23940 - otherCharacter.size());
    EXPECT_EQ(agree, 0x10F800u - 128 - ownCodes.size() - otherCharacter.size());
    EXPECT_EQ(ownCodes.size(), 108u);
    EXPECT_EQ(otherCharacter.size(), 105u);
    for (char32_t c : {0x20ACu, 0xF8F5u, 0xE7C7u, 0xE76Cu, 0xE7C8u, 0xE815u, 0xE78Du})
        EXPECT_NE(std::find(ownCodes.begin(), ownCodes.end(), c), ownCodes.end()) << std::hex << c;
    for (char32_t c : {0x1E3Fu, 0x01F9u, 0x2E81u, 0x4DAEu, 0xFE10u, 0x9FB4u, 0x20087u})
        EXPECT_NE(std::find(otherCharacter.begin(), otherCharacter.end(), c),
                  otherCharacter.end())
            << std::hex << c;
}

// The swapped characters: iconv spells each with the two-byte code at which
// code page 936 keeps the private-use character whose four-byte code the
// codec gives it.
TEST(TextCodec, SwappedCharactersTakeTheirCodesPrivateUseCharacter) {
    Gb18030Oracle oracle;
    ASSERT_TRUE(oracle.ok());
    ASSERT_EQ(codepage::kFourByteSwapCount, 80u);
    for (size_t k = 0; k < codepage::kFourByteSwapCount; ++k) {
        const codepage::FourByteSwap& s = codepage::kFourByteSwaps[k];
        SCOPED_TRACE(k);
        const std::string theirs = oracle.spell(s.character);
        ASSERT_EQ(theirs.size(), 2u);
        EXPECT_EQ(decodeCharAt(theirs, 0).codePoint, s.own);
        EXPECT_EQ(spell(s.character).size(), 4u);
        // The private-use character's own GB18030 four-byte code, where iconv
        // still has one, is the one the swapped character takes.
        const std::string own = oracle.spell(s.own);
        if (own.size() == 4) {
            EXPECT_EQ(spell(s.character), own);
        }
    }
}

}  // namespace
}  // namespace qv
