// The filter window under Wine: opened from the main window's path-list menu
// on real temporary folders, the hashing run started with its button and its
// two end messages answered as a user would, the tables read back as a user
// sees them (cells and column titles), the keep actions and the deletion to
// the recycle bin checked on disk.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "winfile/recycle_win.h"
#include "features/dupes/deletion_plan.h"
#include "features/dupes/file_digest_win.h"
#include "features/dupes/filter_model.h"
#include "features/dupes/filter_window_win.h"
#include "features/dupes/hashing_run_win.h"
#include "winfile/worker_pool_win.h"
#include "winfile/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/tempdir_win.h"
#include "support/trash_win.h"
#include "support/wide_files_win.h"
#include "dupes/filter_window_fixture_win.h"

using namespace qvtest;
using qv::FilterWindow;
using F = qv::FilterWindow;

namespace {
// Files of the run tests, in list order: two groups of equal size next to each
// other (a, c), a group of another size (b), a pair of empty files, a single
// file, and a file that vanishes before the run.
struct ListedFile {
    const char* name;
    const char* content;
};
const ListedFile kListed[] = {
    {"a1.txt", "abc"}, {"c1.txt", "xyz"}, {"gone.txt", "gone"}, {"a2.txt", "abc"},
    {"c2.txt", "xyz"}, {"b1.txt", "bbbb"}, {"e1.txt", ""},      {"single.txt", "one"},
    {"e2.txt", ""},    {"b2.txt", "bbbb"},
};

}  // namespace

TEST_F(FilterWindowTest, OpensFromTheMenuWithDirectoriesLeftOutAndShowsTheMainWindowOnClose) {
    TempDir dir;
    writeFile(dir / "one.txt", "1");
    makeDirs(dir / "sub");
    writeFile(dir / "sub\\inner.txt", "2");
    writeFile(dir / "two.txt", "3");
    const TextList entries = {dir / "one.txt", dir / "sub", dir / "two.txt", dir / "nothing.txt"};
    ASSERT_NE(openOn(entries), nullptr);

    EXPECT_FALSE(IsWindowVisible(window_.hwnd()));
    EXPECT_TRUE(IsWindowVisible(filter_->hwnd()));
    EXPECT_EQ(qv::windowText(filter_->hwnd()), "Quorvane   [Repeat filter]");
    // A path that names nothing stays; the directory goes.
    EXPECT_EQ(column(F::kId超级列表框1, 0),
              (TextList{dir / "one.txt", dir / "two.txt", dir / "nothing.txt"}));
    EXPECT_EQ(column(F::kId超级列表框1, 1), (TextList{"", "", ""}));
    EXPECT_EQ(title(F::kId超级列表框1), "路径[3" + kListedTail);
    EXPECT_EQ(rows(F::kId超级列表框2), 0);
    EXPECT_EQ(title(F::kId超级列表框2), "路径[0" + kDupesTail);

    struct Start {
        int id;
        const char* caption;
        bool enabled;
    };
    const Start starts[] = {
        {F::kId按钮1, "开始判定↑（过滤以上列表文件）", true},
        {F::kId按钮3, "一键保留↓（每样文件保留其一）", false},
        {F::kId按钮4, "保留选中↓（将选中进行剔除）", false},
        {F::kId按钮2, "进行清空↓（删除列表文件）", false},
    };
    for (const Start& s : starts) {
        EXPECT_EQ(qv::windowText(fc(s.id)), s.caption);
        EXPECT_EQ(enabled(s.id), s.enabled) << s.caption;
    }

    const TextList mainList = window_.pathList();
    SendMessageA(filter_->hwnd(), WM_CLOSE, 0, 0);
    qv::pumpMessages();
    EXPECT_EQ(FilterWindow::current(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window_.hwnd()));
    EXPECT_EQ(window_.pathList(), mainList);
}

TEST_F(FilterWindowTest, RunDigestsEveryFileGoesOnPastAVanishedOneAndGroupsByDigest) {
    TempDir dir;
    TextList entries;
    for (const ListedFile& f : kListed) {
        writeFile(dir / f.name, f.content);
        entries.push_back(dir / f.name);
    }
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(DeleteFileA((dir / "gone.txt").c_str()));
    // Another process's writer holds one file open: it cannot be digested.
    HANDLE writer = CreateFileA((dir / "single.txt").c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);

    std::vector<SeenDialog> seen;
    const bool ended = runToEnd(&seen);
    CloseHandle(writer);
    ASSERT_TRUE(ended);
    EXPECT_EQ(seen[0].text, qv::kHashRunEndMessage);
    EXPECT_EQ(seen[1].text, qv::kGroupingEndMessage);

    // Every row has its status; the vanished and the held file fail, without a digest.
    for (int r = 0; r < rows(F::kId超级列表框1); ++r) {
        const std::string name = kListed[r].name;
        const bool gone = name == "gone.txt" || name == "single.txt";
        EXPECT_EQ(cell(F::kId超级列表框1, r, 1), gone ? qv::kStatusFailed : qv::kStatusDigested)
            << kListed[r].name;
        EXPECT_EQ(cell(F::kId超级列表框1, r, 2).size(), gone ? 0u : 32u) << kListed[r].name;
    }
    EXPECT_EQ(cell(F::kId超级列表框1, 0, 2), kAbcDigest);
    EXPECT_EQ(cell(F::kId超级列表框1, 6, 2), kEmptyDigest);
    EXPECT_EQ(qv::windowText(filter_->hwnd()), "Quorvane   [Repeat filter 10/10]");

    // Groups in order of first occurrence, rows in list order.
    EXPECT_EQ(column(F::kId超级列表框2, 0),
              (TextList{dir / "a1.txt", dir / "a2.txt", dir / "c1.txt", dir / "c2.txt",
                        dir / "b1.txt", dir / "b2.txt", dir / "e1.txt", dir / "e2.txt"}));
    EXPECT_EQ(column(F::kId超级列表框2, 1),
              (TextList{"3Byte", "3Byte", "3Byte", "3Byte", "4Byte", "4Byte", "0Byte", "0Byte"}));
    EXPECT_EQ(title(F::kId超级列表框2), "路径[8" + kDupesTail);
    EXPECT_TRUE(enabled(F::kId按钮3));
    EXPECT_TRUE(enabled(F::kId按钮4));
    EXPECT_TRUE(enabled(F::kId按钮2));
    EXPECT_EQ(title(F::kId超级列表框1), "路径[10" + kListedTail);

    // A second run on the same worker: a changed file leaves its group, the
    // file no longer held open is digested.
    writeFile(dir / "a2.txt", "abd");
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(column(F::kId超级列表框2, 0),
              (TextList{dir / "c1.txt", dir / "c2.txt", dir / "b1.txt", dir / "b2.txt",
                        dir / "e1.txt", dir / "e2.txt"}));
    EXPECT_EQ(title(F::kId超级列表框2), "路径[6" + kDupesTail);
    EXPECT_EQ(cell(F::kId超级列表框1, 7, 1), qv::kStatusDigested);
}

