// The workbench's file table: rows loaded from a path list, the cell and row
// operations the commands use, the source file of a row, the caption, the path
// column title and the quantity default.
#include "features/workbench/file_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "gbk_characters.h"

namespace qv {
namespace {

// Stands in for the path helpers: names split at the last "\" and the last
// ".", the entries listed in `plain` are plain directories.
class FakeInspector : public EntryInspector {
public:
    std::set<std::string> plain;

    bool isPlainDirectory(const std::string& entry) const override {
        return plain.count(entry) != 0;
    }
    std::string nameOf(const std::string& entry) const override {
        std::string last = lastComponent(entry);
        return last.substr(0, last.size() - extensionOf(entry).size());
    }
    std::string extensionOf(const std::string& entry) const override {
        std::string last = lastComponent(entry);
        size_t dot = last.rfind('.');
        return dot == std::string::npos ? std::string() : last.substr(dot);
    }

private:
    static std::string lastComponent(const std::string& entry) {
        const int64_t slash = findLastText(entry, "\\");
        return slash < 0 ? entry : entry.substr(static_cast<size_t>(slash));
    }
};

struct Cells {
    std::string path, name, newName, extension;
};

Cells cellsOf(const FileTable& table, int row) {
    return {table.cellText(row, kPathColumn), table.cellText(row, kNameColumn),
            table.cellText(row, kNewNameColumn), table.cellText(row, kExtensionColumn)};
}

FileTable tableOf(const TextList& entries) {
    FakeInspector inspector;
    FileTable table;
    loadTable(table, entries, inspector);
    return table;
}

TEST(FileTable, LoadBuildsOneRowPerEntryInListOrder) {
    FakeInspector inspector;
    inspector.plain = {"D:\\a\\sub"};
    struct Case {
        std::string entry;
        Cells cells;
    } cases[] = {
        {"D:\\a\\b.txt", {"D:\\a\\", "b", "b", ".txt"}},
        {"D:\\a\\readme", {"D:\\a\\", "readme", "readme", ""}},
        {"D:\\a\\archive.tar.gz", {"D:\\a\\", "archive.tar", "archive.tar", ".gz"}},
        // A plain directory is its own path cell, without a backslash added.
        {"D:\\a\\sub", {"D:\\a\\sub", "sub", "sub", ""}},
        // A directory with any other attribute counts like a file.
        {"D:\\a\\hidden", {"D:\\a\\", "hidden", "hidden", ""}},
        {"loose.txt", {"", "loose", "loose", ".txt"}},
        {"D:\\a\\", {"D:\\a\\", "", "", ""}},
        // The trail byte 0x5C of a double-byte character is not the last "\".
        {"D:\\d\\" + kTrail5C + "x.txt", {"D:\\d\\", kTrail5C + "x", kTrail5C + "x", ".txt"}},
    };
    TextList entries;
    for (const Case& c : cases) entries.push_back(c.entry);

    FileTable table;
    loadTable(table, entries, inspector);
    ASSERT_EQ(table.rowCount(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(table.columnCount(), 4);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("entry " + cases[i].entry);
        const Cells got = cellsOf(table, static_cast<int>(i));
        EXPECT_EQ(got.path, cases[i].cells.path);
        EXPECT_EQ(got.name, cases[i].cells.name);
        EXPECT_EQ(got.newName, cases[i].cells.newName);
        EXPECT_EQ(got.extension, cases[i].cells.extension);
        EXPECT_EQ(table.loadedExtension(static_cast<int>(i)), cases[i].cells.extension);
    }
}

TEST(FileTable, PathCellEndsAtTheLastRealBackslash) {
    struct Case {
        std::string entry;
        bool plainDirectory;
        std::string pathCell;
    } cases[] = {
        {"D:\\a\\b\\c.txt", false, "D:\\a\\b\\"},
        {"D:\\a\\b", true, "D:\\a\\b"},
        {"c.txt", false, ""},
        {"", false, ""},
        {"\\", false, "\\"},
        {"D:\\" + kTrail5C, false, "D:\\"},
        {kTrail5C, false, ""},
        {"\\\\server\\share\\f", false, "\\\\server\\share\\"},
        {"D:/a/b.txt", false, ""},  // only "\" separates
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + ::testing::PrintToString(c.entry));
        EXPECT_EQ(pathCellOf(c.entry, c.plainDirectory), c.pathCell);
    }
}

// The name and extension cells as the shell's path rules give them (the
// Windows tests hold the same rules against the path helpers themselves).
TEST(FileTable, NameAndExtensionCellsFollowTheShellsPathRules) {
    struct Case {
        std::string entry, name, extension;
    } cases[] = {
        {"D:\\a\\b.txt", "b", ".txt"},
        {"D:\\a\\readme", "readme", ""},
        {"D:\\a\\archive.tar.gz", "archive.tar", ".gz"},
        {"D:\\a\\.hidden", "", ".hidden"},
        {"D:\\a\\b.", "b", "."},
        {"loose.txt", "loose", ".txt"},
        {"", "", ""},
        // A component ending in "\" has no name; a "." before a "\" is no extension.
        {"D:\\a\\", "", ""},
        {"D:\\a.b\\", "", ""},
        {"D:\\a.b\\c", "c", ""},
        // A space after the last "." ends the extension; one before it does not.
        {"D:\\a\\v1.0 final", "v1.0 final", ""},
        {"D:\\a\\my file.txt", "my file", ".txt"},
        // "/" and ":" begin a component too, but only "\" ends an extension:
        // the extension cell is the whole entry's.
        {"a/b.c", "b", ".c"},
        {"C:name.txt", "name", ".txt"},
        {"D:\\x.y/z", "z", ".y/z"},
        {"D:\\a\\b/", "b/", ""},  // a "/" at the end stays in the name
        {"\\\\server\\share\\f.txt", "f", ".txt"},
        // Double-byte characters are stepped over whole: a trail byte 0x5C is
        // no "\", a trail byte "." no dot; a lead byte at the end stands alone.
        {"D:\\d\\" + kTrail5C + "x.txt", kTrail5C + "x", ".txt"},
        {"D:\\d\\" + kTrail5C, kTrail5C, ""},
        {"D:\\d\\a\x81"
         ".b",
         "a\x81"
         ".b",
         ""},
        {"D:\\d\\name.\x81", "name", ".\x81"},
        {"D:\\d\\张三.txt", "张三", ".txt"},
        // The entry ends at a NUL byte, as a C string does.
        {std::string("D:\\a\\b.txt\0.x\\y", 15), "b", ".txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + ::testing::PrintToString(c.entry));
        EXPECT_EQ(entryNameOf(c.entry), c.name);
        EXPECT_EQ(entryExtensionOf(c.entry), c.extension);
    }
}

// A walk's files load, their texts taken over, into the rows that loadTable
// gives for entries that are no plain directories.
TEST(FileTable, LoadOfFilesGivesTheRowsOfLoadForFiles) {
    class TextInspector : public EntryInspector {
    public:
        bool isPlainDirectory(const std::string&) const override { return false; }
        std::string nameOf(const std::string& entry) const override { return entryNameOf(entry); }
        std::string extensionOf(const std::string& entry) const override {
            return entryExtensionOf(entry);
        }
    };
    const TextList entries = {"D:\\a\\b.txt",
                              "D:\\a\\sub\\readme",
                              "loose.txt",
                              "D:\\a\\",
                              "D:\\d\\" + kTrail5C + "x.txt",
                              "D:\\x.y/z",
                              "\\\\server\\share\\f.tar.gz",
                              "D:\\a\\v1.0 final",
                              "",
                              // Trail bytes 0x5C, 0x2E, 0x20, 0x2F are no "\\", ".", space, "/".
                              "D:\\" + kTrail5C,
                              kTrail5C,
                              "D:\\d\\x.\x81" "\x2E" "y",
                              "D:\\d\\x.a\x81" "\x20",
                              "D:\\d\\x\x81" "\x2F" "y.z",
                              // A four-byte character: its second and fourth bytes are digits.
                              "D:\\d\\\x81\x30\x81\x30.txt",
                              "D:\\d\\a.\x81\x30\x81\x30",
                              // A lead byte that ends the entry is a character of its own.
                              "D:\\d\\a.b\x81",
                              "D:\\d\\a\\\x81",
                              // Separators at the ends and side by side.
                              "D:\\a\\\\b.c",
                              "D:\\a\\\\",
                              "D:\\a//",
                              "D:",
                              "D:x.y",
                              "\\",
                              ".",
                              "..\\.x",
                              "D:\\a\\b c.d",
                              "D:\\a.b\\c d",
                              "D:\\a.b\\c",
                              // Text after a NUL byte is no part of the name or extension.
                              std::string("D:\\a\\b.txt\0.x\\y", 15),
                              std::string("D:\\a\\b\0.x", 9)};
    FileTable expected;
    loadTable(expected, entries, TextInspector());
    FileTable table;
    table.appendRow(FileRow{{"old", "old", "old", "old"}, "old"});
    table.setSelectedRow(0);
    loadTableOfFiles(table, entries);
    ASSERT_EQ(table.rowCount(), expected.rowCount());
    EXPECT_EQ(table.selectedRow(), -1);
    for (int row = 0; row < table.rowCount(); ++row) {
        SCOPED_TRACE("entry " + ::testing::PrintToString(entries[static_cast<size_t>(row)]));
        for (int column = 0; column < kFileColumnCount; ++column) {
            EXPECT_EQ(table.cellText(row, column), expected.cellText(row, column));
        }
        EXPECT_EQ(table.loadedExtension(row), expected.loadedExtension(row));
    }
}

TEST(FileTable, ReloadReplacesEveryRowAndTheSelection) {
    FileTable table = tableOf({"D:\\a\\x.txt", "D:\\a\\y.txt", "D:\\a\\z.txt"});
    table.setCellText(0, kNewNameColumn, "renamed");
    table.setSelectedRow(2);

    FakeInspector inspector;
    loadTable(table, {"D:\\b\\only.doc"}, inspector);
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "only");
    EXPECT_EQ(table.selectedRow(), -1);

    loadTable(table, {}, inspector);
    EXPECT_EQ(table.rowCount(), 0);
}

TEST(FileTable, SourceFileKeepsTheLoadedExtension) {
    FileTable table = tableOf({"D:\\p\\a.jpg", "D:\\p\\readme"});
    table.setCellText(0, kExtensionColumn, ".md");
    table.setCellText(0, kNewNameColumn, "b");
    table.setCellText(1, kExtensionColumn, ".txt");
    EXPECT_EQ(table.sourceFile(0), "D:\\p\\a.jpg");
    EXPECT_EQ(table.sourceFile(1), "D:\\p\\readme");
    EXPECT_EQ(table.sourceFile(2), "");
    EXPECT_EQ(table.sourceFile(-1), "");
}

TEST(FileTable, CellsOutsideTheTableReadEmptyAndIgnoreWrites) {
    FileTable table = tableOf({"D:\\p\\a.jpg"});
    const std::pair<int, int> outside[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 4}, {100000, 2}};
    for (const auto& [row, column] : outside) {
        SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
        table.setCellText(row, column, "x");
        EXPECT_EQ(table.cellText(row, column), "");
    }
    EXPECT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.cellText(0, kPathColumn), "D:\\p\\");
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "a");
}

