// The affix, removal and extension rules: each removal on single texts, then
// the rules on a table, where affixes start from the name cell and removals
// stack on the new-name cell, and the extension rules with their box.
#include "features/workbench/rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gbk_characters.h"

namespace qv {
namespace {

const std::string kLeftInitial = "\xD7\xF3\xB1\xDF\xC4\xDA\xC8\xDD" "XXX";   // 左边内容XXX
const std::string kRightInitial = "XXX\xD3\xD2\xB1\xDF\xC4\xDA\xC8\xDD";     // XXX右边内容

std::string label(const std::string& s, const std::string& a, const std::string& b = "") {
    return "text " + ::testing::PrintToString(s) + ", " + ::testing::PrintToString(a) + ", " +
           ::testing::PrintToString(b);
}

TEST(Rules, RemoveText) {
    struct Case {
        std::string s, t, out;
    } cases[] = {
        {"a-b-c", "-", "abc"},
        {"Aa", "a", "A"},  // exact case
        {"aaa", "aa", "a"},
        {"abc", "", "abc"},
        {kZhong + kWen, "\xD0\xCE", kZhong + kWen},  // never across a character
        {kZhong + "x" + kZhong, kZhong, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.s, c.t));
        EXPECT_EQ(withoutText(c.s, c.t), c.out);
    }
}

TEST(Rules, RemoveBytesAtEitherEnd) {
    struct Case {
        std::string s;
        int64_t n;
        std::string withoutLeft, withoutRight;
    } cases[] = {
        {"abcd", 1, "bcd", "abc"},
        {"abcd", 3, "d", "a"},
        {"abcd", 4, "", ""},
        {"abcd", 5, "", ""},
        {"abcd", INT64_MAX, "", ""},
        {"abcd", 0, "abcd", "abcd"},
        {"abcd", -2, "abcd", "abcd"},
        {"abcd", INT64_MIN, "abcd", "abcd"},
        // Bytes, not characters: a double-byte character is split.
        {kZhong + kWen, 1, "\xD0" + kWen, kZhong + "\xCE"},
        {"", 1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.s, std::to_string(c.n)));
        EXPECT_EQ(withoutLeftBytes(c.s, c.n), c.withoutLeft);
        EXPECT_EQ(withoutRightBytes(c.s, c.n), c.withoutRight);
    }
}

// Four-byte characters: the rules find and remove them whole, never a piece of
// one, and count their bytes, so cutting by bytes may split one.
TEST(Rules, FourByteCharacters) {
    const std::string smile = "\x94\x39\xFC\x36";  // U+1F600
    // 81 30 D6 30 is one character; D6 30 alone is none, and "0" is its byte.
    const std::string inner = "\xD6\x30";
    EXPECT_EQ(withoutText("a" + smile + "b" + smile, smile), "ab");
    EXPECT_EQ(withoutText("\x81\x30" + inner, inner), "\x81\x30" + inner);
    EXPECT_EQ(withoutText("\x81\x30" + inner + "0", "0"), "\x81\x30" + inner);
    EXPECT_EQ(withoutLeftBytes(smile + "x", 2), "\xFC\x36" "x");
    EXPECT_EQ(withoutRightBytes("x" + smile, 4), "x");
    EXPECT_EQ(beforeFirstMarker("a" + smile + "b6c", "6"), "a" + smile + "b");
    EXPECT_EQ(afterLastMarker("a-" + smile + "-z" + smile, "-"), "z" + smile);
    EXPECT_EQ(withoutMiddle(smile + "[x]" + smile, "[", "]"), smile + smile);
}

TEST(Rules, KeepBeforeFirstAndAfterLastMarker) {
    struct Case {
        std::string s, marker, before, after;
    } cases[] = {
        {"a.b.c", ".", "a", "c"},
        {"x-y-z", "-", "x", "z"},
        {"abc", ".", "", ""},           // no marker: empty
        {"abc", "", "", "abc"},         // empty marker: empties / keeps
        {"", "", "", ""},
        {"", ".", "", ""},
        {".abc.", ".", "", ""},
        {"a::b::c", "::", "a", "c"},
        {"aXbxc", "x", "aXb", "c"},     // exact case
        {"a" + kTrail5C + "b\\c", "\\", "a" + kTrail5C + "b", "c"},
        {kZhong + "-" + kWen, "-", kZhong, kWen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.s, c.marker));
        EXPECT_EQ(beforeFirstMarker(c.s, c.marker), c.before);
        EXPECT_EQ(afterLastMarker(c.s, c.marker), c.after);
    }
}