// Both tables show names in any script as they are, and the rows hold each
// name byte for byte: the paths listed, digested and grouped are the files.
TEST_F(FilterWindowTest, TablesShowNamesInAnyScript) {
    TempDir dir;
    qvtest::WideCleanup cleanup(dir.path());
    struct Named {
        std::wstring name;
        const char* content;
    } files[] = {
        {L"\uD55C\uAD6D\uC5B4.txt", "abc"},              // 한국어.txt
        {L"smile\U0001F600.txt", "abc"},                  // smile😀.txt
        {L"\U00020BB7\u91CE\u5BB6.txt", "abcd"},          // 𠮷野家.txt
        {L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt", "abcd"},  // Ωμέγα.txt
        {L"\u4E2D\u6587.txt", "other"},                   // 中文.txt
    };
    TextList entries;
    for (const Named& f : files) {
        const std::wstring path = qvtest::widePath(dir.path(), f.name);
        ASSERT_TRUE(qvtest::writeWideFile(path, f.content));
        std::string text;
        ASSERT_TRUE(qv::textOf(path, text));
        entries.push_back(text);
    }
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_EQ(rows(F::kId超级列表框1), 5);
    for (int r = 0; r < 5; ++r) EXPECT_EQ(wideCell(F::kId超级列表框1, r, 0), entries[r]);

    ASSERT_TRUE(runToEnd());
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(wideCell(F::kId超级列表框1, r, 1), qv::kStatusDigested) << r;
    }
    ASSERT_EQ(rows(F::kId超级列表框2), 4);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(wideCell(F::kId超级列表框2, r, 0), entries[r]);
}