// The selection follows its row through insertions and deletions before it.
TEST(FileTable, SelectionFollowsInsertAndDelete) {
    auto row = [](const std::string& name) { return rowOfEntry("D:\\" + name, false, name, ""); };
    FileTable table;
    table.appendRow(row("a"));
    table.appendRow(row("b"));
    table.appendRow(row("c"));
    EXPECT_EQ(table.selectedRow(), -1);

    table.setSelectedRow(1);  // b
    EXPECT_EQ(table.insertRow(0, row("front")), 0);
    EXPECT_EQ(table.cellText(table.selectedRow(), kNameColumn), "b");
    EXPECT_EQ(table.insertRow(99, row("end")), 4);  // past the end appends
    EXPECT_EQ(table.insertRow(-5, row("first")), 0);
    EXPECT_EQ(table.cellText(table.selectedRow(), kNameColumn), "b");
    table.deleteRow(0);
    EXPECT_EQ(table.cellText(table.selectedRow(), kNameColumn), "b");
    table.deleteRow(3);  // after the selection
    EXPECT_EQ(table.cellText(table.selectedRow(), kNameColumn), "b");
    table.deleteRow(99);  // outside: nothing
    EXPECT_EQ(table.rowCount(), 4);
    table.deleteRow(table.selectedRow());
    EXPECT_EQ(table.selectedRow(), -1);

    table.setSelectedRow(table.rowCount());  // outside: none
    EXPECT_EQ(table.selectedRow(), -1);
    table.setSelectedRow(0);
    table.deleteAllRows();
    EXPECT_EQ(table.selectedRow(), -1);
    EXPECT_EQ(table.rowCount(), 0);
}

