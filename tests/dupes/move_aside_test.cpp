// Moving duplicates aside into the save directory: the mirror of every form of
// a full path, the refusals, no two files meeting in one place, the order of
// moves when a target is another row's file, and the folders the moves need.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "features/dupes/move_aside.h"

using qv::MoveAsidePlan;
using qv::MoveAsideRefusal;

TEST(MoveAside, MirrorOfEveryFormOfAFullPath) {
    const struct {
        const char* path;
        const char* mirror;
    } cases[] = {
        {"C:\\a\\b.txt", "C\\a\\b.txt"},
        {"c:\\a\\b.txt", "C\\a\\b.txt"},  // the drive's folder is named in upper case
        {"C:\\b.txt", "C\\b.txt"},
        {"\\\\server\\share\\x\\y.txt", "UNC\\server\\share\\x\\y.txt"},
        {"\\\\?\\C:\\a\\b.txt", "C\\a\\b.txt"},
        {"\\\\?\\UNC\\server\\share\\y.txt", "UNC\\server\\share\\y.txt"},
        {"\\\\?\\unc\\server\\share\\y.txt", "UNC\\server\\share\\y.txt"},
        {"\\\\.\\C:\\a\\b.txt", "C\\a\\b.txt"},
        {"C:/a//b/./c.txt", "C\\a\\b\\c.txt"},
        {"C:\\a\\..\\b\\c.txt", "C\\b\\c.txt"},
        {"C:\\a\\..\\..\\..\\b.txt", "C\\b.txt"},  // ".." never leaves the drive
        {"\\\\server\\share\\..\\..\\x", "UNC\\server\\share\\x"},
        {"\\\\server\\\\share\\x", "UNC\\server\\share\\x"},
        // The letters of the names keep their case; trailing dots and blanks stay.
        {"C:\\Ab\\CD.Txt", "C\\Ab\\CD.Txt"},
        {"C:\\a\\name. ", "C\\a\\name. "},
        // 乗 (81 5C): its trail byte is no separator, also at the end of a name.
        {"C:\\\x81\x5C\\a", "C\\\x81\x5C\\a"},
        {"C:\\a\\\x81\x5C", "C\\a\\\x81\x5C"},
        {"C:/\x81\x5C/a", "C\\\x81\x5C\\a"},
        // U+1F600 and 한: four-byte characters kept whole.
        {"C:\\\x94\x39\xFC\x36\\\x83\x36\x84\x33.txt", "C\\\x94\x39\xFC\x36\\\x83\x36\x84\x33.txt"},
        {"\\\\\xD6\xD0\\\xCE\xC4\\x", "UNC\\\xD6\xD0\\\xCE\xC4\\x"},  // \\中\文\x
    };
    for (const auto& c : cases) {
        const std::optional<std::string> mirror = qv::mirrorPathOf(c.path);
        ASSERT_TRUE(mirror.has_value()) << c.path;
        EXPECT_EQ(*mirror, c.mirror) << c.path;
    }
}

TEST(MoveAside, PathsThatAreNoFullPathOfAFileHaveNoMirror) {
    const char* const cases[] = {
        "",
        "a\\b.txt",             // relative
        "\\a\\b.txt",           // relative to the current drive
        "C:a.txt",              // relative to the drive's current folder
        "1:\\a",                // no drive letter
        "C:\\",                 // a drive's root
        "C:\\a\\",              // a folder
        "C:\\a\\..",            // the root again
        "\\\\server",           // no share
        "\\\\server\\share",    // the share itself
        "\\\\server\\share\\",  //
        "\\\\server\\..\\x",    // ".." in place of the share
        "\\\\?\\",              //
    };
    for (const char* path : cases) EXPECT_FALSE(qv::mirrorPathOf(path).has_value()) << path;
}

TEST(MoveAside, TargetIsTheSaveDirectoryAndTheMirror) {
    for (const char* save : {"D:\\Save\\", "D:\\Save", "D:/Save/"}) {
        EXPECT_EQ(qv::moveAsideTarget(save, "C:\\a\\b.txt"), "D:\\Save\\C\\a\\b.txt") << save;
        EXPECT_EQ(qv::moveAsideTarget(save, "\\\\srv\\sh\\b.txt"), "D:\\Save\\UNC\\srv\\sh\\b.txt")
            << save;
    }
    EXPECT_EQ(qv::moveAsideTarget("D:\\", "C:\\b.txt"), "D:\\C\\b.txt");
    EXPECT_EQ(qv::moveAsideTarget("D:\\\x81\x5C", "C:\\b"), "D:\\\x81\x5C\\C\\b");  // D:\乗
    EXPECT_FALSE(qv::moveAsideTarget("D:\\Save\\", "b.txt").has_value());
    // No length limit: a path of about 1,000 characters mirrors as it is.
    std::string deep = "C:";
    for (int i = 0; i < 100; ++i) deep += "\\\xD6\xD0\xCE\xC4\x94\x39\xFC\x36z";  // \中文😀z
    EXPECT_EQ(qv::moveAsideTarget("D:\\Save\\", deep + "\\f"),
              "D:\\Save\\C" + deep.substr(2) + "\\f");
}

TEST(MoveAside, CopiesNamedAlikeGoToDifferentPlaces) {
    const std::vector<std::string> paths = {
        "C:\\a\\x.txt",          "C:\\b\\x.txt",           "D:\\a\\x.txt",
        "\\\\srv\\sh\\a\\x.txt", "\\\\srv\\sh2\\a\\x.txt", "C:\\a\\X.TXT.bak",
    };
    const MoveAsidePlan plan = qv::planMoveAside("E:\\Save\\", paths);
    EXPECT_TRUE(plan.refused.empty());
    ASSERT_EQ(plan.moves.size(), paths.size());
    std::vector<std::string> targets;
    for (const auto& move : plan.moves) {
        EXPECT_EQ(move.from, paths[move.row]);
        EXPECT_EQ(move.to, qv::moveAsideTarget("E:\\Save\\", move.from));
        targets.push_back(move.to);
    }
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(std::unique(targets.begin(), targets.end()), targets.end());
}