TEST_F(FilterWindowTest, KeepOneOfEachThenDeleteRecyclesOnlyWhatIsLeftInTheTable) {
    TempDir dir;
    TextList entries;
    for (const ListedFile& f : kListed) {
        writeFile(dir / f.name, f.content);
        entries.push_back(dir / f.name);
    }
    ASSERT_TRUE(DeleteFileA((dir / "gone.txt").c_str()));
    const auto before = contentsBelow({dir.path()});
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(runToEnd());

    // Neighbouring groups of one size each keep a copy.
    clickFilter(F::kId按钮3);
    const TextList doomed = {dir / "a1.txt", dir / "c1.txt", dir / "b1.txt", dir / "e1.txt"};
    EXPECT_EQ(column(F::kId超级列表框2, 0), doomed);
    EXPECT_EQ(title(F::kId超级列表框2), "路径[4" + kDupesTail);
    EXPECT_FALSE(enabled(F::kId按钮3));

    // Answered No: nothing changes.
    {
        DialogAnswerer answerer(Answer::button(IDNO), "Quorvane");
        clickFilter(F::kId按钮2);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen().text, F::kDeleteQuestion);
        EXPECT_TRUE(answerer.seen().buttons.size() >= 2u);
    }
    EXPECT_EQ(column(F::kId超级列表框2, 0), doomed);
    EXPECT_EQ(title(F::kId超级列表框2), "路径[4" + kDupesTail);
    for (const std::string& path : doomed) EXPECT_TRUE(qv::pathExists(path)) << path;

    // Answered Yes: the listed files go to the recycle bin, their kept copies stay.
    {
        DialogAnswerer answerer(Answer::button(IDYES), "Quorvane");
        clickFilter(F::kId按钮2);
        ASSERT_TRUE(answerer.finish());
    }
    EXPECT_EQ(rows(F::kId超级列表框2), 0);
    EXPECT_EQ(title(F::kId超级列表框2), "路径[0" + kDupesTail);
    EXPECT_TRUE(enabled(F::kId按钮2));
    for (const char* name : {"a1.txt", "c1.txt", "b1.txt", "e1.txt"}) {
        EXPECT_FALSE(qv::pathExists(dir / name)) << name;
        EXPECT_TRUE(GetFileAttributesA((trash_ + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES)
            << name;
    }
    for (const char* name : {"a2.txt", "c2.txt", "b2.txt", "e2.txt", "single.txt"}) {
        EXPECT_TRUE(qv::pathExists(dir / name)) << name;
    }
    // Every content is still in the folder itself.
    const auto after = contentsBelow({dir.path()});
    for (const auto& [content, n] : before) EXPECT_GE(after.count(content), 1u) << content;
    // The listed-files table is not changed by the actions.
    EXPECT_EQ(rows(F::kId超级列表框1), 10);
}

TEST_F(FilterWindowTest, KeepSelectedTakesOnlyTheSelectedRowOut) {
    TempDir dir;
    TextList entries;
    for (const char* name : {"x1.txt", "x2.txt", "x3.txt"}) {
        writeFile(dir / name, "same");
        entries.push_back(dir / name);
    }
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(rows(F::kId超级列表框2), 3);

    struct Case {
        int select;  // -1: no selection
        TextList left;
    };
    const Case cases[] = {
        {-1, {dir / "x1.txt", dir / "x2.txt", dir / "x3.txt"}},
        {1, {dir / "x1.txt", dir / "x3.txt"}},
        {-1, {dir / "x1.txt", dir / "x3.txt"}},
        {0, {dir / "x3.txt"}},
    };
    for (const Case& c : cases) {
        if (c.select >= 0) selectDuplicate(c.select);
        clickFilter(F::kId按钮4);
        EXPECT_EQ(column(F::kId超级列表框2, 0), c.left) << "selected " << c.select;
        EXPECT_EQ(title(F::kId超级列表框2), "路径[" + std::to_string(c.left.size()) + kDupesTail);
    }
    for (const std::string& path : entries) EXPECT_TRUE(qv::pathExists(path)) << path;
}

// Equal digests do not prove equal content, a kept copy may be gone or
// changed, a file may change after it was hashed: the deletion recycles only
// files that a kept copy, another file with the same bytes, stands for, and
// says what it spared. Files beyond the first block that share a digest are
// compared byte for byte by the hashing run itself and never grouped.
TEST_F(FilterWindowTest, OnlyTrueSeparateCopiesReachTheRecycleBin) {
    ASSERT_NE(kCollisionA, kCollisionB);
    TempDir dir;
    const std::string tail = noise(100000, 1);  // a common tail keeps the collision
    struct File {
        const char* name;
        std::string content;
    };
    const File files[] = {
        {"col1.bin", kCollisionA},        {"col2.bin", kCollisionB},
        {"big1.bin", kCollisionA + tail}, {"big2.bin", kCollisionB + tail},
        {"t1.txt", "a true copy"},        {"t2.txt", "a true copy"},
        {"ch1.txt", "changed later"},     {"ch2.txt", "changed later"},
        {"tc1.txt", "touched later"},     {"tc2.txt", "touched later"},
        {"gone1.txt", "kept one goes"},   {"gone2.txt", "kept one goes"},
    };
    TextList entries;
    for (const File& f : files) {
        ASSERT_TRUE(writeFile(dir / f.name, f.content));
        entries.push_back(dir / f.name);
    }
    ASSERT_NE(openOn(entries), nullptr);
    // The plain run digests the large pair whole: equal digests, grouped.
    FilterWindow::setHashingOptions({false, 1});
    ASSERT_TRUE(runToEnd());
    FilterWindow::setHashingOptions({});
    EXPECT_EQ(column(F::kId超级列表框2, 0), entries);
    EXPECT_EQ(cell(F::kId超级列表框1, 2, 2), cell(F::kId超级列表框1, 3, 2));
    // The run with its shortcuts reads the large pair side by side instead:
    // another file each, no duplicate.
    ASSERT_TRUE(runToEnd());
    TextList grouped = entries;
    grouped.erase(grouped.begin() + 2, grouped.begin() + 4);
    EXPECT_EQ(column(F::kId超级列表框2, 0), grouped);
    EXPECT_EQ(column(F::kId超级列表框1, 1), TextList(entries.size(), qv::kStatusDigested));
    // The small collisions share a digest, so they are grouped like true copies.
    EXPECT_EQ(cell(F::kId超级列表框1, 0, 2), "79054025255fb1a26e4bc422aef54eb4");
    EXPECT_EQ(cell(F::kId超级列表框1, 1, 2), "79054025255fb1a26e4bc422aef54eb4");

    clickFilter(F::kId按钮3);  // the second file of each pair stays
    const TextList doomed = {dir / "col1.bin", dir / "t1.txt", dir / "ch1.txt", dir / "tc1.txt",
                             dir / "gone1.txt"};
    ASSERT_EQ(column(F::kId超级列表框2, 0), doomed);

    // After the hashing: same size, other bytes, the old time put back; the
    // same bytes with a new time; the kept copy deleted by hand.
    const std::uint64_t changedTime = lastWriteOf(dir / "ch1.txt");
    ASSERT_TRUE(writeFile(dir / "ch1.txt", "CHANGED later"));
    ASSERT_TRUE(setLastWrite(dir / "ch1.txt", changedTime));
    ASSERT_TRUE(setLastWrite(dir / "tc1.txt", lastWriteOf(dir / "tc1.txt") + 10000000));
    ASSERT_TRUE(DeleteFileA((dir / "gone2.txt").c_str()));

    std::string report;
    const std::string question = deleteListed(IDYES, &report);
    EXPECT_EQ(question, F::kDeleteQuestion);  // every group keeps a copy: no warning

    // Only the true copy went; every spared file stays in the table.
    EXPECT_TRUE(inTrash("t1.txt"));
    EXPECT_FALSE(qv::pathExists(dir / "t1.txt"));
    const TextList spared = {dir / "col1.bin", dir / "ch1.txt", dir / "tc1.txt", dir / "gone1.txt"};
    EXPECT_EQ(column(F::kId超级列表框2, 0), spared);
    EXPECT_EQ(title(F::kId超级列表框2), "路径[4" + kDupesTail);
    for (const std::string& path : spared) EXPECT_TRUE(qv::pathExists(path)) << path;
    EXPECT_EQ(readFile(dir / "col1.bin"), kCollisionA);
    EXPECT_EQ(readFile(dir / "col2.bin"), kCollisionB);
    EXPECT_TRUE(readFile(dir / "big1.bin") == kCollisionA + tail);
    for (const char* name : {"col1.bin", "big1.bin", "ch1.txt", "tc1.txt", "gone1.txt"})
        EXPECT_FALSE(inTrash(name)) << name;

    // One message: how many, and why, file by file.
    const std::string expected =
        qv::sparedHeadline(4) + "\r\n" + dir / "col1.bin" + "（" + qv::kSpareNoKeptCopy + "）\r\n" +
        dir / "ch1.txt" + "（" + qv::kSpareNoKeptCopy + "）\r\n" + dir / "tc1.txt" + "（" +
        qv::kSpareChanged + "）\r\n" + dir / "gone1.txt" + "（" + qv::kSpareNoKeptCopy + "）";
    EXPECT_EQ(report, expected);
}

// One file reached by several paths (a link to its folder, a hard link, its
// short name, the "\\?\" form, other letter case, full-width letters in
// another case) is one file: never grouped with itself, so the deletion
// cannot send it to the bin through one of its names. A true copy of it is
// grouped once with it and may go.
TEST_F(FilterWindowTest, PathsToOneFileAreOneRowOfTheGrouping) {
    TempDir dir;
    const std::string content = noise(70000, 2);  // beyond the first block
    ASSERT_TRUE(writeFile(dir / "real\\only.bin", content));
    ASSERT_TRUE(writeFile(dir / "solo.bin", noise(70000, 3)));
    // The full-width letters Ａ (A3 C1) and ａ (A3 E1) of code page 936.
    ASSERT_TRUE(writeFile(dir / "\xA3\xC1" "b.txt", "full width"));
    ASSERT_TRUE(runUnix(L"/bin/ln", L"-s real " + unixPath(dir / "link")));
    // Wine does not wait for a native program: wait for the link itself.
    for (int i = 0; i < 500 && GetFileAttributesA((dir / "link\\only.bin").c_str()) ==
                                   INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(10);
    ASSERT_NE(GetFileAttributesA((dir / "link\\only.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(CreateHardLinkA((dir / "hard.bin").c_str(), (dir / "real\\only.bin").c_str(),
                                nullptr));
    char shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA((dir / "real\\only.bin").c_str(), shortName, MAX_PATH), 0u);

    // The listing of the whole tree goes through the link as a folder.
    window_.setTargetPath(dir.path());
    click(qv::kId遍历全目录按钮);
    TextList listed = window_.pathList();
    ASSERT_NE(std::find(listed.begin(), listed.end(), dir / "link\\only.bin"), listed.end());
    TextList entries = listed;
    std::string upper = dir / "REAL\\ONLY.BIN";
    for (const std::string& extra : {std::string(shortName), "\\\\?\\" + dir / "real\\only.bin",
                                     upper, dir / "\xA3\xE1" "b.txt"})
        entries.push_back(extra);
    ASSERT_TRUE(writeFile(dir / "copy\\only copy.bin", content));
    entries.push_back(dir / "copy\\only copy.bin");
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(runToEnd());

    // One group: the file at its first listed path, and its true copy.
    const TextList table = column(F::kId超级列表框2, 0);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1], dir / "copy\\only copy.bin");
    const TextList aliases = {dir / "link\\only.bin", dir / "real\\only.bin", dir / "hard.bin",
                              shortName, "\\\\?\\" + dir / "real\\only.bin", upper};
    EXPECT_NE(std::find(aliases.begin(), aliases.end(), table[0]), aliases.end()) << table[0];
    for (const std::string& status : column(F::kId超级列表框1, 1))
        EXPECT_EQ(status, qv::kStatusDigested);

    // Keep the copy out of the table: the file itself goes, and its content
    // is still there in the copy (and under its hard link).
    clickFilter(F::kId按钮3);
    ASSERT_EQ(column(F::kId超级列表框2, 0), (TextList{table[0]}));
    std::string report;
    deleteListed(IDYES, &report);
    EXPECT_EQ(report, "");
    EXPECT_EQ(rows(F::kId超级列表框2), 0);
    EXPECT_TRUE(readFile(dir / "copy\\only copy.bin") == content);
    // The name that went is the file's first listed path; its other hard link keeps it.
    const std::string otherName = table[0] == dir / "hard.bin" ? dir / "real\\only.bin"
                                                               : dir / "hard.bin";
    EXPECT_TRUE(readFile(otherName) == content) << table[0];
    EXPECT_EQ(readFile(dir / "\xA3\xC1" "b.txt"), "full width");
    runUnix(L"/bin/rm", L"-f " + unixPath(dir / "link"));
}

