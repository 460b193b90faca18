// The keep rules of the duplicates table: which row of each group leaves the
// table under each rule, ties and rows a rule knows nothing about falling back
// to "一键保留"'s row, path lengths in characters, and the save directory
// compared as the file system compares names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "features/dupes/duplicate_grouping.h"
#include "features/dupes/filter_model.h"
#include "features/dupes/keep_rules.h"

using qv::DuplicateTable;
using qv::KeepRule;
using qv::ListedRow;
using qv::ListedTable;
using qv::TextList;

namespace {

constexpr std::uint32_t kKeepRun = 5;

struct KeepFile {
    std::string path;
    char digest;  // files of one letter are one group
    std::uint64_t lastWrite;
};

ListedTable listedOf(const std::vector<KeepFile>& files) {
    ListedTable t;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ListedRow row{files[i].path, qv::kStatusDigested, std::string(32, files[i].digest), kKeepRun};
        row.stamp.id = {true, 1, i + 1};
        row.stamp.size = 100;
        row.stamp.lastWrite = files[i].lastWrite;
        t.push_back(row);
    }
    return t;
}

TextList pathsOf(const DuplicateTable& table) {
    TextList out;
    for (const auto& row : table) out.push_back(row.path);
    return out;
}

// The paths a rule keeps (takes out of the table), group by group.
TextList keptBy(const std::vector<KeepFile>& files, KeepRule rule, const std::string& save = {}) {
    const ListedTable listed = listedOf(files);
    const DuplicateTable table = qv::groupDuplicates(listed, kKeepRun, nullptr);
    TextList kept;
    for (std::size_t row : qv::chooseKeptRows(table, listed, rule, save).keptRows)
        kept.push_back(table[row].path);
    return kept;
}

}  // namespace

