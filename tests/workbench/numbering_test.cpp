// Sequence numbering: the five schemes, the start-number boxes that advance
// with every number handed out, and the five numbering commands.
#include "features/workbench/numbering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using S = NumberingScheme;

FileTable tableNamed(const std::vector<std::string>& names) {
    FileTable table;
    for (const std::string& name : names) table.appendRow(rowOfEntry("D:\\p\\" + name, false, name, ""));
    return table;
}

// Reads the new-name cell of each row, top to bottom.
std::vector<std::string> newNames(const FileTable& table) {
    std::vector<std::string> out;
    for (int row = 0; row < table.rowCount(); ++row) out.push_back(table.cellText(row, kNewNameColumn));
    return out;
}

TEST(Numbering, SchemesAndTheirBoxes) {
    struct Case {
        S scheme;
        int width;
        std::string reset;
    } cases[] = {
        {S::kI, 1, "1"},     {S::kII, 2, "01"},     {S::kIII, 3, "001"},
        {S::kIV, 4, "0001"}, {S::kV, 5, "00001"},   {S::kNone, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scheme " + std::to_string(static_cast<int>(c.scheme)));
        EXPECT_EQ(padWidthOf(c.scheme), c.width);
        EXPECT_EQ(startBoxResetText(c.scheme), c.reset);
    }

    EXPECT_EQ(selectedScheme({false, false, true, false, false}), S::kIII);
    EXPECT_EQ(selectedScheme({false, true, false, false, true}), S::kII);  // the first checked
    EXPECT_EQ(selectedScheme({false, false, false, false, true}), S::kV);
    EXPECT_EQ(selectedScheme({false, false, false, false, false}), S::kNone);
}

// The box is read as a number, and the number written is that value padded with leading zeros to
// the scheme's width, never cut. Reading takes the leading digits, full-width ones too, after
// spaces and a plus sign; with no digits the value is 0. The next box is the value plus one with
// no padding, so "0050" under kIII gives 050 and box 51.
TEST(Numbering, NextSequenceNumber) {
    struct Case {
        S scheme;
        std::string box;
        std::string number;
        std::string nextBox;
    } cases[] = {
        {S::kIII, "001", "001", "2"},
        {S::kI, "1", "1", "2"},
        {S::kII, "99", "99", "100"},
        {S::kII, "100", "100", "101"},          // never cut
        {S::kV, "123456", "123456", "123457"},
        {S::kIII, "0050", "050", "51"},
        {S::kIII, "abc", "000", "1"},
        {S::kIV, "", "0000", "1"},
        {S::kIII, "12abc", "012", "13"},
        {S::kI, "\xA3\xB1\xA3\xB0", "10", "11"},  // full-width 10
        {S::kIII, " +7", "007", "8"},
        {S::kIII, "-5", "0-5", "-4"},           // the sign counts as a byte
        {S::kIII, "-1", "0-1", "0"},
        {S::kII, "-5", "-5", "-4"},
        {S::kV, "-123456", "-123456", "-123455"},
        // Written back as a plain decimal however long the number grows.
        {S::kI, "9999999999999", "9999999999999", "10000000000000"},
        {S::kI, "123456789012345678", "123456789012345678", "123456789012345679"},
        // At the top of the reading range the box stays where it is.
        {S::kI, "99999999999999999999", "9223372036854775807", "9223372036854775807"},
    };
    // A minus sign is padded like a digit, so -5 under kIII, three bytes wide, becomes 0-5 while
    // kII leaves -5 as is. A value beyond the 64-bit range is read as its largest value, and then
    // the box is not advanced.
    for (const Case& c : cases) {
        SCOPED_TRACE("box " + ::testing::PrintToString(c.box) + ", scheme " +
                     std::to_string(static_cast<int>(c.scheme)));
        const SequenceNumber next = nextSequenceNumber(c.scheme, c.box);
        EXPECT_EQ(next.text, c.number);
        EXPECT_EQ(next.nextBox, c.nextBox);
    }

    // With no scheme there is no number and no box to write back.
    const SequenceNumber none = nextSequenceNumber(S::kNone, "7");
    EXPECT_EQ(none.text, "");
    EXPECT_FALSE(none.nextBox.has_value());
}

TEST(Numbering, PressingAgainContinuesFromTheBox) {
    FileTable table = tableNamed({"a", "b", "c"});
    // numberRows returns the box text that follows the last row numbered.
    std::optional<std::string> box = numberRows(table, S::kIII, "001", numberSpaceName());
    EXPECT_EQ(newNames(table), (std::vector<std::string>{"001 a", "002 b", "003 c"}));
    ASSERT_EQ(box, "4");
    // Feeding the returned box back in continues the count at 004.
    box = numberRows(table, S::kIII, *box, numberSpaceName());
    EXPECT_EQ(newNames(table), (std::vector<std::string>{"004 a", "005 b", "006 c"}));
    EXPECT_EQ(box, "7");
    // A click into the box puts it back to the scheme's first number.
    box = numberRows(table, S::kIII, startBoxResetText(S::kIII), numberSpaceName());
    EXPECT_EQ(newNames(table), (std::vector<std::string>{"001 a", "002 b", "003 c"}));
}

// Across a run the width is only a floor: numbers grow past it (99 to 100), and negative starts
// count up through zero, so -5 under kIII gives 0-5 up to 000 and 001, then box 2.
TEST(Numbering, RunsOfNumbers) {
    struct Case {
        S scheme;
        std::string box;
        int rows;
        std::vector<std::string> numbers;
        std::string boxAfter;
    } cases[] = {
        {S::kI, "1", 12, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}, "13"},
        {S::kII, "98", 4, {"98", "99", "100", "101"}, "102"},
        {S::kIII, "-5", 7, {"0-5", "0-4", "0-3", "0-2", "0-1", "000", "001"}, "2"},
        {S::kIV, "0998", 3, {"0998", "0999", "1000"}, "1001"},
        {S::kV, "99999", 2, {"99999", "100000"}, "100001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("box " + c.box);
        FileTable table = tableNamed(std::vector<std::string>(static_cast<size_t>(c.rows), "n"));
        // numberOnly with empty text makes the new name the number alone.
        const std::optional<std::string> box = numberRows(table, c.scheme, c.box, numberOnly(""));
        EXPECT_EQ(newNames(table), c.numbers);
        EXPECT_EQ(box, c.boxAfter);
    }
}

// Each button joins number and name its own way: a space, a dot, a separator text, a pair of texts
// around the name, or the number with a text after it and no name. Empty texts leave number and
// name side by side.
TEST(Numbering, PatternsOfTheFiveButtons) {
    struct Case {
        const char* button;
        NumberingPattern pattern;
        std::string first;
    } cases[] = {
        {"N 文件名", numberSpaceName(), "001 a"},
        {"N.文件名", numberDotName(), "001.a"},
        {"N+↓+文件名", numberSeparatorName("&"), "001&a"},
        {"N+↓+文件名, empty box", numberSeparatorName(""), "001a"},
        {"N+↓+文件名+↓", numberEnclosedName("\xA3\xA8", "\xA3\xA9"), "001\xA3\xA8" "a\xA3\xA9"},
        {"N+↓+文件名+↓, empty boxes", numberEnclosedName("", ""), "001a"},
        {"N+↓（无文件名）", numberOnly(""), "001"},
        {"N+↓（无文件名） with text", numberOnly("_x"), "001_x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        FileTable table = tableNamed({"a", "b"});
        // Only the first row is checked, so the returned box is not kept.
        numberRows(table, S::kIII, "1", c.pattern);
        EXPECT_EQ(table.cellText(0, kNewNameColumn), c.first);
    }
}

// The name comes from the name cell, so an earlier rule is replaced, not kept;
// no other cell changes.
TEST(Numbering, BuildsFromTheNameCellOnly) {
    // The dot stays in the name here: the name cell holds a.b and the extension cell starts empty.
    FileTable table = tableNamed({"a.b"});
    table.setCellText(0, kNewNameColumn, "earlier rule");
    table.setCellText(0, kExtensionColumn, ".md");
    // 07 under kII is already two wide, so the number is written as read, joined to the name by
    // the separator text.
    numberRows(table, S::kII, "07", numberSeparatorName("-"));
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "07-a.b");
    EXPECT_EQ(table.cellText(0, kNameColumn), "a.b");
    EXPECT_EQ(table.cellText(0, kExtensionColumn), ".md");
    // The path cell holds the folder with its trailing backslash.
    EXPECT_EQ(table.cellText(0, kPathColumn), "D:\\p\\");
}

TEST(Numbering, EmptyTableOrNoSchemeLeavesTheBox) {
    FileTable empty;
    // With no rows nothing is handed out, so no box comes back.
    EXPECT_FALSE(numberRows(empty, S::kIII, "001", numberSpaceName()).has_value());

    // Without a selected scheme the number is empty, but the names are written.
    FileTable table = tableNamed({"a", "b"});
    EXPECT_FALSE(numberRows(table, S::kNone, "001", numberSpaceName()).has_value());
    // The empty number still takes the space, so each name starts with one.
    EXPECT_EQ(newNames(table), (std::vector<std::string>{" a", " b"}));
}

}  // namespace
}  // namespace qv
