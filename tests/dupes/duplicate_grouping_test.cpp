// The duplicate grouping and the actions on the duplicates table, over the
// table model: size texts, repeated digests, the order of groups and rows,
// which rows may be grouped, keep one of each, keep the selected.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "features/dupes/duplicate_grouping.h"
#include "features/dupes/filter_model.h"

using qv::DuplicateRow;
using qv::DuplicateTable;
using qv::ListedRow;
using qv::ListedTable;
using qv::TextList;

namespace {

constexpr std::uint32_t kGroupingRun = 7;

// 32-character digest texts, one per letter.
std::string digest(char letter) { return std::string(32, letter); }

// A listed row digested in run kGroupingRun.
ListedRow digested(const std::string& path, char letter) {
    return {path, qv::kStatusDigested, digest(letter), kGroupingRun};
}

// Listed rows p1, p2, ... with the given digest letters, all digested in kGroupingRun.
ListedTable listedLetters(const std::string& letters) {
    ListedTable t;
    for (std::size_t i = 0; i < letters.size(); ++i)
        t.push_back(digested("D:\\p" + std::to_string(i + 1), letters[i]));
    return t;
}

TextList groupedPaths(const DuplicateTable& t) {
    TextList out;
    for (const DuplicateRow& r : t) out.push_back(r.path);
    return out;
}

qv::FileSizeOf sizesFrom(std::map<std::string, std::uint64_t> sizes) {
    return [sizes](const std::string& path) {
        auto it = sizes.find(path);
        return it == sizes.end() ? std::uint64_t{0} : it->second;
    };
}

DuplicateTable duplicatesOf(const std::vector<std::pair<std::string, char>>& rows,
                            const std::string& size = "1.5KB") {
    DuplicateTable t;
    for (const auto& r : rows) t.push_back({r.first, size, digest(r.second)});
    return t;
}

DuplicateTable joined(DuplicateTable a, const DuplicateTable& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(SizeText, UnitsRoundingAndLimits) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0Byte"},
        {1, "1Byte"},
        {1023, "1023Byte"},
        {1024, "1KB"},
        {1100, "1.1KB"},
        {1280, "1.3KB"},  // 1.25: halves round up
        {1536, "1.5KB"},
        {1792, "1.8KB"},  // 1.75
        {20480, "20KB"},
        {1048575, "1024KB"},
        {1048576, "1MB"},
        {1310720, "1.3MB"},  // 1.25
        {5242880, "5MB"},
        {5242881, "5MB"},
        {1073741716, "1024MB"},
        {1073741717, "1GB"},  // the GB test holds from 1e-7 below 1024 MB
        {1073741824, "1GB"},
        {5368709120, "5GB"},
        {1099511517824, "1024GB"},
        {1099511517825, "1TB"},
        {1125899794252633, "1024TB"},
        {1125899794252634, ""},  // beyond the last unit
        {UINT64_MAX, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::sizeText(c.first), c.second) << c.first;
}

TEST(RepeatedDigests, KeepsRepeatedTextsOnceInFirstOccurrenceOrder) {
    const std::vector<std::pair<TextList, TextList>> cases = {
        {{"X", "Y", "X", "Z", "Y", "X"}, {"X", "Y"}},
        {{"Y", "X", "X", "Y"}, {"Y", "X"}},
        {{"A", "B", "C"}, {}},
        {{}, {}},
        {{"", "", "A"}, {""}},      // empty texts are equal to each other
        {{"a", "A", "a "}, {}},     // byte for byte, case-sensitive
        {{"Q", "Q", "Q", "Q"}, {"Q"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TextList list = cases[i].first;
        EXPECT_EQ(qv::repeatedDigests(list), cases[i].second.size()) << "case " << i;
        EXPECT_EQ(list, cases[i].second) << "case " << i;
    }
}

TEST(GroupDuplicates, GroupsInFirstOccurrenceOrderRowsInTableOrder) {
    // X, Y, X, Z, Y, X: rows 1, 3, 6 (X), then 2, 5 (Y); Z is alone.
    const DuplicateTable t = qv::groupDuplicates(listedLetters("XYXZYX"), kGroupingRun, nullptr);
    EXPECT_EQ(groupedPaths(t), (TextList{"D:\\p1", "D:\\p3", "D:\\p6", "D:\\p2", "D:\\p5"}));
    const std::string expectedDigests[] = {digest('X'), digest('X'), digest('X'), digest('Y'),
                                           digest('Y')};
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].digest, expectedDigests[i]) << i;

    EXPECT_TRUE(qv::groupDuplicates(listedLetters("ABCD"), kGroupingRun, nullptr).empty());
    EXPECT_TRUE(qv::groupDuplicates(ListedTable(), kGroupingRun, nullptr).empty());
}

// Rows found equal byte for byte carry a mark instead of a digest: a mark
// groups like a digest, in the order of its first occurrence, and never joins
// a group of digests.
TEST(GroupDuplicates, MarksGroupLikeDigests) {
    ListedTable listed = listedLetters("XYX");
    for (const char* mark : {"=3", "=3", "=5", "=3"}) {
        ListedRow row{"D:\\m" + std::to_string(listed.size() + 1), qv::kStatusDigested, "", kGroupingRun};
        row.mark = mark;
        listed.push_back(row);
    }
    listed[1].mark = "=3";  // a digest wins over a mark
    const DuplicateTable t = qv::groupDuplicates(listed, kGroupingRun, nullptr);
    EXPECT_EQ(groupedPaths(t), (TextList{"D:\\p1", "D:\\p3", "D:\\m4", "D:\\m5", "D:\\m7"}));
    const std::string keys[] = {digest('X'), digest('X'), "=3", "=3", "=3"};
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].digest, keys[i]) << i;
}