TEST(Rules, MiddleMarkers) {
    struct Case {
        std::string s, left, right;
        std::string without, afterFirst, beforeLast;
    } cases[] = {
        {"a[b]c[d]e", "[", "]", "ae", "b", "d"},
        {"abc", "[", "]", "abc", "", ""},            // neither marker
        {"a[bc", "[", "]", "a[bc", "", ""},          // no right marker
        {"ab]c", "[", "]", "ab]c", "", ""},          // no left marker
        {"a]b[c", "[", "]", "a]b[c", "", ""},        // right marker only before the left one
        {"a[]b", "[", "]", "ab", "", ""},            // markers next to each other
        {kLeftInitial + "m" + kRightInitial, kLeftInitial, kRightInitial, "", "m", "m"},
        {"plain", kLeftInitial, kRightInitial, "plain", "", ""},
        // Empty left marker: found at the start.
        {"a]b]c", "", "]", "c", "a", "a]b"},
        // Empty right marker: the "keep" rules give nothing.
        {"a[b", "[", "", "a[b", "", ""},
        // The right marker may overlap the left one when removing.
        {"xab", "ab", "b", "x", "", ""},
        {"x<<y>>z", "<<", ">>", "xz", "y", "y"},
        {"[a[b]c]", "[", "]", "", "a[b", "b]c"},
        // A "[" that is the trail byte of a character is no marker.
        {"a" + kTrail5B + "b]c", "[", "]", "a" + kTrail5B + "b]c", "", ""},
        {kZhong + "[" + kWen + "]" + kZhong, "[", "]", kZhong + kZhong, kWen, kWen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.s, c.left, c.right));
        EXPECT_EQ(withoutMiddle(c.s, c.left, c.right), c.without);
        EXPECT_EQ(middleAfterFirst(c.s, c.left, c.right), c.afterFirst);
        EXPECT_EQ(middleBeforeLast(c.s, c.left, c.right), c.beforeLast);
    }
}

// A fixture of three rows whose new names differ from their names.
class RulesOnTable : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string names[] = {"a.b", kZhong + "x", "p-q"};
        for (const std::string& name : names) {
            table.appendRow(rowOfEntry("D:\\p\\" + name + ".txt", false, name, ".txt"));
        }
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> out;
        for (int row = 0; row < table.rowCount(); ++row) out.push_back(table.cellText(row, c));
        return out;
    }
    FileTable table;
};

TEST_F(RulesOnTable, AffixesStartFromTheNameEveryTime) {
    appendAffix(table, "&");
    appendAffix(table, "&");
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"a.b&", kZhong + "x&", "p-q&"}));
    prependAffix(table, "#");
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"#a.b", "#" + kZhong + "x", "#p-q"}));
    encloseName(table, "\xA3\xA8", "\xA3\xA9");
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "\xA3\xA8" "a.b\xA3\xA9");
    encloseName(table, "", "");
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "a.b");
    EXPECT_EQ(column(kNameColumn), (std::vector<std::string>{"a.b", kZhong + "x", "p-q"}));
}

TEST_F(RulesOnTable, RemovalsStackAndTheResetUndoesThem) {
    removeLeftRule(table, "1");
    removeLeftRule(table, "1");
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"b", "x", "q"}));
    resetNewNames(table);
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"a.b", kZhong + "x", "p-q"}));

    // One byte of a Chinese first character: its trail byte stays in front.
    removeLeftRule(table, "1");
    EXPECT_EQ(table.cellText(1, kNewNameColumn), "\xD0" "x");
    resetNewNames(table);

    removeRightRule(table, "\xA3\xB2");  // full-width 2
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"a", "\xD6", "p"}));
    resetNewNames(table);

    removeRightRule(table, "abc");  // no number: 0, nothing removed
    removeLeftRule(table, "-3");
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"a.b", kZhong + "x", "p-q"}));
}

