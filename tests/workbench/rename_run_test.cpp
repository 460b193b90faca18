// The rename run's moves: the source file and the new path of every row, and
// the path test a new path must pass before its move is tried.
#include "features/workbench/path_test.h"

#include <gtest/gtest.h>

#include <string>

#include "features/workbench/numbering.h"
#include "features/workbench/rules.h"
#include "features/workbench/table_sort.h"
#include "gbk_characters.h"

namespace qv {
namespace {

// The name is the text after the last backslash; a trailing backslash gives an empty name, and a
// trail byte equal to 0x5C inside a double-byte character is not a separator.
TEST(RenamePath, LastComponent) {
    struct Case {
        std::string path, name;
    } cases[] = {
        {"D:\\photos\\001 a.jpg", "001 a.jpg"},
        {"D:\\photos\\", ""},
        {"D:\\photos\\sub\\x.txt", "x.txt"},
        {"plain.txt", "plain.txt"},
        {"", ""},
        {"D:\\d\\" + kTrail5C, kTrail5C},  // ends in a trail byte 0x5C, not in "\"
        {"D:\\" + kTrail5C + "x", kTrail5C + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path " + ::testing::PrintToString(c.path));
        EXPECT_EQ(newFileNameOf(c.path), c.name);
    }
}

// A path passes only with a drive letter A to Z in either case, then ":\" or ":/", then a last
// component that is not empty and holds no forbidden byte.
TEST(RenamePath, PathTest) {
    struct Case {
        std::string path;
        bool passes;
    } cases[] = {
        {"D:\\photos\\001 a.jpg", true},
        {"d:\\photos\\a.jpg", true},             // a lower-case drive letter
        {"Z:\\tmp\\" + kZhong + ".txt", true},
        {"D:\\photos\\.txt", true},              // empty new name, extension only
        {"D:\\photos\\sub\\x.txt", true},        // only the last component is tested
        {"D:/photos\\a.jpg", true},              // ":/" instead of ":\"
        {"D:\\photos\\" + kTrail7C + ".txt", true},  // trail bytes are no forbidden bytes
        {"D:\\photos\\a" + kTrail5C, true},
        {"D:\\photos\\", false},                 // empty last component
        {"D:\\photos\\a.jpg\\", false},
        {"\\\\server\\share\\a.jpg", false},     // network path
        {"1:\\a.jpg", false},
        {kZhong + ":\\a.jpg", false},
        {"@:\\a.jpg", false},
        {"[:\\a.jpg", false},                    // just past Z
        {"D\\photos\\a.jpg", false},             // neither ":\" nor ":/"
        {"D:photos\\a.jpg", false},
        {"a.jpg", false},
        {"", false},
        // A "/" or ":" in the last component is one of the forbidden bytes.
        {"D:/photos/a.jpg", false},
        {"D:\\photos\\a:b.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path " + ::testing::PrintToString(c.path));
        EXPECT_EQ(passesPathTest(c.path), c.passes);
    }
    // Each forbidden byte is placed inside the name "ab.jpg"; only the backslash passes, because
    // the last component then becomes "b.jpg".
    for (char forbidden : kForbiddenNameBytes) {
        const std::string path = std::string("D:\\photos\\a") + forbidden + "b.jpg";
        SCOPED_TRACE("path " + path);
        EXPECT_EQ(passesPathTest(path), forbidden == '\\');  // "\" splits instead
    }
}

// Rows loaded from D:\photos\, numbered and changed by the rules.
class RenameMoves : public ::testing::Test {
protected:
    // Three rows, a.jpg, b.jpg and c.jpg in D:\photos\, each with its name and extension already
    // split into cells.
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) {
            table.appendRow(rowOfEntry(std::string("D:\\photos\\") + name + ".jpg", false, name, ".jpg"));
        }
    }
    FileTable table;
};

TEST_F(RenameMoves, NumberedNames) {
    // Numbering writes only the new-name cells; each move's source is still the loaded path.
    numberRows(table, NumberingScheme::kIII, "001", numberSpaceName());
    const std::string targets[] = {"D:\\photos\\001 a.jpg", "D:\\photos\\002 b.jpg",
                                   "D:\\photos\\003 c.jpg"};
    const std::string sources[] = {"D:\\photos\\a.jpg", "D:\\photos\\b.jpg", "D:\\photos\\c.jpg"};
    for (int row = 0; row < 3; ++row) {
        const RenameMove move = renameMoveOf(table, row);
        EXPECT_EQ(move.source, sources[row]);
        EXPECT_EQ(move.target, targets[row]);
        EXPECT_TRUE(move.passes);
    }
}

TEST_F(RenameMoves, ChangedExtensionMovesTheLoadedFile) {
    // Row 0 gets ".md" and row 1 loses its extension, so its target has none; the sources still
    // end in ".jpg".
    table.setSelectedRow(0);
    setSelectedExtension(table, "md");
    table.setSelectedRow(1);
    clearSelectedExtension(table);
    struct Case {
        std::string source, target;
    } expected[] = {
        {"D:\\photos\\a.jpg", "D:\\photos\\a.md"},
        {"D:\\photos\\b.jpg", "D:\\photos\\b"},
        {"D:\\photos\\c.jpg", "D:\\photos\\c.jpg"},  // unchanged: tried as well
    };
    for (int row = 0; row < 3; ++row) {
        const RenameMove move = renameMoveOf(table, row);
        EXPECT_EQ(move.source, expected[row].source);
        EXPECT_EQ(move.target, expected[row].target);
        EXPECT_TRUE(move.passes);
    }
}

TEST_F(RenameMoves, EmptyNamesAndForbiddenBytes) {
    // With an empty marker the rule empties every new name, yet ".jpg" alone is a non-empty last
    // component and passes.
    keepBeforeMarkerRule(table, "");  // empties every new name
    RenameMove move = renameMoveOf(table, 0);
    EXPECT_EQ(move.target, "D:\\photos\\.jpg");
    EXPECT_TRUE(move.passes);

    // With the extension emptied too, the last component is empty and the move fails.
    table.setCellText(0, kExtensionColumn, "");
    EXPECT_FALSE(renameMoveOf(table, 0).passes);

    table.setCellText(1, kNewNameColumn, "what?");
    EXPECT_FALSE(renameMoveOf(table, 1).passes);
    // The backslash makes "sub" a folder, so the last component is "x.jpg" and passes.
    table.setCellText(2, kNewNameColumn, "sub\\x");
    move = renameMoveOf(table, 2);
    EXPECT_EQ(move.target, "D:\\photos\\sub\\x.jpg");
    EXPECT_TRUE(move.passes);
}

TEST_F(RenameMoves, RowsBeyondTheTableFail) {
    // A row past the end gives an empty source and target; after deleteAllRows, row 0 is past the
    // end as well.
    const RenameMove move = renameMoveOf(table, 3);
    EXPECT_EQ(move.source, "");
    EXPECT_EQ(move.target, "");
    EXPECT_FALSE(move.passes);
    table.deleteAllRows();
    EXPECT_FALSE(renameMoveOf(table, 0).passes);
}

TEST_F(RenameMoves, AfterASortEveryFileKeepsItsOwnNewName) {
    // The sorted order follows the new names x, y, z, and each row's source file moves with its
    // row.
    table.setCellText(0, kNewNameColumn, "z");
    table.setCellText(1, kNewNameColumn, "x");
    table.setCellText(2, kNewNameColumn, "y");
    table.setCellText(2, kExtensionColumn, ".png");
    sortFileTable(table, SortOrder::kText);
    struct Case {
        std::string source, target;
    } expected[] = {
        {"D:\\photos\\b.jpg", "D:\\photos\\x.jpg"},
        {"D:\\photos\\c.jpg", "D:\\photos\\y.png"},
        {"D:\\photos\\a.jpg", "D:\\photos\\z.jpg"},
    };
    for (int row = 0; row < 3; ++row) {
        const RenameMove move = renameMoveOf(table, row);
        EXPECT_EQ(move.source, expected[row].source);
        EXPECT_EQ(move.target, expected[row].target);
    }
}

// For a directory row the expected source and target both append the name to the path cell, giving
// "D:\a\subsub".
TEST(RenameMoveOfDirectoryRow, JoinsTheDirectoryAndItsName) {
    FileTable table;
    table.appendRow(rowOfEntry("D:\\a\\sub", true, "sub", ""));
    const RenameMove move = renameMoveOf(table, 0);
    EXPECT_EQ(move.source, "D:\\a\\subsub");
    EXPECT_EQ(move.target, "D:\\a\\subsub");
}

// Neither "a.txt" nor "D:a.txt" has a drive followed by a separator, so neither row gives a
// passing move.
TEST(RenameMoveOfLooseEntries, EmptyPathCellsFail) {
    FileTable table;
    table.appendRow(rowOfEntry("a.txt", false, "a", ".txt"));
    table.appendRow(rowOfEntry("D:a.txt", false, "D:a", ".txt"));
    for (int row = 0; row < table.rowCount(); ++row) {
        EXPECT_FALSE(renameMoveOf(table, row).passes) << "row " << row;
    }
}

}  // namespace
}  // namespace qv