TEST(GroupDuplicates, SizeTextsComeFromTheSizeOfEachPath) {
    const DuplicateTable t = qv::groupDuplicates(
        listedLetters("AABCB"), kGroupingRun, sizesFrom({{"D:\\p1", 1536}, {"D:\\p3", 5368709120}}));
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].sizeText, "1.5KB");
    EXPECT_EQ(t[1].sizeText, "0Byte");  // no such file any more: size 0
    EXPECT_EQ(t[2].sizeText, "5GB");
    EXPECT_EQ(t[3].sizeText, "0Byte");
}

// Only digests taken in the run count: rows whose file could not be read and
// rows still holding a digest of an earlier run are never grouped.
TEST(GroupDuplicates, OnlyRowsDigestedInThisRunTakePart) {
    struct Case {
        const char* what;
        ListedTable rows;
        TextList grouped;
    };
    const Case cases[] = {
        {"two unreadable files are not duplicates of each other",
         {{"D:\\a", qv::kStatusFailed, "", kGroupingRun}, {"D:\\b", qv::kStatusFailed, "", kGroupingRun}},
         {}},
        {"rows never digested (empty cells) are not grouped",
         {{"D:\\a", "", "", 0}, {"D:\\b", "", "", 0}},
         {}},
        {"a digest left from an earlier run does not count",
         {{"D:\\old", qv::kStatusDigested, digest('X'), kGroupingRun - 1}, digested("D:\\new", 'X')},
         {}},
        {"a failure in this run over an old success does not count",
         {{"D:\\a", qv::kStatusFailed, digest('X'), kGroupingRun}, digested("D:\\b", 'X')},
         {}},
        {"the fresh rows around a failed one still group",
         {digested("D:\\a", 'X'), {"D:\\b", qv::kStatusFailed, "", kGroupingRun}, digested("D:\\c", 'X')},
         {"D:\\a", "D:\\c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groupedPaths(qv::groupDuplicates(c.rows, kGroupingRun, nullptr)), c.grouped) << c.what;
    }
}

TEST(GroupDuplicates, OnePathListedTwiceIsOneFile) {
    struct Case {
        const char* what;
        ListedTable rows;
        TextList grouped;
    };
    const Case cases[] = {
        {"the same path twice", {digested("D:\\a.txt", 'X'), digested("D:\\a.txt", 'X')}, {}},
        {"letters differ in case, slashes in direction",
         {digested("D:\\Dir\\A.TXT", 'X'), digested("d:/dir/a.txt", 'X')},
         {}},
        {"one file twice and a real copy",
         {digested("D:\\a", 'X'), digested("D:\\A", 'X'), digested("D:\\b", 'X')},
         {"D:\\a", "D:\\b"}},
        // 0x81 0x41 and 0x81 0x61 are two different double-byte characters.
        {"trail bytes are not letters",
         {digested("D:\\\x81" "A.txt", 'X'), digested("D:\\\x81" "a.txt", 'X')},
         {"D:\\\x81" "A.txt", "D:\\\x81" "a.txt"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groupedPaths(qv::groupDuplicates(c.rows, kGroupingRun, nullptr)), c.grouped) << c.what;
    }
}

// A file on disk is its volume and its index. Equal indexes on two volumes
// are two files (two drives filled in the same order give their first files
// the same small indexes), and such a file hides no copy on the other volume;
// two names of one file on one volume are one file; files of unknown identity
// are files of their own.
TEST(GroupDuplicates, AFileIsItsVolumeAndItsIndex) {
    const auto onDisk = [](const std::string& path, char letter, qv::FileIdentity id) {
        ListedRow row = digested(path, letter);
        row.stamp.id = id;
        return row;
    };
    const qv::FileIdentity unknown;
    struct Case {
        const char* what;
        ListedTable rows;
        TextList grouped;
    };
    const Case cases[] = {
        {"a copy on another volume under the same index",
         {onDisk("D:\\a", 'X', {true, 1, 5}), onDisk("E:\\a", 'X', {true, 2, 5})},
         {"D:\\a", "E:\\a"}},
        {"another file of the same index hides no copy",
         {onDisk("E:\\other", 'Y', {true, 2, 5}), onDisk("D:\\a", 'X', {true, 1, 5}),
          onDisk("E:\\copy", 'X', {true, 2, 9})},
         {"D:\\a", "E:\\copy"}},
        {"a drive and its backup filled in the same order",
         {onDisk("D:\\1", 'A', {true, 1, 30}), onDisk("D:\\2", 'B', {true, 1, 31}),
          onDisk("E:\\1", 'A', {true, 2, 30}), onDisk("E:\\2", 'B', {true, 2, 31})},
         {"D:\\1", "E:\\1", "D:\\2", "E:\\2"}},
        {"two names of one file on one volume",
         {onDisk("D:\\a", 'X', {true, 1, 5}), onDisk("D:\\hard link", 'X', {true, 1, 5})},
         {}},
        {"unknown identities",
         {onDisk("D:\\a", 'X', unknown), onDisk("D:\\b", 'X', unknown)},
         {"D:\\a", "D:\\b"}},
        // A case-sensitive folder: one key, two files.
        {"names that differ in case only, two files",
         {onDisk("D:\\Readme.txt", 'X', {true, 1, 5}),
          onDisk("D:\\README.txt", 'X', {true, 1, 6})},
         {"D:\\Readme.txt", "D:\\README.txt"}},
        {"three spellings, two files, the first listed twice",
         {onDisk("D:\\Readme.txt", 'X', {true, 1, 5}),
          onDisk("D:\\README.txt", 'X', {true, 1, 6}),
          onDisk("d:/readme.TXT", 'X', {true, 1, 5})},
         {"D:\\Readme.txt", "D:\\README.txt"}},
        {"one spelling twice, one identity unknown",
         {onDisk("D:\\Readme.txt", 'X', {true, 1, 5}), onDisk("D:\\README.txt", 'X', unknown)},
         {}},
        {"one spelling twice, the same file",
         {onDisk("D:\\Readme.txt", 'X', {true, 1, 5}),
          onDisk("D:\\README.TXT", 'X', {true, 1, 5})},
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groupedPaths(qv::groupDuplicates(c.rows, kGroupingRun, nullptr)), c.grouped) << c.what;
    }
}

// Without a size function the size texts are the sizes the files had when
// they were opened and digested: a link's own directory entry plays no part.
TEST(GroupDuplicates, SizeTextsAreTheSizesOfTheFilesAsDigested) {
    ListedTable rows = listedLetters("AAB");
    rows.push_back(digested("D:\\link", 'B'));
    const std::uint64_t sizes[] = {1536, 1536, 5368709120, 5368709120};
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].stamp.size = sizes[i];
    const DuplicateTable t = qv::groupDuplicates(rows, kGroupingRun, nullptr);
    ASSERT_EQ(groupedPaths(t), (TextList{"D:\\p1", "D:\\p2", "D:\\p3", "D:\\link"}));
    EXPECT_EQ(t[0].sizeText, "1.5KB");
    EXPECT_EQ(t[3].sizeText, "5GB");
}

TEST(GroupDuplicates, LargeTableStaysInOrder) {
    // 100,000 rows, every 1,000th digest repeated at the far end of the table.
    ListedTable rows;
    for (int i = 0; i < 100000; ++i) {
        const std::string d = "d" + std::to_string(i < 99900 ? i : (i - 99900) * 1000);
        rows.push_back({"D:\\f" + std::to_string(i), qv::kStatusDigested, d, kGroupingRun});
    }
    const DuplicateTable t = qv::groupDuplicates(rows, kGroupingRun, nullptr);
    ASSERT_EQ(t.size(), 200u);
    for (int g = 0; g < 100; ++g) {
        EXPECT_EQ(t[2 * g].path, "D:\\f" + std::to_string(g * 1000));
        EXPECT_EQ(t[2 * g + 1].path, "D:\\f" + std::to_string(99900 + g));
    }
}

TEST(KeepOnePerGroup, TheLastRowOfEachGroupOfEqualDigestsLeaves) {
    struct Case {
        const char* what;
        DuplicateTable table;
        TextList left;
    };
    const Case cases[] = {
        {"two groups of different sizes",
         joined(duplicatesOf({{"A1", 'A'}, {"A2", 'A'}, {"A3", 'A'}}, "1.5KB"),
                duplicatesOf({{"B1", 'B'}, {"B2", 'B'}}, "20KB")),
         {"A1", "A2", "B1"}},
        {"two neighbouring groups of the same size",
         duplicatesOf({{"A1", 'A'}, {"A2", 'A'}, {"A3", 'A'}, {"B1", 'B'}, {"B2", 'B'}}),
         {"A1", "A2", "B1"}},
        {"groups of two of the same size", duplicatesOf({{"A1", 'A'}, {"A2", 'A'},
                                                         {"B1", 'B'}, {"B2", 'B'},
                                                         {"C1", 'C'}, {"C2", 'C'}}),
         {"A1", "B1", "C1"}},
        {"a single row", duplicatesOf({{"A1", 'A'}}), {}},
        {"an empty table", {}, {}},
        {"rows of a group apart", duplicatesOf({{"A1", 'A'}, {"B1", 'B'}, {"A2", 'A'}}),
         {"A1"}},
    };
    for (const Case& c : cases) {
        DuplicateTable t = c.table;
        const std::size_t before = t.size();
        const std::size_t removed = qv::keepOnePerGroup(t);
        EXPECT_EQ(groupedPaths(t), c.left) << c.what;
        EXPECT_EQ(removed, before - t.size()) << c.what;
    }
}

TEST(KeepSelected, TakesOutOnlyAnExistingRow) {
    const DuplicateTable table = duplicatesOf({{"A1", 'A'}, {"A2", 'A'}, {"A3", 'A'}});
    const std::vector<std::pair<int, TextList>> cases = {
        {-1, {"A1", "A2", "A3"}},  // nothing selected
        {3, {"A1", "A2", "A3"}},
        {-7, {"A1", "A2", "A3"}},
        {0, {"A2", "A3"}},
        {2, {"A1", "A2"}},
    };
    for (const auto& c : cases) {
        DuplicateTable t = table;
        const bool removed = qv::keepSelected(t, c.first);
        EXPECT_EQ(removed, t.size() != table.size()) << c.first;
        EXPECT_EQ(groupedPaths(t), c.second) << c.first;
    }
}

TEST(GroupsLosingEveryCopy, CountsGroupsWithNoFileLeftOut) {
    const ListedTable listed = listedLetters("AABBBC");
    DuplicateTable t = qv::groupDuplicates(listed, kGroupingRun, nullptr);
    EXPECT_EQ(qv::groupsLosingEveryCopy(listed, kGroupingRun, t), 2u);
    DuplicateTable one = t;
    qv::keepSelected(one, 0);  // a file of group A spared
    EXPECT_EQ(qv::groupsLosingEveryCopy(listed, kGroupingRun, one), 1u);
    qv::keepOnePerGroup(t);
    EXPECT_EQ(qv::groupsLosingEveryCopy(listed, kGroupingRun, t), 0u);
    EXPECT_EQ(qv::groupsLosingEveryCopy(listed, kGroupingRun, DuplicateTable()), 0u);
}

// Two files whose names differ in case only are two copies: the group loses
// every copy only while both rows are in the table.
TEST(GroupsLosingEveryCopy, NamesThatDifferInCaseOnlyAreTwoFiles) {
    ListedTable listed = {digested("D:\\Readme.txt", 'X'), digested("D:\\README.txt", 'X')};
    listed[0].stamp.id = {true, 1, 5};
    listed[1].stamp.id = {true, 1, 6};
    DuplicateTable t = qv::groupDuplicates(listed, kGroupingRun, nullptr);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(qv::groupsLosingEveryCopy(listed, kGroupingRun, t), 1u);
    qv::keepSelected(t, 1);
    EXPECT_EQ(qv::groupsLosingEveryCopy(listed, kGroupingRun, t), 0u);
}