// Copies on two volumes whose file indexes coincide (two drives filled in the
// same order give their first files the same small indexes): two drives of
// the Wine prefix, each its own volume with its own serial number, mapped to
// two folders of one Linux file system, and each file under both of them by a
// hard link, so that the two paths have one index. They are copies, small and
// beyond the first block alike; the deletion takes the one and keeps the
// other, as for any copies.
TEST_F(FilterWindowTest, CopiesOnTwoVolumesWithTheSameFileIndexAreGrouped) {
    TempDir dir;
    ASSERT_TRUE(qvtest::makeDirs(dir / "one"));
    ASSERT_TRUE(qvtest::makeDirs(dir / "two"));
    MappedDrive one, two;
    ASSERT_TRUE(one.map(dir / "one", 0x51A70001)) << "drive letters of the Wine prefix";
    ASSERT_TRUE(two.map(dir / "two", 0x51A70002)) << "drive letters of the Wine prefix";
    const std::string big = noise(100000, 21);  // beyond the first block
    ASSERT_TRUE(writeFile(dir / "one\\small.txt", "small copies"));
    ASSERT_TRUE(writeFile(dir / "one\\big.bin", big));
    ASSERT_TRUE(writeFile(dir / "one\\alone.bin", noise(100000, 22)));
    for (const char* name : {"small.txt", "big.bin"}) {
        ASSERT_TRUE(CreateHardLinkA((dir / "two\\" + name).c_str(), (dir / "one\\" + name).c_str(),
                                    nullptr));
    }
    // The volume tells the two paths apart, the index does not.
    qv::FileStamp first, second;
    ASSERT_TRUE(qv::readStamp(one.root() + "big.bin", first));
    ASSERT_TRUE(qv::readStamp(two.root() + "big.bin", second));
    EXPECT_EQ(first.id.index, second.id.index);
    EXPECT_EQ(first.id.volume, 0x51A70001u);
    EXPECT_EQ(second.id.volume, 0x51A70002u);

    const TextList entries = {one.root() + "small.txt", one.root() + "big.bin",
                              one.root() + "alone.bin", two.root() + "small.txt",
                              two.root() + "big.bin"};
    ASSERT_NE(openOn(entries), nullptr);
    for (const qv::HashingOptions& options :
         {qv::HashingOptions{true, 2}, qv::HashingOptions{false, 1}}) {
        FilterWindow::setHashingOptions(options);
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(column(F::kId超级列表框2, 0),
                  (TextList{one.root() + "small.txt", two.root() + "small.txt",
                            one.root() + "big.bin", two.root() + "big.bin"}))
            << options.readOnlyWhatDecides;
        EXPECT_EQ(column(F::kId超级列表框2, 1), (TextList{"12Byte", "12Byte", "97.7KB", "97.7KB"}));
    }
    FilterWindow::setHashingOptions({});

    clickFilter(F::kId按钮3);  // the copies on the second drive stay
    ASSERT_EQ(column(F::kId超级列表框2, 0),
              (TextList{one.root() + "small.txt", one.root() + "big.bin"}));
    std::string report;
    EXPECT_EQ(deleteListed(IDYES, &report), F::kDeleteQuestion);
    EXPECT_EQ(report, "");
    EXPECT_FALSE(qv::pathExists(one.root() + "big.bin"));
    EXPECT_FALSE(qv::pathExists(one.root() + "small.txt"));
    EXPECT_TRUE(readFile(two.root() + "big.bin") == big);
    EXPECT_EQ(readFile(two.root() + "small.txt"), "small copies");
}