TEST(MoveAside, RefusalsInRequestOrder) {
    const std::vector<std::string> paths = {
        "C:\\A\\x.txt",
        "c:/a/x.txt",           // the same file, other case and separators
        "C:\\a\\\x81",          // a lead byte without its trail byte
        "x.txt",                //
        "C:\\a\\..\\A\\X.TXT",  // the same file again
        "C:\\a\\y.txt",
    };
    const MoveAsidePlan plan = qv::planMoveAside("E:\\Save\\", paths);
    const std::vector<std::pair<std::size_t, MoveAsideRefusal>> refused = {
        {1, MoveAsideRefusal::kSameTarget},
        {2, MoveAsideRefusal::kUnspellable},
        {3, MoveAsideRefusal::kNotFullPath},
        {4, MoveAsideRefusal::kSameTarget},
    };
    EXPECT_EQ(plan.refused, refused);
    ASSERT_EQ(plan.moves.size(), 2u);
    EXPECT_EQ(qv::moveAsideRefusalText(MoveAsideRefusal::kSameTarget), "与前面一行是同一个文件");
    EXPECT_EQ(qv::moveAsideRefusalText(MoveAsideRefusal::kNotFullPath), "不是完整的文件路径");
}

// A row may already be where another row's file is to go (the save directory
// holds a mirror of an earlier run): it moves first, further in.
TEST(MoveAside, ATargetHeldByAnotherRowsFileWaitsForItToMove) {
    const std::vector<std::string> paths = {"C:\\a", "D:\\S\\C\\a", "D:\\S\\D\\S\\C\\a", "C:\\b"};
    const MoveAsidePlan plan = qv::planMoveAside("D:\\S\\", paths);
    ASSERT_EQ(plan.moves.size(), 4u);
    // Every move's target is free when it moves: no later move's source.
    for (std::size_t i = 0; i < plan.moves.size(); ++i) {
        for (std::size_t j = i + 1; j < plan.moves.size(); ++j)
            EXPECT_NE(plan.moves[i].to, plan.moves[j].from) << i << " before " << j;
    }
    EXPECT_EQ(plan.moves[0].from, "D:\\S\\D\\S\\C\\a");
    EXPECT_EQ(plan.moves[3].from, "C:\\b");  // equal lengths keep the table's order
    EXPECT_EQ(plan.moves[2].from, "C:\\a");
}

TEST(MoveAside, FoldersTheMovesNeedEachOnceOutermostFirst) {
    const MoveAsidePlan plan = qv::planMoveAside(
        "D:\\S", {"C:\\Dir\\a", "c:\\dir\\b", "C:\\Dir\\sub\\c", "\\\\srv\\sh\\d", "C:\\e"});
    const std::vector<std::string> folders = {
        "D:\\S\\C",
        "D:\\S\\C\\Dir",  // the first spelling; c:\dir is the same folder
        "D:\\S\\C\\Dir\\sub", "D:\\S\\UNC", "D:\\S\\UNC\\srv", "D:\\S\\UNC\\srv\\sh",
    };
    EXPECT_EQ(plan.folders, folders);
    // 乗 (81 5C) names a folder; its trail byte splits nothing.
    EXPECT_EQ(qv::foldersForTargets("D:\\S\\", {"D:\\S\\C\\\x81\x5C\\f"}),
              (std::vector<std::string>{"D:\\S\\C", "D:\\S\\C\\\x81\x5C"}));
    EXPECT_TRUE(qv::foldersForTargets("D:\\S\\", {"D:\\S\\f", "E:\\x\\f"}).empty());
}

// Every spelling of a path has one plain form: the long forms without their
// prefix, "/" as "\", no repeated separator, "." or final "\", ".." resolved.
TEST(MoveAside, PlainFormOfEverySpellingOfAPath) {
    const struct {
        const char* path;
        const char* plain;  // nullptr: not a full path
    } cases[] = {
        {"D:\\Save", "D:\\Save"},
        {"D:\\Save\\", "D:\\Save"},
        {"\\\\?\\D:\\Save", "D:\\Save"},
        {"\\\\?\\D:\\Save\\", "D:\\Save"},
        {"\\\\.\\D:\\Save", "D:\\Save"},
        {"D:/Save//sub/./", "D:\\Save\\sub"},
        {"D:\\a\\..\\Save", "D:\\Save"},
        {"D:\\", "D:\\"},
        {"\\\\?\\D:\\", "D:\\"},
        {"D:\\..", "D:\\"},
        {"\\\\?\\UNC\\server\\share\\Save", "\\\\server\\share\\Save"},
        {"\\\\server\\share\\Save\\", "\\\\server\\share\\Save"},
        {"\\\\server\\share", "\\\\server\\share"},
        {"D:\\a\\end. ", "D:\\a\\end. "},  // a name keeps its trailing dot and blank
        {"D:\\\x81\x5C\\", "D:\\\x81\x5C"},  // 乗's trail byte 5C is no separator
        {"Save", nullptr},
        {"D:Save", nullptr},
        {"\\Save", nullptr},
        {"\\\\server", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> plain = qv::plainPathOf(c.path);
        if (c.plain == nullptr) {
            EXPECT_FALSE(plain.has_value()) << c.path;
        } else {
            ASSERT_TRUE(plain.has_value()) << c.path;
            EXPECT_EQ(*plain, c.plain) << c.path;
        }
    }
}
