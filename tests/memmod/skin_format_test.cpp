// The skin file reader of the skin library: the header, keys and values, and
// what it passes over; and the skin file the program carries.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "winui/skin/skin_format.h"

namespace {

// Runs qvskin_parse over the bytes of a string and returns the filled skin. The parser's result
// goes to accepted only when a pointer is given, so callers that care only about the values can
// pass nothing. The tests expect 1 for accepted and 0 for refused.
QvSkin parsed(const std::string& text, int* accepted = nullptr) {
    QvSkin skin;
    const int ok = qvskin_parse(reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<long>(text.size()), &skin);
    if (accepted) *accepted = ok;
    return skin;
}

// A skin filled by qvskin_defaults, the baseline that every refused or out-of-form input is
// compared with.
QvSkin defaults() {
    QvSkin skin;
    qvskin_defaults(&skin);
    return skin;
}

// Compares every colour slot, the face text, the font size and the corner. The face is compared as
// a C string, so bytes after its terminator do not matter.
bool sameSkin(const QvSkin& a, const QvSkin& b) {
    for (int i = 0; i < QVSKIN_COLOR_COUNT; ++i) {
        if (a.color[i] != b.color[i]) return false;
    }
    return std::string(a.face) == b.face && a.fontSize == b.fontSize && a.corner == b.corner;
}

// The header must be the very first text. A byte order mark and spaces or tabs around it are
// allowed, a leading blank line or comment is not. The version must be exactly 1, so "QVSKIN 10"
// is refused and not taken as a prefix match.
TEST(SkinFormat, HeaderDecidesWhetherTheDataIsASkin) {
    struct Case {
        std::string text;
        int accepted;
    } cases[] = {
        {"QVSKIN 1", 1},
        {"QVSKIN 1\n", 1},
        {"QVSKIN 1\r\nwindow = #010203\r\n", 1},
        {"\xEF\xBB\xBFQVSKIN 1\n", 1},
        {"  QVSKIN 1 \t\n", 1},
        {"QVSKIN 2\n", 0},
        {"qvskin 1\n", 0},
        {"QVSKIN 10\n", 0},
        {"\nQVSKIN 1\n", 0},
        {"# comment\nQVSKIN 1\n", 0},
        {"window = #010203\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        // Starts at -1, so a parse that never writes the flag fails the check instead of passing
        // as 0.
        int accepted = -1;
        const QvSkin skin = parsed(c.text, &accepted);
        EXPECT_EQ(accepted, c.accepted) << "\"" << c.text << "\"";
        // A refused text must also leave the skin at its defaults, not half filled.
        if (!c.accepted) {
            EXPECT_TRUE(sameSkin(skin, defaults())) << "\"" << c.text << "\"";
        }
    }
    QvSkin skin;
    // Null data and a negative length are both refused.
    EXPECT_EQ(qvskin_parse(nullptr, 10, &skin), 0);
    const std::string text = "QVSKIN 1\n";
    EXPECT_EQ(qvskin_parse(reinterpret_cast<const unsigned char*>(text.data()), -1, &skin), 0);
    // The header plus QVSKIN_MAX_BYTES comment bytes runs past the limit, so the whole text is
    // refused and the window colour stays at its default, even though every line is well formed.
    std::string huge = "QVSKIN 1\n" + std::string(QVSKIN_MAX_BYTES, '#');
    EXPECT_EQ(parsed(huge).color[QVSKIN_WINDOW], defaults().color[QVSKIN_WINDOW]);
    int accepted = -1;
    parsed(huge, &accepted);
    EXPECT_EQ(accepted, 0) << "longer than the limit";
}

TEST(SkinFormat, ReadsEveryColourKey) {
    std::string text = "QVSKIN 1\n";
    for (int i = 0; i < QVSKIN_COLOR_COUNT; ++i) {
        char line[64];
        // Each key gets a colour made from its index: for i = 2 the line reads "#0282EE". The
        // middle pair is printed in lower case to show that hex digits of either case are read.
        std::snprintf(line, sizeof(line), "%s = #%02X%02x%02X\n", qvskin_color_key(i), i, 0x80 + i,
                      0xF0 - i);
        text += line;
    }
    const QvSkin skin = parsed(text);
    for (int i = 0; i < QVSKIN_COLOR_COUNT; ++i) {
        EXPECT_EQ(skin.color[i], qvskin_rgb(i, 0x80 + i, 0xF0 - i)) << qvskin_color_key(i);
    }
    // Indices outside 0 to QVSKIN_COLOR_COUNT - 1 name no key.
    EXPECT_EQ(qvskin_color_key(QVSKIN_COLOR_COUNT), nullptr);
    EXPECT_EQ(qvskin_color_key(-1), nullptr);
    // qvskin_rgb puts red in the low byte and blue in the third byte, so 0x12, 0x34, 0x56 packs to
    // 0x563412.
    EXPECT_EQ(qvskin_rgb(0x12, 0x34, 0x56), 0x563412ul);
}

TEST(SkinFormat, ValuesOutOfFormKeepTheDefault) {
    struct Case {
        std::string line;
        unsigned long window;
        std::string face;
        int fontSize, corner;
    };
    // Each case is one line after the header. Every field the line does not set must still equal
    // these defaults.
    const QvSkin d = defaults();
    const unsigned long w = d.color[QVSKIN_WINDOW];
    // A colour needs '#' and exactly six hex digits, with optional spaces or tabs around '='. Key
    // names must match whole and in case, and lines starting with '#' or ';' are skipped. A face
    // is trimmed and kept up to 63 bytes; it is refused at 64 bytes or with a zero byte inside.
    // font.size takes 6 to 72 with no sign or leading zeros, corner takes 0 to 12, and unknown
    // keys such as name are passed over.
    const Case cases[] = {
        {"window = #A0b0C0", qvskin_rgb(0xA0, 0xB0, 0xC0), "", d.fontSize, d.corner},
        {"window=#A0B0C0", qvskin_rgb(0xA0, 0xB0, 0xC0), "", d.fontSize, d.corner},
        {"\twindow\t=\t#A0B0C0\t", qvskin_rgb(0xA0, 0xB0, 0xC0), "", d.fontSize, d.corner},
        {"window = A0B0C0", w, "", d.fontSize, d.corner},
        {"window = #A0B0C", w, "", d.fontSize, d.corner},
        {"window = #A0B0C0D", w, "", d.fontSize, d.corner},
        {"window = #G0B0C0", w, "", d.fontSize, d.corner},
        {"window = ", w, "", d.fontSize, d.corner},
        {"Window = #A0B0C0", w, "", d.fontSize, d.corner},
        {"window #A0B0C0", w, "", d.fontSize, d.corner},
        {"# window = #A0B0C0", w, "", d.fontSize, d.corner},
        {"; window = #A0B0C0", w, "", d.fontSize, d.corner},
        {"windows = #A0B0C0", w, "", d.fontSize, d.corner},
        {"font = \xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91", w,
         "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91", d.fontSize, d.corner},
        {"font = Tahoma Bold ", w, "Tahoma Bold", d.fontSize, d.corner},
        {"font = " + std::string(63, 'x'), w, std::string(63, 'x'), d.fontSize, d.corner},
        {"font = " + std::string(64, 'x'), w, "", d.fontSize, d.corner},
        {"font = a" + std::string(1, '\0') + "b", w, "", d.fontSize, d.corner},
        {"font.size = 6", w, "", 6, d.corner},
        {"font.size = 72", w, "", 72, d.corner},
        {"font.size = 5", w, "", d.fontSize, d.corner},
        {"font.size = 73", w, "", d.fontSize, d.corner},
        {"font.size = 0012", w, "", d.fontSize, d.corner},
        {"font.size = -9", w, "", d.fontSize, d.corner},
        {"font.size = 1x", w, "", d.fontSize, d.corner},
        {"corner = 0", w, "", d.fontSize, 0},
        {"corner = 12", w, "", d.fontSize, 12},
        {"corner = 13", w, "", d.fontSize, d.corner},
        {"name = \xE9\x9D\x92\xE7\x93\xB7", w, "", d.fontSize, d.corner},
    };
    for (const Case& c : cases) {
        int accepted = -1;
        // The header is always valid, so the file must be accepted in every case and only the
        // value on the line decides the fields.
        const QvSkin skin = parsed("QVSKIN 1\n" + c.line + "\n", &accepted);
        EXPECT_EQ(accepted, 1) << c.line;
        EXPECT_EQ(skin.color[QVSKIN_WINDOW], c.window) << c.line;
        EXPECT_EQ(std::string(skin.face), c.face) << c.line;
        EXPECT_EQ(skin.fontSize, c.fontSize) << c.line;
        EXPECT_EQ(skin.corner, c.corner) << c.line;
    }
}

TEST(SkinFormat, LaterLinesWinAndALastLineNeedsNoEnd) {
    // The second edit line and the second font.size line win. The final line has no newline yet is
    // still read.
    const QvSkin skin =
        parsed("QVSKIN 1\nedit = #111111\nedit = #222222\r\nfont.size = 9\nfont.size = 10");
    EXPECT_EQ(skin.color[QVSKIN_EDIT], qvskin_rgb(0x22, 0x22, 0x22));
    EXPECT_EQ(skin.fontSize, 10);
}

TEST(SkinFormat, TheProgramsSkinFileSetsEveryKey) {
    const std::string here = __FILE__;
    // Finds the skin file from this source file's own path, so the search for '/' needs __FILE__
    // to use forward slashes.
    const std::string path = here.substr(0, here.rfind('/')) + "/../../src/winui/skin/default.qvskin";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    int accepted = -1;
    const QvSkin skin = parsed(text.str(), &accepted);
    ASSERT_EQ(accepted, 1);
    // Every key is written in the file and read as a colour different from the defaults' grey.
    for (int i = 0; i < QVSKIN_COLOR_COUNT; ++i) {
        // The search is for a newline followed by the key and " = #". A key on the file's first
        // line would not be found, but that line holds the header.
        EXPECT_NE(text.str().find(std::string("\n") + qvskin_color_key(i) + " = #"),
                  std::string::npos)
            << qvskin_color_key(i);
    }
    // Only the window colour is compared with the defaults; the other keys are checked for
    // presence in the text.
    EXPECT_NE(skin.color[QVSKIN_WINDOW], defaults().color[QVSKIN_WINDOW]);
    EXPECT_EQ(std::string(skin.face),
              "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91");  // 微软雅黑
    EXPECT_EQ(skin.fontSize, 12);
}

}  // namespace