// A listed link to a file is the file it leads to: its size is the one the
// digest reads (the size step opens the file, as the digest does, instead of
// reading the link's own directory entry, which on Windows says 0), so the
// link and a true copy of its target are compared and grouped; listed beside
// its target it is one file with it, never its own copy.
TEST_F(FilterWindowTest, ALinkToAFileIsTheFileItLeadsTo) {
    TempDir dir;
    const std::string content = noise(70000, 31);  // beyond the first block
    ASSERT_TRUE(writeFile(dir / "real\\target.bin", content));
    ASSERT_TRUE(writeFile(dir / "copy.bin", content));
    ASSERT_TRUE(writeFile(dir / "small-target.txt", "small"));
    ASSERT_TRUE(writeFile(dir / "small-copy.txt", "small"));
    ASSERT_TRUE(runUnix(L"/bin/ln", L"-s real/target.bin " + unixPath(dir / "link.bin")));
    ASSERT_TRUE(runUnix(L"/bin/ln", L"-s small-target.txt " + unixPath(dir / "small-link.txt")));
    // Wine does not wait for a native program: wait for the links themselves.
    const auto missing = [&](const char* name) {
        return GetFileAttributesA((dir / name).c_str()) == INVALID_FILE_ATTRIBUTES;
    };
    for (int i = 0; i < 500 && (missing("link.bin") || missing("small-link.txt")); ++i) Sleep(10);
    ASSERT_NE(GetFileAttributesA((dir / "link.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_NE(GetFileAttributesA((dir / "small-link.txt").c_str()), INVALID_FILE_ATTRIBUTES);

    const TextList entries = {dir / "link.bin", dir / "copy.bin", dir / "real\\target.bin",
                              dir / "small-link.txt", dir / "small-copy.txt"};
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(column(F::kId超级列表框2, 0),
              (TextList{dir / "link.bin", dir / "copy.bin", dir / "small-link.txt",
                        dir / "small-copy.txt"}));
    EXPECT_EQ(column(F::kId超级列表框2, 1), (TextList{"68.4KB", "68.4KB", "5Byte", "5Byte"}));
    runUnix(L"/bin/rm",
            L"-f " + unixPath(dir / "link.bin") + L" " + unixPath(dir / "small-link.txt"));
}

// Two files whose names differ in letter case only, side by side in a folder
// of a case-sensitive file system (made on the Linux side; Wine opens each by
// its own name), are two copies: listed by the whole-tree listing, both are
// grouped, small files and files beyond the first block alike.
TEST_F(FilterWindowTest, CopiesWhoseNamesDifferInCaseOnlyAreGrouped) {
    TempDir dir;
    const std::string content = noise(70000, 41);  // beyond the first block
    ASSERT_TRUE(writeFile(dir / "docs\\Readme.txt", "read me"));
    ASSERT_TRUE(writeFile(dir / "docs\\big.bin", content));
    ASSERT_TRUE(writeFile(dir / "other.txt", "another text"));
    ASSERT_TRUE(runUnix(L"/bin/cp", unixPath(dir / "docs\\Readme.txt") + L" " +
                                        unixPath(dir / "docs\\README.txt")));
    ASSERT_TRUE(runUnix(L"/bin/cp", unixPath(dir / "docs\\big.bin") + L" " +
                                        unixPath(dir / "docs\\BIG.bin")));
    // Wine does not wait for a native program: wait for both copies.
    const auto listed = [&]() {
        TextList names;
        qv::walkFiles(dir / "docs", "*.*", names, false, true, false);
        return names;
    };
    const TextList names = {"BIG.bin", "README.txt", "Readme.txt", "big.bin"};
    for (int i = 0; i < 500 && listed() != names; ++i) Sleep(10);
    ASSERT_EQ(listed(), names);

    window_.setTargetPath(dir.path());
    click(qv::kId遍历全目录按钮);
    ASSERT_EQ(window_.pathList().size(), 5u);
    ASSERT_NE(openOn(window_.pathList()), nullptr);
    ASSERT_TRUE(runToEnd());
    const TextList table = column(F::kId超级列表框2, 0);
    ASSERT_EQ(table.size(), 4u);
    // Two groups of two rows, each the two spellings of one name.
    std::set<TextList> groups;
    for (std::size_t i = 0; i + 1 < table.size(); i += 2) {
        TextList group = {table[i], table[i + 1]};
        std::sort(group.begin(), group.end());
        groups.insert(group);
    }
    EXPECT_EQ(groups, (std::set<TextList>{{dir / "docs\\BIG.bin", dir / "docs\\big.bin"},
                                          {dir / "docs\\README.txt", dir / "docs\\Readme.txt"}}));
    for (const std::string& status : column(F::kId超级列表框1, 1))
        EXPECT_EQ(status, qv::kStatusDigested);
    // Keep one of each: one row of each group stays.
    clickFilter(F::kId按钮3);
    EXPECT_EQ(rows(F::kId超级列表框2), 2);
}

// Taking every copy of a group out of the keep side deletes them all only
// after a warning that says how many groups lose every copy; No keeps all.
TEST_F(FilterWindowTest, DeletingEveryCopyOfAGroupIsAskedWithAWarning) {
    TempDir dir;
    TextList entries;
    for (const char* name : {"x1.txt", "x2.txt", "y1.txt", "y2.txt", "z1.txt", "z2.txt"}) {
        ASSERT_TRUE(writeFile(dir / name, std::string(1, name[0]) + " content"));
        entries.push_back(dir / name);
    }
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(runToEnd());
    selectDuplicate(5);
    clickFilter(F::kId按钮4);  // one copy of z kept; x and y lose every copy

    std::string report;
    EXPECT_EQ(deleteListed(IDNO, &report), qv::deletionQuestion(2));
    EXPECT_EQ(report, "");
    EXPECT_EQ(rows(F::kId超级列表框2), 5);
    for (const std::string& path : entries) EXPECT_TRUE(qv::pathExists(path)) << path;

    EXPECT_EQ(deleteListed(IDYES, &report), qv::deletionQuestion(2));
    EXPECT_EQ(report, "");
    EXPECT_EQ(rows(F::kId超级列表框2), 0);
    for (const char* name : {"x1.txt", "x2.txt", "y1.txt", "y2.txt", "z1.txt"})
        EXPECT_TRUE(inTrash(name)) << name;
    EXPECT_TRUE(qv::pathExists(dir / "z2.txt"));
}

// The shortcuts (sizes first, then first blocks, whole digests only for what
// is still tied) and two workers give the window exactly what one worker
// digesting every file whole gives: statuses, groups, their order, sizes,
// titles, caption and both messages. Only the hidden digest cells of files
// that no other file could equal, or that were compared byte for byte
// instead, stay empty.
TEST_F(FilterWindowTest, ShortcutsAndTwoWorkersGiveThePlainRunsResult) {
    TempDir dir;
    TextList entries;
    std::map<std::string, bool> unique;  // name -> no other file of its size
    const std::size_t sizes[] = {100, 65536, 65537, 200000};
    std::uint32_t seed = 10;
    for (int i = 0; i < 48; ++i) {
        const std::size_t size = sizes[i % 4];
        // Families of content: equal first blocks with other tails, and copies.
        const std::string head =
            noise(std::min<std::size_t>(size, 65536), static_cast<std::uint32_t>(i % 3));
        std::string content = head;
        if (size > 65536) content += noise(size - 65536, (i / 4) % 3 == 0 ? 99 : seed++);
        if (i % 4 == 0) content = noise(size, static_cast<std::uint32_t>(i % 5));
        const std::string name = "f" + std::to_string(i) + ".bin";
        ASSERT_TRUE(writeFile(dir / name, content));
        entries.push_back(dir / name);
    }
    for (int i = 0; i < 5; ++i) {  // sizes no other file has
        const std::string name = "u" + std::to_string(i) + ".bin";
        ASSERT_TRUE(writeFile(dir / name, noise(300 + i, 7)));
        entries.insert(entries.begin() + 7 * i, dir / name);
        unique[name] = true;
    }
    ASSERT_TRUE(CreateHardLinkA((dir / "hl.bin").c_str(), (dir / "f3.bin").c_str(), nullptr));
    entries.push_back(dir / "hl.bin");
    entries.push_back(dir / "missing.bin");
    ASSERT_NE(openOn(entries), nullptr);

    struct Result {
        TextList status, digests, paths, sizes;
        std::string title, caption, endMessage, groupMessage;
    };
    auto runWith = [&](const qv::HashingOptions& options) {
        FilterWindow::setHashingOptions(options);
        std::vector<SeenDialog> seen;
        Result r;
        EXPECT_TRUE(runToEnd(&seen));
        r.status = column(F::kId超级列表框1, 1);
        r.digests = column(F::kId超级列表框1, 2);
        r.paths = column(F::kId超级列表框2, 0);
        r.sizes = column(F::kId超级列表框2, 1);
        r.title = title(F::kId超级列表框2);
        r.caption = qv::windowText(filter_->hwnd());
        r.endMessage = seen[0].text;
        r.groupMessage = seen[1].text;
        return r;
    };
    const Result plain = runWith({false, 1});
    const Result fast = runWith({true, 2});
    FilterWindow::setHashingOptions({});

    EXPECT_GT(plain.paths.size(), 10u);
    EXPECT_EQ(fast.status, plain.status);
    EXPECT_EQ(fast.paths, plain.paths);
    EXPECT_EQ(fast.sizes, plain.sizes);
    EXPECT_EQ(fast.title, plain.title);
    EXPECT_EQ(fast.caption, plain.caption);
    EXPECT_EQ(fast.caption, "Quorvane   [Repeat filter " + std::to_string(entries.size()) + "/" +
                                std::to_string(entries.size()) + "]");
    EXPECT_EQ(fast.endMessage, plain.endMessage);
    EXPECT_EQ(fast.groupMessage, plain.groupMessage);
    EXPECT_EQ(plain.status.back(), qv::kStatusFailed);
    for (std::size_t r = 0; r + 1 < entries.size(); ++r) {
        const std::string name = entries[r].substr(dir.path().size() + 1);
        EXPECT_EQ(plain.digests[r].size(), 32u) << name;
        if (unique.count(name)) {
            EXPECT_EQ(fast.digests[r], "") << name;
        } else if (name[0] == 'f' && std::stoi(name.substr(1)) % 4 == 1) {
            EXPECT_EQ(fast.digests[r], plain.digests[r]) << name;  // 64 KiB: read whole
        }
    }
}

// Files that share size and first block are compared side by side with the
// first file of their set instead of being digested: the files equal to it
// are grouped with it, a file that alone differs from it is no duplicate, and
// files that differ from it but may equal each other are digested whole. A
// large set is split between the workers. Whatever the set, the window shows
// what the plain run shows (statuses, groups and their order, sizes); a
// digest cell holds the plain run's digest or, where the comparison decided,
// stays empty.
TEST_F(FilterWindowTest, SetsOfOneSizeAreComparedWithTheirFirstFile) {
    TempDir dir;
    const std::string head = noise(65536, 40);  // every file's first block
    const std::size_t big = 24u << 20;          // four of them: a set split between workers
    struct Member {
        const char* name;
        std::size_t size;
        std::uint32_t tail;  // files with one tail seed are copies
        bool flipLast;       // ... but for their last byte
        bool grouped;
        bool digested;
    };
    const Member members[] = {
        // The first file differs from the others, two of which are copies.
        {"a0", 70000, 1, false, false, false},
        {"a1", 70000, 2, false, true, true},
        {"a2", 70000, 2, false, true, true},
        {"a3", 70000, 3, false, false, true},
        // The first file and a copy, and a file that differs.
        {"b0", 80000, 4, false, true, false},
        {"b1", 80000, 4, false, true, false},
        {"b2", 80000, 5, false, false, false},
        // A pair that differs only in the last byte.
        {"c0", 90000, 6, false, false, false},
        {"c1", 90000, 6, true, false, false},
        // Three copies, and one that differs in the last byte.
        {"d0", big, 7, false, true, false},
        {"d1", big, 7, true, false, false},
        {"d2", big, 7, false, true, false},
        {"d3", big, 7, false, true, false},
    };
    TextList entries, grouped;
    for (const Member& m : members) {
        std::string content = head + noise(m.size - head.size(), m.tail);
        if (m.flipLast) content.back() = static_cast<char>(content.back() ^ 0x01);
        ASSERT_TRUE(writeFile(dir / m.name, content));
        entries.push_back(dir / m.name);
        if (m.grouped) grouped.push_back(dir / m.name);
    }
    // Another path to b1: one file with it, never its copy.
    ASSERT_TRUE(CreateHardLinkA((dir / "b1-link").c_str(), (dir / "b1").c_str(), nullptr));
    entries.push_back(dir / "b1-link");
    ASSERT_NE(openOn(entries), nullptr);

    struct Result {
        TextList status, digests, paths, sizes;
    };
    auto runWith = [&](const qv::HashingOptions& options) {
        FilterWindow::setHashingOptions(options);
        Result r;
        EXPECT_TRUE(runToEnd());
        r.status = column(F::kId超级列表框1, 1);
        r.digests = column(F::kId超级列表框1, 2);
        r.paths = column(F::kId超级列表框2, 0);
        r.sizes = column(F::kId超级列表框2, 1);
        return r;
    };
    const Result plain = runWith({false, 1});
    const Result fast = runWith({true, 2});
    FilterWindow::setHashingOptions({});

    EXPECT_EQ(fast.paths, grouped);
    EXPECT_EQ(fast.paths, plain.paths);
    EXPECT_EQ(fast.sizes, plain.sizes);
    EXPECT_EQ(fast.status, plain.status);
    EXPECT_EQ(fast.status, TextList(entries.size(), qv::kStatusDigested));
    for (std::size_t r = 0; r < std::size(members); ++r) {
        EXPECT_EQ(plain.digests[r].size(), 32u) << members[r].name;
        EXPECT_EQ(fast.digests[r], members[r].digested ? plain.digests[r] : "") << members[r].name;
    }
}

// A pool whose threads could not be started takes no job: the start says so
// instead of waiting for ever, and a later start makes new workers.
TEST_F(FilterWindowTest, AStartWithoutWorkersIsReported) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "a.txt", "same"));
    ASSERT_TRUE(writeFile(dir / "b.txt", "same"));
    ASSERT_NE(openOn({dir / "a.txt", dir / "b.txt"}), nullptr);
    qv::WorkerPool& pool = qv::programWorkerPool();
    pool.close();
    qv::WorkerPool::limitThreadsForTesting(0);
    {
        DialogAnswerer answerer(Answer::button(IDOK), "Quorvane");
        clickFilter(F::kId按钮1);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen().text, F::kNoWorkerMessage);
    }
    qv::WorkerPool::limitThreadsForTesting(-1);
    EXPECT_FALSE(filter_->runUnderWay());
    EXPECT_EQ(column(F::kId超级列表框1, 1), (TextList{"", ""}));
    EXPECT_EQ(pool.state(), qv::WorkerPool::kIdle);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(rows(F::kId超级列表框2), 2);
}