TEST_F(RulesOnTable, MarkerRulesOnEveryRow) {
    keepBeforeMarkerRule(table, ".");
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"a", "", ""}));
    resetNewNames(table);

    keepAfterMarkerRule(table, "-");
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"", "", "q"}));
    resetNewNames(table);

    removeTextRule(table, "A");  // exact case: "a" stays
    removeTextRule(table, "");
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"a.b", kZhong + "x", "p-q"}));
    removeTextRule(table, kZhong);
    EXPECT_EQ(table.cellText(1, kNewNameColumn), "x");
    resetNewNames(table);

    // At their initial texts the middle markers keep the rows without them
    // (removal) or empty them (keep).
    removeMiddleRule(table, kLeftInitial, kRightInitial);
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"a.b", kZhong + "x", "p-q"}));
    keepMiddleRule(table, kLeftInitial, kRightInitial);
    EXPECT_EQ(column(kNewNameColumn), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(column(kExtensionColumn), (std::vector<std::string>{".txt", ".txt", ".txt"}));
}

// "#引号" in the boxes of the two "keep the middle" rules stands for a double
// quote.
TEST_F(RulesOnTable, QuoteWordInKeepMiddleBoxes) {
    const std::string quoteWord = "#\xD2\xFD\xBA\xC5";  // #引号
    EXPECT_EQ(markerOfBox(quoteWord), "\"");
    EXPECT_EQ(markerOfBox("a" + quoteWord + quoteWord + "b"), "a\"\"b");
    EXPECT_EQ(markerOfBox("#"), "#");

    table.setCellText(0, kNewNameColumn, "x\"in\"y\"z");
    keepMiddleRule(table, quoteWord, quoteWord);
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "in");
    table.setCellText(0, kNewNameColumn, "x\"in\"y\"z");
    keepMiddleFromEndRule(table, quoteWord, quoteWord);
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "y");
    // The removal rule takes its boxes as they are.
    table.setCellText(0, kNewNameColumn, "x\"in\"y");
    removeMiddleRule(table, quoteWord, quoteWord);
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "x\"in\"y");
}

TEST_F(RulesOnTable, ExtensionOfTheSelectedRow) {
    struct Case {
        std::string box;
        std::string extension;
        std::optional<std::string> boxAfter;
    } cases[] = {
        {"jpg", ".jpg", ".jpg"},
        {"", ".", "."},
        {".png", ".png", std::nullopt},
        {"..x", "..x", std::nullopt},
        {" md", ". md", ". md"},
        {"\xA3\xAEjpg", ".\xA3\xAEjpg", ".\xA3\xAEjpg"},  // a full-width dot is no dot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("box " + ::testing::PrintToString(c.box));
        table.setSelectedRow(1);
        EXPECT_EQ(setSelectedExtension(table, c.box), c.boxAfter);
        EXPECT_EQ(column(kExtensionColumn), (std::vector<std::string>{".txt", c.extension, ".txt"}));
        clearSelectedExtension(table);
        EXPECT_EQ(column(kExtensionColumn), (std::vector<std::string>{".txt", "", ".txt"}));
        table.setCellText(1, kExtensionColumn, ".txt");
    }
    // The file the row came from keeps its own extension.
    table.setSelectedRow(0);
    setSelectedExtension(table, "md");
    EXPECT_EQ(table.sourceFile(0), "D:\\p\\a.b.txt");
}

TEST_F(RulesOnTable, ExtensionRulesWithoutSelectionDoNothing) {
    EXPECT_EQ(table.selectedRow(), -1);
    EXPECT_FALSE(setSelectedExtension(table, "jpg").has_value());
    clearSelectedExtension(table);
    EXPECT_EQ(column(kExtensionColumn), (std::vector<std::string>{".txt", ".txt", ".txt"}));
}

TEST_F(RulesOnTable, ExtensionOfAllRows) {
    EXPECT_FALSE(setAllExtensions(table, "").has_value());
    EXPECT_EQ(column(kExtensionColumn), (std::vector<std::string>{".txt", ".txt", ".txt"}));

    EXPECT_EQ(setAllExtensions(table, "md"), ".md");
    EXPECT_EQ(column(kExtensionColumn), (std::vector<std::string>{".md", ".md", ".md"}));
    EXPECT_FALSE(setAllExtensions(table, ".gz").has_value());
    EXPECT_EQ(column(kExtensionColumn), (std::vector<std::string>{".gz", ".gz", ".gz"}));

    FileTable empty;
    EXPECT_EQ(setAllExtensions(empty, "md"), ".md");
}

}  // namespace
}  // namespace qv