TEST(FileTable, ReorderMovesWholeRowsButNotTheSelection) {
    FileTable table = tableOf({"D:\\p\\a.jpg", "D:\\q\\b.png", "D:\\r\\c"});
    table.setCellText(1, kExtensionColumn, ".md");
    table.setSelectedRow(0);
    ASSERT_TRUE(table.reorderRows({2, 0, 1}));
    EXPECT_EQ(table.selectedRow(), 0);
    EXPECT_EQ(table.sourceFile(0), "D:\\r\\c");
    EXPECT_EQ(table.sourceFile(1), "D:\\p\\a.jpg");
    EXPECT_EQ(table.sourceFile(2), "D:\\q\\b.png");
    EXPECT_EQ(table.cellText(2, kExtensionColumn), ".md");

    const std::vector<int> bad[] = {{0, 1}, {0, 1, 1}, {0, 1, 3}, {-1, 0, 1}, {0, 1, 2, 3}};
    for (const auto& order : bad) {
        SCOPED_TRACE(::testing::PrintToString(order));
        EXPECT_FALSE(table.reorderRows(order));
        EXPECT_EQ(table.sourceFile(0), "D:\\r\\c");
    }
}

TEST(FileTable, CaptionAndPathColumnTitle) {
    EXPECT_EQ(workbenchCaption("D:\\photos"), "Quorvane   [Rename\xA3\xBA" "D:\\photos]");

    const std::string rest = "]  Ps\xA3\xBA\xCE\xC4\xBC\xFE\xC3\xFB\xB2\xBB\xC4\xDC\xB0\xFC\xBA\xAC"
                             "\\ / : * ? \" < > |";
    EXPECT_EQ(pathColumnTitle(12), "\xC2\xB7\xBE\xB6[12" + rest);
    EXPECT_EQ(pathColumnTitle(0), "\xC2\xB7\xBE\xB6[0" + rest);
    EXPECT_EQ(designPathColumnTitle(), "\xC2\xB7\xBE\xB6[" + rest);
}

TEST(FileTable, QuantityDefaultByDigitsOfTheRowCount) {
    struct Case {
        long long rows;
        std::optional<std::string> text;
    } cases[] = {
        {0, std::nullopt},  {9, std::nullopt},  {10, "5"},         {99, "5"},
        {100, "10"},        {999, "10"},        {1000, "100"},     {9999, "100"},
        {10000, "1000"},    {99999, "1000"},    {100000, "10000"}, {999999, "10000"},
        {1000000, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.rows));
        EXPECT_EQ(quantityDefault(c.rows), c.text);
    }
}

}  // namespace
}  // namespace qv