// Names in every script are hashed, grouped and recycled like any other: each
// name of the table beside a copy of it; the copies are kept ("一键保留" keeps
// the one listed last) and the named files go to the recycle bin, but for a
// name ending in a dot, which the shell would alter: it stays where it is,
// listed and reported.
TEST_F(FilterWindowTest, NamesInEveryScriptAreHashedAndRecycled) {
    TempDir dir;
    WideCleanup cleanup(dir.path());
    const std::vector<std::wstring> names{L"\uD55C\uAD6D\uC5B4.txt",
                                          L"smile\U0001F600.txt",
                                          L"\U00020BB7\u91CE\u5BB6.txt",
                                          L"e\u0301cole.txt",
                                          L"\u05E9\u05DC\u05D5\u05DD.txt",
                                          L"made elsewhere."};
    const std::wstring root = L"\\\\?\\" + qv::wideOf(dir.path());
    // And a file deeper than MAX_PATH (the recycle bin still takes it).
    std::wstring deep = root;
    while (deep.size() < 400) deep += L"\\" + std::wstring(50, L'\u6DF1');
    std::string deepText;
    ASSERT_TRUE(qv::textOf(deep.substr(4) + L"\\deep.txt", deepText));
    ASSERT_TRUE(writeFile(deepText, "deep copy"));
    ASSERT_TRUE(writeFile(dir / "deep copy.dat", "deep copy"));
    TextList entries{deepText, dir / "deep copy.dat"};
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string content = "copy of " + std::to_string(i);
        ASSERT_TRUE(writeWideFile(root + L"\\" + names[i], content));
        ASSERT_TRUE(writeFile(dir / ("copy" + std::to_string(i) + ".dat"), content));
        std::string name;
        ASSERT_TRUE(qv::textOf(names[i], name));
        entries.push_back(dir / name);
        entries.push_back(dir / ("copy" + std::to_string(i) + ".dat"));
    }
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(rows(F::kId超级列表框2), static_cast<int>(2 * names.size() + 2));

    clickFilter(F::kId按钮3);
    ASSERT_EQ(rows(F::kId超级列表框2), static_cast<int>(names.size() + 1));
    std::string report;
    {
        // Recycling one by one through the shell takes a while under Wine.
        DialogAnswerer answerer(std::vector<DialogStep>{{Answer::button(IDYES), "Quorvane", {}},
                                                        {Answer::button(IDOK), "Quorvane", {}}},
                                60000);
        clickFilter(F::kId按钮2);
        ASSERT_TRUE(answerer.finish());
        report = answerer.seen(1).text;
    }
    EXPECT_EQ(report.rfind("清空完毕，但有 1 个文件未能放入回收站，仍留在列表中：\r\n", 0), 0u)
        << report;
    EXPECT_NE(report.find("made elsewhere.（" + std::string(qv::kReasonNameShellAlters) + "）"),
              std::string::npos)
        << report;
    EXPECT_EQ(rows(F::kId超级列表框2), 1);
    const std::wstring trash = L"\\\\?\\" + qv::wideOf(trash_);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::wstring& name = names[i];
        SCOPED_TRACE(qv::shownTextOf(name));
        const bool stays = i == 5;
        EXPECT_EQ(wideExists(root + L"\\" + names[i]), stays);
        EXPECT_EQ(wideExists(trash + L"\\" + name), !stays);
        EXPECT_EQ(readFile(dir / ("copy" + std::to_string(i) + ".dat")),
                  "copy of " + std::to_string(i));
    }
    EXPECT_FALSE(wideExists(deep + L"\\deep.txt"));
    EXPECT_TRUE(wideExists(trash + L"\\deep.txt"));
    EXPECT_EQ(readFile(dir / "deep copy.dat"), "deep copy");
}