TEST(KeepRules, EachRuleKeepsItsRowOfEveryGroup) {
    struct Case {
        const char* what;
        KeepRule rule;
        std::vector<KeepFile> files;
        TextList kept;
    };
    const std::vector<Case> cases = {
        {"newest",
         KeepRule::kNewest,
         {{"D:\\a1", 'A', 50},
          {"D:\\b1", 'B', 7},
          {"D:\\a2", 'A', 90},
          {"D:\\a3", 'A', 70},
          {"D:\\b2", 'B', 3}},
         {"D:\\a2", "D:\\b1"}},
        {"oldest",
         KeepRule::kOldest,
         {{"D:\\a1", 'A', 50},
          {"D:\\b1", 'B', 7},
          {"D:\\a2", 'A', 90},
          {"D:\\a3", 'A', 70},
          {"D:\\b2", 'B', 3}},
         {"D:\\a1", "D:\\b2"}},
        {"newest, two equal: the later of them",
         KeepRule::kNewest,
         {{"D:\\a1", 'A', 90}, {"D:\\a2", 'A', 90}, {"D:\\a3", 'A', 10}},
         {"D:\\a2"}},
        {"oldest, equal to the last: the last",
         KeepRule::kOldest,
         {{"D:\\a1", 'A', 10}, {"D:\\a2", 'A', 30}, {"D:\\a3", 'A', 10}},
         {"D:\\a3"}},
        {"a time of 0 (1601) is a time like any other",
         KeepRule::kOldest,
         {{"D:\\a1", 'A', 0}, {"D:\\a2", 'A', 30}},
         {"D:\\a1"}},
        {"times beyond 32 bits",
         KeepRule::kNewest,
         {{"D:\\a1", 'A', 133000000000000001ull}, {"D:\\a2", 'A', 133000000000000000ull}},
         {"D:\\a1"}},
        // 中文 is 4 bytes and 2 characters: 11 characters (13 bytes) against
        // 12 characters (12 bytes).
        {"shortest counts characters, not bytes",
         KeepRule::kShortestPath,
         {{"D:\\\xD6\xD0\xCE\xC4\\a.txt", 'A', 1}, {"D:\\abc\\a.txt", 'A', 1}},
         {"D:\\\xD6\xD0\xCE\xC4\\a.txt"}},
        // U+1F600 is 4 bytes, 1 character: 10 characters (13 bytes) against 11.
        {"shortest, a four-byte character counts one",
         KeepRule::kShortestPath,
         {{"D:\\ab\\a.txt", 'A', 1}, {"D:\\\x94\x39\xFC\x36\\a.txt", 'A', 1}},
         {"D:\\\x94\x39\xFC\x36\\a.txt"}},
        // Three U+1F600: 12 characters (21 bytes) against 19 characters.
        {"longest counts characters, not bytes",
         KeepRule::kLongestPath,
         {{"D:\\abcdefghij\\a.txt", 'A', 1},
          {"D:\\\x94\x39\xFC\x36\x94\x39\xFC\x36\x94\x39\xFC\x36\\a.txt", 'A', 1}},
         {"D:\\abcdefghij\\a.txt"}},
        {"shortest, equal lengths: the later",
         KeepRule::kShortestPath,
         {{"D:\\x\\a", 'A', 1}, {"D:\\y\\a", 'A', 1}, {"D:\\long\\a", 'A', 1}},
         {"D:\\y\\a"}},
        {"longest in two groups",
         KeepRule::kLongestPath,
         {{"D:\\a", 'A', 1}, {"D:\\bb", 'B', 1}, {"D:\\aaa", 'A', 1}, {"D:\\b", 'B', 1}},
         {"D:\\aaa", "D:\\bb"}},
        {"in the save directory, or below it, letters without case",
         KeepRule::kInSaveDirectory,
         {{"D:\\x\\a", 'A', 1},
          {"d:/SAVE/sub/a", 'A', 1},
          {"D:\\y\\a", 'A', 1},
          {"D:\\Save\\b", 'B', 1},
          {"E:\\b", 'B', 1}},
         {"d:/SAVE/sub/a", "D:\\Save\\b"}},
        {"a folder whose name begins with the save directory's is not in it",
         KeepRule::kInSaveDirectory,
         {{"D:\\Saved\\a", 'A', 1}, {"D:\\Save", 'A', 1}, {"D:\\x\\a", 'A', 1}},
         {"D:\\x\\a"}},
        {"every row in the save directory: the last",
         KeepRule::kInSaveDirectory,
         {{"D:\\Save\\a", 'A', 1}, {"D:\\Save\\b\\a", 'A', 1}, {"D:\\Save\\c", 'A', 1}},
         {"D:\\Save\\c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keptBy(c.files, c.rule, "D:\\Save\\"), c.kept) << c.what;
    }
}

TEST(KeepRules, TakingTheKeptRowsOutLeavesTheOthersInOrder) {
    const ListedTable listed = listedOf({{"D:\\a1", 'A', 5},
                                         {"D:\\b1", 'B', 9},
                                         {"D:\\a2", 'A', 9},
                                         {"D:\\b2", 'B', 1},
                                         {"D:\\a3", 'A', 1}});
    DuplicateTable table = qv::groupDuplicates(listed, kKeepRun, nullptr);
    const qv::KeepOutcome outcome = qv::keepByRule(table, listed, KeepRule::kNewest);
    EXPECT_EQ(outcome.removed, 2u);
    EXPECT_EQ(outcome.groupsOutsideSaveDirectory, 0u);
    // Groups as the grouping lists them: a1 a2 a3, then b1 b2.
    EXPECT_EQ(pathsOf(table), (TextList{"D:\\a1", "D:\\a3", "D:\\b2"}));
    // The rows keep what they carry.
    EXPECT_EQ(table[2].digest, std::string(32, 'B'));
    EXPECT_EQ(table[2].listedRow, 3u);
}

// When a rule finds every row of a group equal, it keeps exactly the row
// "一键保留" keeps, also in a table the user has thinned and reordered groups.
TEST(KeepRules, TiesEverywhereGiveTheTableOfKeepOnePerGroup) {
    const ListedTable listed = listedOf({{"D:\\Save\\a1", 'A', 4},
                                         {"D:\\Save\\b1", 'B', 4},
                                         {"D:\\Save\\a2", 'A', 4},
                                         {"D:\\Save\\c1", 'C', 4},
                                         {"D:\\Save\\b2", 'B', 4},
                                         {"D:\\Save\\c2", 'C', 4},
                                         {"D:\\Save\\a3", 'A', 4}});
    DuplicateTable base = qv::groupDuplicates(listed, kKeepRun, nullptr);
    ASSERT_TRUE(qv::keepSelected(base, 3));  // b1 out: group B has one row left
    for (KeepRule rule : {KeepRule::kNewest, KeepRule::kOldest, KeepRule::kShortestPath,
                          KeepRule::kLongestPath, KeepRule::kInSaveDirectory}) {
        DuplicateTable byRule = base;
        DuplicateTable byButton = base;
        const qv::KeepOutcome outcome = qv::keepByRule(byRule, listed, rule, "D:\\Save");
        EXPECT_EQ(outcome.removed, qv::keepOnePerGroup(byButton)) << qv::keepRuleCaption(rule);
        EXPECT_EQ(pathsOf(byRule), pathsOf(byButton)) << qv::keepRuleCaption(rule);
    }
}

TEST(KeepRules, GroupsWithoutARowInTheSaveDirectoryKeepTheLastAndAreCounted) {
    const ListedTable listed = listedOf({{"D:\\x\\a1", 'A', 1},
                                         {"D:\\x\\a2", 'A', 1},
                                         {"D:\\Save\\b1", 'B', 1},
                                         {"D:\\x\\b2", 'B', 1},
                                         {"E:\\Save\\c1", 'C', 1},
                                         {"D:\\x\\c2", 'C', 1}});
    DuplicateTable table = qv::groupDuplicates(listed, kKeepRun, nullptr);
    const qv::KeepOutcome outcome =
        qv::keepByRule(table, listed, KeepRule::kInSaveDirectory, "D:\\Save\\");
    EXPECT_EQ(outcome.removed, 3u);
    EXPECT_EQ(outcome.groupsOutsideSaveDirectory, 2u);  // A, and C (another drive)
    EXPECT_EQ(pathsOf(table), (TextList{"D:\\x\\a1", "D:\\x\\b2", "E:\\Save\\c1"}));
    EXPECT_EQ(qv::groupsOutsideSaveDirectoryMessage(2),
              "有 2 组文件在储存目录中没有副本，这些组保留了列表中的最后一个文件");

    // No save directory: every group is outside it.
    DuplicateTable again = qv::groupDuplicates(listed, kKeepRun, nullptr);
    EXPECT_EQ(
        qv::keepByRule(again, listed, KeepRule::kInSaveDirectory, "").groupsOutsideSaveDirectory,
        3u);
}

// A row whose listed row no longer holds its path has no known time: a time
// rule never prefers it, and a group of such rows keeps its last row.
TEST(KeepRules, RowsWithoutAKnownTimeAreNotChosenByTheTimeRules) {
    ListedTable listed = listedOf(
        {{"D:\\a1", 'A', 99}, {"D:\\a2", 'A', 10}, {"D:\\a3", 'A', 50}, {"D:\\a4", 'A', 60}});
    const DuplicateTable table = qv::groupDuplicates(listed, kKeepRun, nullptr);
    listed[0].path = "D:\\other";
    EXPECT_EQ(qv::chooseKeptRows(table, listed, KeepRule::kNewest).keptRows,
              (std::vector<std::size_t>{3}));
    listed[1].path = "D:\\other2";
    EXPECT_EQ(qv::chooseKeptRows(table, listed, KeepRule::kOldest).keptRows,
              (std::vector<std::size_t>{2}));
    const ListedTable none;
    EXPECT_EQ(qv::chooseKeptRows(table, none, KeepRule::kOldest).keptRows,
              (std::vector<std::size_t>{3}));
}

TEST(KeepRules, EmptyTableAndTakingOutOddIndexes) {
    DuplicateTable empty;
    const qv::KeepOutcome outcome =
        qv::keepByRule(empty, ListedTable(), KeepRule::kInSaveDirectory, "D:\\Save\\");
    EXPECT_EQ(outcome.removed, 0u);
    EXPECT_EQ(outcome.groupsOutsideSaveDirectory, 0u);

    const ListedTable listed = listedOf({{"D:\\a1", 'A', 1}, {"D:\\a2", 'A', 1}});
    DuplicateTable table = qv::groupDuplicates(listed, kKeepRun, nullptr);
    EXPECT_EQ(qv::takeOutRows(table, {1, 1, 7}), 1u);
    EXPECT_EQ(pathsOf(table), (TextList{"D:\\a1"}));
}

TEST(KeepRules, CharacterCount) {
    const struct {
        std::string text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"C:\\a.txt", 8},
        {"\xD6\xD0\xCE\xC4", 2},          // 中文
        {"C:\\\x94\x39\xFC\x36.txt", 8},  // C:\U+1F600.txt
        {"\x83\x36\x84\x33\xB9\xFA"
         "a",
         3},                // 한 国 a
        {"\x81\x5C\\", 2},  // 乗\: its trail byte is no separator
        {"\x80\xFF", 2},    // single-byte € and U+F8F5
        {"a\x81", 2},       // a lead byte at the end
    };
    for (const auto& c : cases) EXPECT_EQ(qv::characterCount(c.text), c.count) << c.text;
}

TEST(KeepRules, InDirectoryComparesFoldersAsTheFileSystemDoes) {
    const struct {
        const char* path;
        const char* directory;
        bool inside;
    } cases[] = {
        {"D:\\Save\\a.txt", "D:\\Save\\", true},
        {"D:\\Save\\a.txt", "D:\\Save", true},                 // final "\" added
        {"d:\\save\\sub\\deeper\\a.txt", "D:\\SAVE\\", true},  // below it, without case
        {"D:/Save/a.txt", "D:\\Save\\", true},                 // "/" as "\"
        {"D:\\Save\\a.txt", "d:/save/", true},
        {"D:\\Saved\\a.txt", "D:\\Save", false},  // a longer folder name
        {"D:\\Save", "D:\\Save\\", false},        // the folder's own path
        {"D:\\a.txt", "D:\\Save\\", false},
        {"E:\\Save\\a.txt", "D:\\Save\\", false},
        {"D:\\a.txt", "D:\\", true},  // a drive's root
        {"D:\\a.txt", "", false},
        // Full-width letters are one name in either case: ＡＢ / ａｂ.
        {"D:\\\xA3\xC1\xA3\xC2\\a.txt", "D:\\\xA3\xE1\xA3\xE2\\", true},
        // 乗 ends in the byte 0x5C: "D:\乗" is no folder path ending in "\".
        {"D:\\\x81\x5C"
         "a\\f.txt",
         "D:\\\x81\x5C", false},
        {"D:\\\x81\x5C\\f.txt", "D:\\\x81\x5C", true},
        // U+1F600 folders; the four-byte character's digits are no letters.
        {"D:\\\x94\x39\xFC\x36\\f.txt", "D:\\\x94\x39\xFC\x36\\", true},
        {"D:\\\x94\x39\xFC\x37\\f.txt", "D:\\\x94\x39\xFC\x36\\", false},
        {"\\\\server\\share\\Save\\f.txt", "\\\\SERVER\\share\\save", true},
        // The long form, which move aside takes, is the same folder; so are
        // the paths' long forms, "." and repeated separators.
        {"D:\\Save\\a.txt", "\\\\?\\D:\\Save", true},
        {"D:\\Save\\sub\\a.txt", "\\\\?\\d:\\save\\", true},
        {"\\\\?\\D:\\Save\\a.txt", "D:\\Save", true},
        {"D:\\Saved\\a.txt", "\\\\?\\D:\\Save", false},
        {"D:\\a.txt", "\\\\?\\D:\\Save", false},
        {"\\\\server\\share\\Save\\f.txt", "\\\\?\\UNC\\server\\share\\Save", true},
        {"D:\\Save\\.\\a.txt", "D:\\\\Save\\", true},
        {"D:\\Other\\..\\Save\\a.txt", "D:\\Save", true},
        {"D:\\Save\\..\\a.txt", "D:\\Save", false},
        // A folder relative to whatever is current holds nothing.
        {"D:\\Save\\a.txt", "Save", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::isInDirectory(c.path, c.directory), c.inside)
            << c.path << " in " << c.directory;
}
