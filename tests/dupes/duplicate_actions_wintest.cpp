// The duplicates table's context menu under Wine, on real folders: the keep
// rules on groups with known times and paths, moving copies aside into the
// save directory (names that collide), hard links checked by file identity and
// contents, a hard-link run stopped half way and ended as at the next start,
// the undo of both, the export read back by Python's csv module, and the
// reports of what was not done.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "features/workbench/distribution/distribution.h"
#include "features/dupes/deletion_plan.h"
#include "features/dupes/duplicate_actions_win.h"
#include "features/dupes/duplicates_export.h"
#include "dupes/filter_window_fixture_win.h"
#include "features/dupes/filter_window_win.h"
#include "features/dupes/keep_rules.h"
#include "features/dupes/move_aside.h"
#include "winfile/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/popup_menu_picker_win.h"
#include "support/tempdir_win.h"
#include "support/wide_files_win.h"
#include "workbench/data_folder_win.h"
#include "fileops/journal.h"
#include "fileops/operation_journal_win.h"
#include "fileops/operation_runner_win.h"

using namespace qvtest;
using qv::FilterWindow;
using F = qv::FilterWindow;

namespace {

// 2021-03-04 05:06:07 UTC and a day apart, in 100 ns ticks since 1601.
constexpr std::uint64_t kDay = 864000000000ull;
constexpr std::uint64_t kT1 = 132592647670000000ull;
constexpr std::uint64_t kT2 = kT1 + kDay;
constexpr std::uint64_t kT3 = kT1 + 2 * kDay;

struct FileInfo {
    bool found = false;
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    DWORD links = 0;
    std::uint64_t lastWrite = 0;
};

FileInfo infoOf(const std::string& path) {
    FileInfo info;
    HANDLE h = CreateFileW(qv::longPathOf(path).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return info;
    BY_HANDLE_FILE_INFORMATION data = {};
    info.found = GetFileInformationByHandle(h, &data) != FALSE;
    CloseHandle(h);
    info.volume = data.dwVolumeSerialNumber;
    info.index = std::uint64_t{data.nFileIndexHigh} << 32 | data.nFileIndexLow;
    info.links = data.nNumberOfLinks;
    info.lastWrite = std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 |
                     data.ftLastWriteTime.dwLowDateTime;
    return info;
}

// What a recovery at start-up tells.
class StartHost : public qv::OperationHost {
  public:
    bool closed() const override { return false; }
    void pumpIfDue() override {}
    void logLine(const std::string& text) override {
        if (text != qv::kLogRuleLine) lines.push_back(text);
    }
    void filesMoved(const std::vector<std::pair<std::string, std::string>>&) override {}
    void undoAvailabilityChanged(bool available) override { undoAvailable = available; }
    std::vector<std::string> lines;
    bool undoAvailable = false;
};

class DuplicateActionsTest : public FilterWindowTest {
  protected:
    void TearDown() override {
        qv::setLinkStopHookForTests(nullptr);
        FilterWindowTest::TearDown();
    }

    void setSaveDirectory(const std::string& folder) {
        qv::setWindowText(control(qv::kId保存路径框), folder);
    }
    void command(int id) { SendMessageW(filter_->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Chooses a menu entry that ends with one message box, answered with OK;
    // its text, empty when none came.
    std::string commandWithMessage(int id, DWORD waitMs = DialogAnswerer::kDefaultWaitMs) {
        DialogAnswerer answerer(Answer::button(IDOK), std::string("Quorvane"), waitMs);
        command(id);
        answerer.finish();
        return answerer.seen().found ? answerer.seen().text : std::string();
    }
    TextList listedPaths() { return sorted(column(F::kId超级列表框2, 0)); }
    bool menuEnabled(int id) {
        const UINT state =
            GetMenuState(filter_->contextMenu(), static_cast<UINT>(id), MF_BYCOMMAND);
        return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
    }

    DataFolder data_;
};

// Two groups with known times and paths under `dir`, listed in this order:
//   a: p\a.txt (T2), pp\qq\a.txt (T1, the longest path), save\a.txt (T3, in the save directory)
//   b: p\b.txt (T3), q\b.txt (T1): paths of one length, none in the save directory
struct RuleCase {
    int menu;
    TextList kept;  // relative to dir
    bool outsideMessage;
};

TEST_F(DuplicateActionsTest, EachKeepRuleKeepsItsRowOfEveryGroup) {
    TempDir dir;
    const struct {
        const char* name;
        const char* content;
        std::uint64_t time;
    } files[] = {
        {"p\\a.txt", "alpha", kT2},     {"pp\\qq\\a.txt", "alpha", kT1},
        {"save\\a.txt", "alpha", kT3},  {"p\\b.txt", "beta beta", kT3},
        {"q\\b.txt", "beta beta", kT1},
    };
    TextList entries;
    for (const auto& f : files) {
        ASSERT_TRUE(writeFile(dir / f.name, f.content));
        ASSERT_TRUE(setLastWrite(dir / f.name, f.time));
        entries.push_back(dir / f.name);
    }
    setSaveDirectory(dir / "save");
    const RuleCase cases[] = {
        {F::kMenu每组保留最新的, {"save\\a.txt", "p\\b.txt"}, false},
        {F::kMenu每组保留最旧的, {"pp\\qq\\a.txt", "q\\b.txt"}, false},
        // b's paths tie: the row "一键保留" keeps, the group's last.
        {F::kMenu每组保留路径最短的, {"p\\a.txt", "q\\b.txt"}, false},
        {F::kMenu每组保留路径最长的, {"pp\\qq\\a.txt", "q\\b.txt"}, false},
        {F::kMenu每组保留位于储存目录中的, {"save\\a.txt", "q\\b.txt"}, true},
    };
    ASSERT_NE(openOn(entries), nullptr);
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.menu);
        ASSERT_TRUE(runToEnd());
        ASSERT_EQ(rows(F::kId超级列表框2), 5);
        EXPECT_TRUE(menuEnabled(c.menu));
        const std::string message =
            commandWithMessage(c.menu, c.outsideMessage ? DialogAnswerer::kDefaultWaitMs : 300);
        EXPECT_EQ(message, c.outsideMessage ? qv::groupsOutsideSaveDirectoryMessage(1) : "");
        TextList left;
        for (const std::string& path : entries) {
            const std::string relative = path.substr(dir.path().size() + 1);
            if (std::find(c.kept.begin(), c.kept.end(), relative) == c.kept.end())
                left.push_back(path);
        }
        EXPECT_EQ(column(F::kId超级列表框2, 0), left);  // in the order they stood
        EXPECT_EQ(title(F::kId超级列表框2), "路径[3" + kDupesTail);
        // Once per grouping, as "一键保留".
        EXPECT_FALSE(enabled(F::kId按钮3));
        EXPECT_FALSE(menuEnabled(c.menu));
        command(F::kMenu每组保留最新的);
        EXPECT_EQ(rows(F::kId超级列表框2), 3);
    }
}

TEST_F(DuplicateActionsTest, TheMenuOffersItsEntriesInOrder) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "x1.txt", "same"));
    ASSERT_TRUE(writeFile(dir / "x2.txt", "same"));
    ASSERT_NE(openOn({dir / "x1.txt", dir / "x2.txt"}), nullptr);
    HMENU menu = filter_->contextMenu();
    ASSERT_NE(menu, nullptr);
    TextList captions;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        std::string caption;
        EXPECT_TRUE(qv::textOf(text, caption));
        captions.push_back(caption);
    }
    EXPECT_EQ(captions, (TextList{"每组保留最新的", "每组保留最旧的", "每组保留路径最短的",
                                  "每组保留路径最长的", "每组保留位于储存目录中的",
                                  "移动到储存目录", "替换为硬链接", "导出列表…", "撤销上次操作"}));
    // Before a grouping nothing applies.
    for (int id = F::kMenu每组保留最新的; id <= F::kMenu撤销上次操作; ++id)
        EXPECT_FALSE(menuEnabled(id)) << id;
    ASSERT_TRUE(runToEnd());
    for (int id = F::kMenu每组保留最新的; id < F::kMenu撤销上次操作; ++id)
        EXPECT_TRUE(menuEnabled(id)) << id;
    EXPECT_FALSE(menuEnabled(F::kMenu撤销上次操作));  // nothing done yet
    // The program's last operation is the workbench's: the filter leaves its
    // undo to the workbench.
    ASSERT_TRUE(
        writeFile(data_.journalPath(), qv::journalHeader(qv::OperationKind::kRename, "7F") +
                                           qv::journalMove(0, dir / "x1.txt", "", dir / "y1.txt") +
                                           qv::journalPlanEnd(1) + qv::journalItemMark('K', 0) +
                                           qv::journalMark('D')));
    EXPECT_FALSE(menuEnabled(F::kMenu撤销上次操作));
}

// The right button on the duplicates table opens the menu there; its first
// entry is the newest-copy rule.
TEST_F(DuplicateActionsTest, TheRightButtonOpensTheMenuOnTheDuplicatesTable) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "old.txt", "same"));
    ASSERT_TRUE(writeFile(dir / "new.txt", "same"));
    ASSERT_TRUE(setLastWrite(dir / "old.txt", kT1));
    ASSERT_TRUE(setLastWrite(dir / "new.txt", kT2));
    ASSERT_NE(openOn({dir / "new.txt", dir / "old.txt"}), nullptr);
    ASSERT_TRUE(runToEnd());
    qvtest::PopupMenuPicker picker(1);  // the first entry, as a user's keys choose it
    RECT r;
    GetWindowRect(fc(F::kId超级列表框2), &r);
    SendMessageW(filter_->hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(fc(F::kId超级列表框2)),
                 MAKELPARAM(r.left + 20, r.top + 20));
    EXPECT_TRUE(picker.finish());
    qv::pumpMessages();
    EXPECT_EQ(column(F::kId超级列表框2, 0), (TextList{dir / "old.txt"}));
}

// Copies named alike in three folders go under mirrors of their folders, so
// none replaces another; a copy changed since hashing stays and is reported;
// the undo puts every file back and removes the folders the move made.
TEST_F(DuplicateActionsTest, MoveAsideMirrorsTheFoldersAndIsUndone) {
    TempDir dir, save;
    const std::string content = noise(5000, 7);
    for (const char* name : {"x\\same.txt", "y\\same.txt", "z\\same.txt"}) {
        ASSERT_TRUE(writeFile(dir / name, content));
    }
    ASSERT_TRUE(writeFile(dir / "m1.txt", "mmm"));
    ASSERT_TRUE(writeFile(dir / "m2.txt", "mmm"));
    ASSERT_TRUE(setLastWrite(dir / "z\\same.txt", kT3));
    ASSERT_TRUE(setLastWrite(dir / "x\\same.txt", kT1));
    ASSERT_TRUE(setLastWrite(dir / "y\\same.txt", kT2));
    ASSERT_TRUE(setLastWrite(dir / "m1.txt", kT1));
    ASSERT_TRUE(setLastWrite(dir / "m2.txt", kT3));
    setSaveDirectory(save.path());
    ASSERT_NE(openOn({dir / "x\\same.txt", dir / "y\\same.txt", dir / "z\\same.txt", dir / "m1.txt",
                      dir / "m2.txt"}),
              nullptr);
    ASSERT_TRUE(runToEnd());
    command(F::kMenu每组保留最新的);  // z\same.txt and m2.txt stay
    ASSERT_EQ(listedPaths(), sorted({dir / "x\\same.txt", dir / "y\\same.txt", dir / "m1.txt"}));
    ASSERT_TRUE(writeFile(dir / "m1.txt", "mmm"));  // the same bytes, but written anew

    const std::string report = commandWithMessage(F::kMenu移动到储存目录);
    EXPECT_EQ(report, "移动完毕，但有 1 个文件未能移动，仍留在列表中：\r\n" + (dir / "m1.txt") +
                          "（" + qv::kSpareChanged + "）");
    EXPECT_EQ(column(F::kId超级列表框2, 0), (TextList{dir / "m1.txt"}));
    EXPECT_EQ(title(F::kId超级列表框2), "路径[1" + kDupesTail);
    const std::string x = *qv::moveAsideTarget(save.path(), dir / "x\\same.txt");
    const std::string y = *qv::moveAsideTarget(save.path(), dir / "y\\same.txt");
    EXPECT_NE(x, y);
    EXPECT_EQ(qv::fileNameOf(x, true), "same.txt");
    EXPECT_EQ(readFile(x), content);
    EXPECT_EQ(readFile(y), content);
    EXPECT_FALSE(qv::pathExists(dir / "x\\same.txt"));
    EXPECT_FALSE(qv::pathExists(dir / "y\\same.txt"));
    EXPECT_EQ(readFile(dir / "z\\same.txt"), content);
    EXPECT_EQ(readFile(dir / "m1.txt"), "mmm");

    ASSERT_TRUE(menuEnabled(F::kMenu撤销上次操作));
    EXPECT_EQ(
        commandWithMessage(F::kMenu撤销上次操作).rfind("已撤销移动到储存目录：2 个文件移回原处", 0),
        0u);
    EXPECT_EQ(readFile(dir / "x\\same.txt"), content);
    EXPECT_EQ(readFile(dir / "y\\same.txt"), content);
    EXPECT_EQ(listTree(save.path()), std::vector<std::string>{});  // the mirror folders are gone
    EXPECT_FALSE(menuEnabled(F::kMenu撤销上次操作));
}

// A file of the save directory's mirror that is taken already is not replaced.
TEST_F(DuplicateActionsTest, MoveAsideReplacesNothing) {
    TempDir dir, save;
    ASSERT_TRUE(writeFile(dir / "a\\f.txt", "content"));
    ASSERT_TRUE(writeFile(dir / "b\\f.txt", "content"));
    setSaveDirectory(save.path());
    const std::string target = *qv::moveAsideTarget(save.path(), dir / "a\\f.txt");
    ASSERT_TRUE(writeFile(target, "someone else's"));
    ASSERT_NE(openOn({dir / "a\\f.txt", dir / "b\\f.txt"}), nullptr);
    ASSERT_TRUE(runToEnd());
    command(F::kMenu每组保留路径最长的);  // a tie: b\f.txt, the last, stays
    // No folder, or a path without a drive: nothing moves.
    for (const std::string& missing : {dir / "no such folder", std::string("relative")}) {
        setSaveDirectory(missing);
        EXPECT_EQ(commandWithMessage(F::kMenu移动到储存目录),
                  F::kNoSaveDirectoryMessage + window_.saveDirectory());
        EXPECT_EQ(readFile(dir / "a\\f.txt"), "content");
    }
    setSaveDirectory(save.path());
    const std::string report = commandWithMessage(F::kMenu移动到储存目录);
    EXPECT_EQ(report.rfind("移动完毕，但有 1 个文件未能移动，仍留在列表中：\r\n" +
                               (dir / "a\\f.txt") + "（" + qv::kReasonNameTaken,
                           0),
              0u)
        << report;
    EXPECT_EQ(readFile(target), "someone else's");
    EXPECT_EQ(readFile(dir / "a\\f.txt"), "content");
    EXPECT_EQ(rows(F::kId超级列表框2), 1);
}

// The copies become hard links of the kept file (one file index, three
// links, the same bytes); the undo makes each a separate copy again with its
// own last-write time.
TEST_F(DuplicateActionsTest, HardLinksShareTheKeptFileAndAreUndone) {
    TempDir dir;
    const std::string content = noise(200000, 3);
    for (const char* name : {"k\\f.bin", "c1\\f.bin", "c2\\f.bin"})
        ASSERT_TRUE(writeFile(dir / name, content));
    ASSERT_TRUE(setLastWrite(dir / "k\\f.bin", kT3));
    ASSERT_TRUE(setLastWrite(dir / "c1\\f.bin", kT1));
    ASSERT_TRUE(setLastWrite(dir / "c2\\f.bin", kT2));
    ASSERT_NE(openOn({dir / "c1\\f.bin", dir / "k\\f.bin", dir / "c2\\f.bin"}), nullptr);
    ASSERT_TRUE(runToEnd());
    command(F::kMenu每组保留最新的);
    ASSERT_EQ(listedPaths(), sorted({dir / "c1\\f.bin", dir / "c2\\f.bin"}));
    const FileInfo kept = infoOf(dir / "k\\f.bin");

    EXPECT_EQ(commandWithMessage(F::kMenu替换为硬链接, 300), "");
    EXPECT_EQ(rows(F::kId超级列表框2), 0);
    for (const char* name : {"c1\\f.bin", "c2\\f.bin"}) {
        const FileInfo now = infoOf(dir / name);
        EXPECT_EQ(now.index, kept.index) << name;
        EXPECT_EQ(now.links, 3u) << name;
        EXPECT_EQ(readFile(dir / name), content);
    }
    // No temporary name is left beside a copy.
    EXPECT_EQ(listTree(dir.path()), (std::vector<std::string>{"c1\\", "c1\\f.bin", "c2\\",
                                                              "c2\\f.bin", "k\\", "k\\f.bin"}));

    // The filter's run is undone from the filter's menu, not the workbench's.
    StartHost workbench;
    qv::OperationRunner runner(workbench);
    runner.recoverLastOperation();
    EXPECT_TRUE(workbench.lines.empty());
    EXPECT_FALSE(runner.undoAvailable());
    ASSERT_TRUE(menuEnabled(F::kMenu撤销上次操作));
    EXPECT_EQ(commandWithMessage(F::kMenu撤销上次操作),
              "已撤销替换为硬链接：2 个文件恢复为独立的副本");
    const FileInfo c1 = infoOf(dir / "c1\\f.bin"), c2 = infoOf(dir / "c2\\f.bin");
    EXPECT_NE(c1.index, kept.index);
    EXPECT_NE(c2.index, kept.index);
    EXPECT_NE(c1.index, c2.index);
    EXPECT_EQ(infoOf(dir / "k\\f.bin").links, 1u);
    EXPECT_EQ(c1.lastWrite, kT1);
    EXPECT_EQ(c2.lastWrite, kT2);
    EXPECT_EQ(infoOf(dir / "k\\f.bin").lastWrite, kT3);
    for (const char* name : {"k\\f.bin", "c1\\f.bin", "c2\\f.bin"})
        EXPECT_EQ(readFile(dir / name), content) << name;
    EXPECT_FALSE(menuEnabled(F::kMenu撤销上次操作));
}

// A copy that the file system does not let the link replace (another
// program holds it open without letting it be deleted) stays as it was, its
// own file with its own bytes, with no temporary name left beside it; the
// other copy becomes a link all the same.
TEST_F(DuplicateActionsTest, AFailedReplacementLeavesTheCopyAsItWas) {
    TempDir dir;
    for (const char* name : {"held.txt", "free.txt", "kept.txt"})
        ASSERT_TRUE(writeFile(dir / name, "three copies"));
    ASSERT_NE(openOn({dir / "held.txt", dir / "free.txt", dir / "kept.txt"}), nullptr);
    ASSERT_TRUE(runToEnd());
    clickFilter(F::kId按钮3);
    const FileInfo before = infoOf(dir / "held.txt");
    HANDLE held = CreateFileA((dir / "held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string report = commandWithMessage(F::kMenu替换为硬链接);
    CloseHandle(held);
    EXPECT_EQ(report.rfind("替换完毕，但有 1 个文件未能替换为硬链接，仍留在列表中：\r\n" +
                               (dir / "held.txt") + "（无法替换：",
                           0),
              0u)
        << report;
    EXPECT_EQ(column(F::kId超级列表框2, 0), (TextList{dir / "held.txt"}));
    EXPECT_EQ(infoOf(dir / "held.txt").index, before.index);
    EXPECT_EQ(readFile(dir / "held.txt"), "three copies");
    EXPECT_EQ(infoOf(dir / "free.txt").index, infoOf(dir / "kept.txt").index);
    EXPECT_EQ(listTree(dir.path()), (std::vector<std::string>{"free.txt", "held.txt", "kept.txt"}));
}

// The undo leaves alone what changed since: a file that took a moved file's
// old name (reported by that name; the moved file stays in the save
// directory), a path that is no longer the link the run made; each is reported.
TEST_F(DuplicateActionsTest, TheUndoReportsWhatChangedSince) {
    TempDir dir, save;
    setSaveDirectory(save.path());
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) ASSERT_TRUE(writeFile(dir / name, "abc"));
    ASSERT_NE(openOn({dir / "a.txt", dir / "b.txt", dir / "c.txt"}), nullptr);

    ASSERT_TRUE(runToEnd());
    clickFilter(F::kId按钮3);  // c.txt stays
    EXPECT_EQ(commandWithMessage(F::kMenu移动到储存目录, 300), "");
    ASSERT_TRUE(writeFile(dir / "a.txt", "a newcomer"));
    EXPECT_EQ(commandWithMessage(F::kMenu撤销上次操作),
              "已撤销移动到储存目录：1 个文件移回原处；但有 1 个文件未能撤销：\r\n" +
                  (dir / "a.txt") + "（" + qv::kReasonNameTaken + "）");
    EXPECT_EQ(readFile(dir / "a.txt"), "a newcomer");
    EXPECT_EQ(readFile(dir / "b.txt"), "abc");

    ASSERT_TRUE(writeFile(dir / "a.txt", "abc"));
    ASSERT_TRUE(runToEnd());
    clickFilter(F::kId按钮3);
    EXPECT_EQ(commandWithMessage(F::kMenu替换为硬链接, 300), "");
    ASSERT_TRUE(qv::tryDeleteFile(dir / "a.txt"));
    ASSERT_TRUE(writeFile(dir / "a.txt", "abc"));  // a copy of its own again, made by hand
    const FileInfo handMade = infoOf(dir / "a.txt");
    EXPECT_EQ(commandWithMessage(F::kMenu撤销上次操作),
              "已撤销替换为硬链接：1 个文件恢复为独立的副本；但有 1 个文件未能撤销：\r\n" +
                  (dir / "a.txt") + "（" + qv::kUnlinkNoLongerLink + "）");
    EXPECT_EQ(infoOf(dir / "a.txt").index, handMade.index);
    EXPECT_NE(infoOf(dir / "b.txt").index, infoOf(dir / "c.txt").index);
}

// Rows that cannot become links stay listed and are reported with the reason:
// a group with no kept row, a kept file on another volume.
TEST_F(DuplicateActionsTest, RowsThatCannotBeLinkedStayAndAreReported) {
    TempDir dir, other;
    MappedDrive drive;
    ASSERT_TRUE(drive.map(other.path(), 0x5EED0001));
    ASSERT_TRUE(writeFile(dir / "w1.txt", "whole group"));
    ASSERT_TRUE(writeFile(dir / "w2.txt", "whole group"));
    ASSERT_TRUE(writeFile(dir / "v.txt", "two volumes"));
    ASSERT_TRUE(writeFile(drive.root() + "v.txt", "two volumes"));
    ASSERT_NE(openOn({dir / "w1.txt", dir / "w2.txt", dir / "v.txt", drive.root() + "v.txt"}),
              nullptr);
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(rows(F::kId超级列表框2), 4);
    // Only the other volume's copy is kept: w has no kept row.
    for (int r = 0; r < rows(F::kId超级列表框2); ++r) {
        if (cell(F::kId超级列表框2, r, 0) == drive.root() + "v.txt") selectDuplicate(r);
    }
    clickFilter(F::kId按钮4);
    ASSERT_EQ(rows(F::kId超级列表框2), 3);

    const std::string report = commandWithMessage(F::kMenu替换为硬链接);
    EXPECT_EQ(report, "替换完毕，但有 3 个文件未能替换为硬链接，仍留在列表中：\r\n" +
                          (dir / "w1.txt") + "（" + qv::kLinkNoKeptFile + "）\r\n" +
                          (dir / "w2.txt") + "（" + qv::kLinkNoKeptFile + "）\r\n" +
                          (dir / "v.txt") + "（" + qv::kLinkOtherVolume + "）");
    EXPECT_EQ(rows(F::kId超级列表框2), 3);
    EXPECT_EQ(infoOf(dir / "v.txt").links, 1u);
    EXPECT_EQ(readFile(dir / "v.txt"), "two volumes");
    EXPECT_FALSE(menuEnabled(F::kMenu撤销上次操作));  // nothing was done
}

// A hard-link run stopped after each possible link (a killed program): every
// path still holds its bytes, and the next start ends the run from the
// journal, leaving no temporary name; what was made can then be undone.
TEST_F(DuplicateActionsTest, AnInterruptedHardLinkRunLeavesEveryCopyIntact) {
    for (std::size_t stopAt : {0u, 1u, 2u}) {
        SCOPED_TRACE(stopAt);
        TempDir dir;
        const std::string content = noise(3000, static_cast<std::uint32_t>(stopAt) + 11);
        const TextList names = {"c0.bin", "c1.bin", "c2.bin", "kept.bin"};
        TextList entries;
        for (const std::string& name : names) {
            ASSERT_TRUE(writeFile(dir / name, content));
            entries.push_back(dir / name);
        }
        ASSERT_NE(openOn(entries), nullptr);
        ASSERT_TRUE(runToEnd());
        clickFilter(F::kId按钮3);  // kept.bin, the last, stays
        const FileInfo kept = infoOf(dir / "kept.bin");
        std::vector<std::uint64_t> before;
        for (int i = 0; i < 3; ++i) before.push_back(infoOf(dir / names[i]).index);

        qv::setLinkStopHookForTests([&](std::size_t index) { return index == stopAt; });
        command(F::kMenu替换为硬链接);
        qv::setLinkStopHookForTests(nullptr);
        ASSERT_TRUE(qv::journalAwaitsRecovery());
        for (const std::string& name : names) EXPECT_EQ(readFile(dir / name), content) << name;
        // The link of copy stopAt waits under its temporary name beside it.
        EXPECT_EQ(listTree(dir.path()).size(), names.size() + 1);

        DestroyWindow(filter_->hwnd());
        qv::pumpMessages();
        StartHost start;
        qv::OperationRunner runner(start);
        runner.recoverIfCutOff();
        EXPECT_EQ(
            start.lines,
            (std::vector<std::string>{"上次的替换为硬链接在中途被中断，已结束：" +
                                      std::to_string(stopAt) + " 个文件已是硬链接，" +
                                      std::to_string(3 - stopAt) + " 个文件保持原样" +
                                      // nothing to undo when nothing was linked
                                      (stopAt > 0 ? "，可以撤销" : "")}));
        EXPECT_FALSE(start.undoAvailable);  // the workbench does not undo the filter's runs
        EXPECT_FALSE(qv::journalAwaitsRecovery());
        EXPECT_EQ(listTree(dir.path()), names);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(readFile(dir / names[i]), content);
            EXPECT_EQ(infoOf(dir / names[i]).index, i < stopAt ? kept.index : before[i]) << i;
        }
        EXPECT_EQ(qv::duplicateUndoAvailable(), stopAt > 0);
        if (stopAt > 0) {
            const qv::DuplicateUndoOutcome undo = qv::undoLastDuplicateOperation(nullptr);
            EXPECT_TRUE(undo.undone);
            EXPECT_TRUE(undo.failures.empty());
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_NE(infoOf(dir / names[i]).index, kept.index) << i;
            EXPECT_EQ(infoOf(dir / "kept.bin").links, 1u);
        }
    }
}

// The workbench's reader finds a cut-off run of the filter: it is ended, not
// reported as unreadable, and the journal is not emptied over it.
TEST_F(DuplicateActionsTest, TheWorkbenchEndsACutOffMoveAsideWithoutCallingItUnreadable) {
    TempDir dir, save;
    ASSERT_TRUE(writeFile(dir / "a.txt", "aside"));
    ASSERT_TRUE(writeFile(dir / "b.txt", "aside"));
    setSaveDirectory(save.path());
    ASSERT_NE(openOn({dir / "a.txt", dir / "b.txt"}), nullptr);
    ASSERT_TRUE(runToEnd());
    clickFilter(F::kId按钮3);
    EXPECT_EQ(commandWithMessage(F::kMenu移动到储存目录, 300), "");
    const std::string target = *qv::moveAsideTarget(save.path(), dir / "a.txt");
    ASSERT_EQ(readFile(target), "aside");
    // Cut the journal before its end mark, as a program killed there leaves it.
    std::string journal = readFile(data_.journalPath());
    const std::string end = qv::journalMark('D');
    ASSERT_EQ(journal.substr(journal.size() - end.size()), end);
    journal.resize(journal.size() - end.size());
    ASSERT_TRUE(writeFile(data_.journalPath(), journal));
    ASSERT_TRUE(qv::journalAwaitsRecovery());
    qv::JournalFile file;
    EXPECT_FALSE(file.start());  // never emptied before it is recovered

    StartHost start;
    qv::OperationRunner runner(start);
    runner.recoverLastOperation();
    EXPECT_EQ(start.lines,
              (std::vector<std::string>{
                  "上次的移动到储存目录在中途被中断：已移动的文件留在储存目录中，可以撤销"}));
    EXPECT_FALSE(qv::journalAwaitsRecovery());
    EXPECT_EQ(readFile(target), "aside");
    ASSERT_TRUE(qv::duplicateUndoAvailable());
    EXPECT_TRUE(qv::undoLastDuplicateOperation(nullptr).undone);
    EXPECT_EQ(readFile(dir / "a.txt"), "aside");
    EXPECT_FALSE(qv::pathExists(target));
}

// Creates a folder and its missing parents through the long form.
bool makeLongDirs(const std::string& path) {
    for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryW(qv::longPathOf(path.substr(0, at)).c_str(), nullptr);
    CreateDirectoryW(qv::longPathOf(path).c_str(), nullptr);
    return qv::isDirectory(path);
}

bool setLongLastWrite(const std::string& path, std::uint64_t ticks) {
    HANDLE h = CreateFileW(qv::longPathOf(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME t = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const bool ok = SetFileTime(h, nullptr, nullptr, &t) != FALSE;
    CloseHandle(h);
    return ok;
}

// Paths beyond MAX_PATH, in folders named in several scripts: a copy becomes
// a hard link (its temporary name beside it beyond MAX_PATH too), then
// (grouped again, the link and its kept file now one file) the other copy
// moves aside to a mirror longer still; the move is undone. The folders are
// beyond MAX_PATH too.
TEST_F(DuplicateActionsTest, PathsBeyondMaxPathAreLinkedAndMovedAside) {
    TempDir dir, save;
    WideCleanup cleanup(dir.path()), cleanupSave(save.path());
    std::string deep = dir.path();
    for (int i = 0; i < 5; ++i)
        deep += "\\" + std::string(48, static_cast<char>('a' + i)) +
                "\xD6\xD0"
                "\x94\x39\xFC\x36";
    const std::string name = "\\" + std::string(40, 'f') + ".bin";
    const std::string content = noise(70000, 5);
    const std::string k = deep + "\\k" + name, c1 = deep + "\\c1" + name, c2 = deep + "\\c2" + name;
    ASSERT_GT(qv::wideOf(deep).size(), static_cast<std::size_t>(MAX_PATH));
    for (const std::string& path : {k, c1, c2}) {
        ASSERT_TRUE(makeLongDirs(path.substr(0, path.size() - name.size())));
        ASSERT_TRUE(writeWideFile(qv::longPathOf(path), content));
    }
    ASSERT_TRUE(setLongLastWrite(k, kT3));
    ASSERT_TRUE(setLongLastWrite(c1, kT1));
    ASSERT_TRUE(setLongLastWrite(c2, kT2));
    setSaveDirectory(save.path());
    ASSERT_NE(openOn({k, c1, c2}), nullptr);
    ASSERT_TRUE(runToEnd());
    command(F::kMenu每组保留最新的);
    for (int r = 0; r < rows(F::kId超级列表框2); ++r)
        if (wideCell(F::kId超级列表框2, r, 0) == c2) selectDuplicate(r);
    clickFilter(F::kId按钮4);  // c2 is kept too
    ASSERT_EQ(rows(F::kId超级列表框2), 1);
    EXPECT_EQ(commandWithMessage(F::kMenu替换为硬链接, 300), "");
    EXPECT_EQ(infoOf(c1).index, infoOf(k).index);
    EXPECT_EQ(readFile(c1), content);

    ASSERT_TRUE(runToEnd());  // k and c1 are one file now: c2 is its copy
    ASSERT_EQ(rows(F::kId超级列表框2), 2);
    command(F::kMenu每组保留最新的);
    ASSERT_EQ(rows(F::kId超级列表框2), 1);
    EXPECT_EQ(wideCell(F::kId超级列表框2, 0, 0), c2);
    EXPECT_EQ(commandWithMessage(F::kMenu移动到储存目录, 300), "");
    const std::string target = *qv::moveAsideTarget(save.path(), c2);
    EXPECT_EQ(readFile(target), content);
    EXPECT_FALSE(qv::pathExists(c2));

    EXPECT_EQ(
        commandWithMessage(F::kMenu撤销上次操作).rfind("已撤销移动到储存目录：1 个文件移回原处", 0),
        0u);
    EXPECT_EQ(readFile(c2), content);
    EXPECT_FALSE(qv::pathExists(target));
}

// The linux name of a path of this Wine prefix.
std::wstring unixNameOf(const std::string& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return std::wstring();
    char* unix = unixName(qv::wideOf(path).c_str());
    if (!unix) return std::wstring();
    std::wstring out;
    for (const char* p = unix; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

// "导出列表…" through the save dialog, the file name typed into it.
bool exportThroughTheDialog(const std::string& csvPath) {
    const std::wstring typed = qv::wideOf(csvPath);
    DialogAnswerer answerer(
        std::vector<DialogStep>{{Answer::button(IDOK), std::nullopt,
                                 [&](HWND dialog) {
                                     // The file name box of the save dialog.
                                     for (int id : {0x47c /* cmb13 */, 0x480 /* edt1 */})
                                         SendMessageTimeoutW(
                                             GetDlgItem(dialog, id), WM_SETTEXT, 0,
                                             reinterpret_cast<LPARAM>(typed.c_str()), SMTO_NORMAL,
                                             2000, nullptr);
                                 }}},
        10000);
    SendMessageW(FilterWindow::current()->hwnd(), WM_COMMAND, MAKEWPARAM(F::kMenu导出列表, 0), 0);
    return answerer.finish() && qv::pathExists(csvPath);
}

// The records of a CSV file as Python's csv module reads them: fields joined
// by 0x1F, records by 0x1E, in UTF-8 (the work files go into `dir`).
std::string readWithPython(const TempDir& dir, const std::string& csvPath) {
    const std::string out = dir / "rows.txt";
    const std::string script = dir / "read.py";
    qv::tryDeleteFile(out);
    if (!writeFile(script,
                   "import csv, sys\n"
                   "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                   "    rows = list(csv.reader(f))\n"
                   "with open(sys.argv[2], 'w', encoding='utf-8', newline='') as f:\n"
                   "    f.write('\\x1e'.join('\\x1f'.join(r) for r in rows))\n"))
        return "<no script>";
    // Python is given a plain name for the file: what is read is its bytes.
    const std::string plain = dir / "export.csv";
    qv::tryDeleteFile(plain);
    if (!CopyFileW(qv::longPathOf(csvPath).c_str(), qv::longPathOf(plain).c_str(), TRUE))
        return "<not copied>";
    if (!runUnix(L"/usr/bin/python3", L"\"" + unixNameOf(script) + L"\" \"" +
                                          unixNameOf(plain) + L"\" \"" + unixNameOf(out) + L"\""))
        return "<python did not start>";
    for (int i = 0; i < 500 && !qv::pathExists(out); ++i) Sleep(10);
    Sleep(50);
    return readFile(out);
}

// The export through the save dialog, to a folder whose name code page 936
// cannot spell, read back by Python's csv module: a record per
// member of every group, fields as the table and the disk say.
TEST_F(DuplicateActionsTest, TheExportIsReadBackByPythonsCsvModule) {
    TempDir dir;
    // Folder names with a formula's "=", an apostrophe and a comma.
    const std::string odd = dir / "=1+2";
    const std::string quoted = dir / "say 'hi', 中文";
    ASSERT_TRUE(writeFile(odd + "\\a.txt", "abc"));
    ASSERT_TRUE(writeFile(quoted + "\\a.txt", "abc"));
    ASSERT_TRUE(setLastWrite(odd + "\\a.txt", kT1));
    ASSERT_TRUE(setLastWrite(quoted + "\\a.txt", kT2));
    ASSERT_NE(openOn({odd + "\\a.txt", quoted + "\\a.txt"}), nullptr);
    ASSERT_TRUE(runToEnd());
    clickFilter(F::kId按钮3);  // the second stays

    // A folder whose name code page 936 cannot spell (U+1F600), made by the
    // wide calls: the dialog gives the name back in UTF-16, and the program
    // writes through the long form. (Wine's save dialog takes no path beyond
    // MAX_PATH: its own buffers end there.)
    const std::string folder = dir / ("\x94\x39\xFC\x36"
                                      "导出");  // U+1F600 导出
    ASSERT_TRUE(CreateDirectoryW(qv::longPathOf(folder).c_str(), nullptr));
    const std::string csvPath = folder + "\\重复文件.csv";
    ASSERT_TRUE(exportThroughTheDialog(csvPath));
    const std::string rows = readWithPython(dir, csvPath);
    const auto timeText = [](std::uint64_t ticks) {
        FILETIME utc = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local;
        SYSTEMTIME t;
        FileTimeToLocalFileTime(&utc, &local);
        FileTimeToSystemTime(&local, &t);
        char text[32];
        std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth,
                      t.wDay, t.wHour, t.wMinute, t.wSecond);
        return std::string(text);
    };
    const auto u = [](const std::string& text) { return qv::utf8OfText(text); };
    const std::string expected = u("组号") + "\x1f" + u("路径") + "\x1f" + u("大小（字节）") +
                                 "\x1f" + u("修改时间") + "\x1f" + "MD5" + "\x1f" + u("保留") +
                                 "\x1e" + "1\x1f" + u(odd + "\\a.txt") +
                                 "\x1f"
                                 "3\x1f" +
                                 timeText(kT1) + "\x1f" + kAbcDigest + "\x1f" + u("否") + "\x1e" +
                                 "1\x1f" + u(quoted + "\\a.txt") +
                                 "\x1f"
                                 "3\x1f" +
                                 timeText(kT2) + "\x1f" + kAbcDigest + "\x1f" + u("是");
    EXPECT_EQ(rows, expected);
}


// A save directory on another volume, as the desktop on C: is for copies on
// D:: a folder on another Linux file system (tmpfs under /dev/shm; the tests'
// folders lie in /var/tmp) behind a drive letter of its own. A move there is
// a copy, and the file gets an index of its own.
class OtherVolume {
  public:
    OtherVolume() {
        static unsigned counter = 0;
        folder_ = "Z:\\dev\\shm\\qvtest-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(++counter);
        made_ = CreateDirectoryA(folder_.c_str(), nullptr) && drive_.map(folder_, 0x5EED0002);
    }
    ~OtherVolume() { removeTree(folder_); }
    OtherVolume(const OtherVolume&) = delete;
    OtherVolume& operator=(const OtherVolume&) = delete;
    bool made() const { return made_; }
    std::string root() const { return drive_.root(); }

  private:
    std::string folder_;
    MappedDrive drive_;
    bool made_ = false;
};

// Two copies and a kept file; the save directory on the same volume or on
// another. Returns the save directory ("" when it could not be made).
std::string moveAsideCase(bool otherVolume, const TempDir& here, OtherVolume& other) {
    if (otherVolume && !other.made()) return std::string();
    const std::string save = otherVolume ? other.root() + "save" : here / "save";
    return makeDirs(save) ? save : std::string();
}

// Copies moved aside into the save directory, on the same volume and on
// another (where the move is a copy: the file there is another file by its
// index): the undo takes back exactly what the run put there, and removes the
// folders the move made.
TEST_F(DuplicateActionsTest, MoveAsideToAnyVolumeIsUndone) {
    for (const bool otherVolume : {false, true}) {
        SCOPED_TRACE(otherVolume ? "another volume" : "the same volume");
        TempDir dir, here;
        OtherVolume other;
        const std::string save = moveAsideCase(otherVolume, here, other);
        ASSERT_FALSE(save.empty());
        for (const char* name : {"c0.txt", "c1.txt", "kept.txt"})
            ASSERT_TRUE(writeFile(dir / name, "aside"));
        setSaveDirectory(save);
        ASSERT_NE(openOn({dir / "c0.txt", dir / "c1.txt", dir / "kept.txt"}), nullptr);
        ASSERT_TRUE(runToEnd());
        clickFilter(F::kId按钮3);  // kept.txt, the last, stays
        const FileInfo before = infoOf(dir / "c0.txt");
        EXPECT_EQ(commandWithMessage(F::kMenu移动到储存目录, 300), "");
        const std::string target = *qv::moveAsideTarget(save, dir / "c0.txt");
        EXPECT_EQ(readFile(target), "aside");
        EXPECT_EQ(infoOf(target).index != before.index, otherVolume);

        const std::string report = commandWithMessage(F::kMenu撤销上次操作);
        EXPECT_EQ(report.rfind("已撤销移动到储存目录：2 个文件移回原处", 0), 0u) << report;
        for (const char* name : {"c0.txt", "c1.txt", "kept.txt"})
            EXPECT_EQ(readFile(dir / name), "aside") << name;
        EXPECT_EQ(listTree(save), std::vector<std::string>{});
        DestroyWindow(filter_->hwnd());
        qv::pumpMessages();
    }
}

// The same move cut off by a kill after its first file moved and before that
// was noted: the next start finds the move made (on another volume by the
// file's size and time at its new place, its index being new) and notes the
// file there; the undo then takes it back.
TEST_F(DuplicateActionsTest, AMoveAsideCutOffIsRecoveredAndUndoneOnAnyVolume) {
    for (const bool otherVolume : {false, true}) {
        SCOPED_TRACE(otherVolume ? "another volume" : "the same volume");
        TempDir dir, here;
        OtherVolume other;
        const std::string save = moveAsideCase(otherVolume, here, other);
        ASSERT_FALSE(save.empty());
        for (const char* name : {"c0.txt", "c1.txt", "kept.txt"})
            ASSERT_TRUE(writeFile(dir / name, "cut off"));
        setSaveDirectory(save);
        ASSERT_NE(openOn({dir / "c0.txt", dir / "c1.txt", dir / "kept.txt"}), nullptr);
        ASSERT_TRUE(runToEnd());
        clickFilter(F::kId按钮3);
        qv::setAsideStopHookForTests([](std::size_t index) { return index == 0; });
        command(F::kMenu移动到储存目录);
        qv::setAsideStopHookForTests(nullptr);
        ASSERT_TRUE(qv::journalAwaitsRecovery());
        EXPECT_EQ(listTree(save).empty(), false);

        DestroyWindow(filter_->hwnd());
        qv::pumpMessages();
        StartHost start;
        qv::OperationRunner runner(start);
        runner.recoverIfCutOff();
        EXPECT_EQ(start.lines,
                  (std::vector<std::string>{
                      "上次的移动到储存目录在中途被中断：已移动的文件留在储存目录中，可以撤销"}));
        EXPECT_FALSE(qv::journalAwaitsRecovery());
        ASSERT_TRUE(qv::duplicateUndoAvailable());
        const qv::DuplicateUndoOutcome undo = qv::undoLastDuplicateOperation(nullptr);
        EXPECT_TRUE(undo.undone);
        EXPECT_EQ(undo.summary.rfind("已撤销移动到储存目录：1 个文件移回原处", 0), 0u)
            << undo.summary;
        EXPECT_TRUE(undo.failures.empty());
        for (const char* name : {"c0.txt", "c1.txt", "kept.txt"})
            EXPECT_EQ(readFile(dir / name), "cut off") << name;
        EXPECT_EQ(listTree(save), std::vector<std::string>{});
    }
}

// Writes new bytes into a file in place: the same file, by its index.
bool overwriteInPlace(const std::string& path, const std::string& bytes) {
    HANDLE h = CreateFileW(qv::longPathOf(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && SetEndOfFile(h);
    CloseHandle(h);
    return ok;
}

// The kept file written in place after "替换为硬链接" (through the kept name
// or the link: both are one file still): the undo separates the names again,
// the copy with the bytes as they are now, and says so.
TEST_F(DuplicateActionsTest, TheUndoSeparatesLinksOfAKeptFileWrittenSince) {
    for (const char* writtenThrough : {"k.bin", "c.bin"}) {
        SCOPED_TRACE(writtenThrough);
        TempDir dir;
        ASSERT_TRUE(writeFile(dir / "k.bin", "linked bytes"));
        ASSERT_TRUE(writeFile(dir / "c.bin", "linked bytes"));
        ASSERT_TRUE(setLastWrite(dir / "k.bin", kT2));
        ASSERT_TRUE(setLastWrite(dir / "c.bin", kT1));
        ASSERT_NE(openOn({dir / "c.bin", dir / "k.bin"}), nullptr);
        ASSERT_TRUE(runToEnd());
        command(F::kMenu每组保留最新的);  // k.bin stays
        EXPECT_EQ(commandWithMessage(F::kMenu替换为硬链接, 300), "");
        ASSERT_EQ(infoOf(dir / "c.bin").index, infoOf(dir / "k.bin").index);
        ASSERT_TRUE(overwriteInPlace(dir / writtenThrough, "written since, longer"));
        ASSERT_EQ(infoOf(dir / "c.bin").index, infoOf(dir / "k.bin").index);

        EXPECT_EQ(commandWithMessage(F::kMenu撤销上次操作),
                  "已撤销替换为硬链接：1 个文件恢复为独立的副本（其中 1 "
                  "个文件在替换后被改动过，恢复的副本是改动后的内容）");
        EXPECT_NE(infoOf(dir / "c.bin").index, infoOf(dir / "k.bin").index);
        EXPECT_EQ(infoOf(dir / "k.bin").links, 1u);
        EXPECT_EQ(readFile(dir / "c.bin"), "written since, longer");
        EXPECT_EQ(readFile(dir / "k.bin"), "written since, longer");
        // The old time belongs to the old bytes: the copy does not get it back.
        EXPECT_NE(infoOf(dir / "c.bin").lastWrite, kT1);
        DestroyWindow(filter_->hwnd());
        qv::pumpMessages();
    }
}

// The export after each action, read back by Python's csv module: the file
// the action took is exported with what became of it, never as kept; the kept
// file as kept.
TEST_F(DuplicateActionsTest, TheExportSaysWhatBecameOfEachFile) {
    TempDir dir, save;
    setSaveDirectory(save.path());
    const auto u = [](const std::string& text) { return qv::utf8OfText(text); };
    const struct {
        const char* what;
        std::function<void()> act;
        std::string fate;  // of c.txt
    } cases[] = {
        {"recycled",
         [&] {
             DialogAnswerer answerer(Answer::button(IDYES), std::string("Quorvane"));
             clickFilter(F::kId按钮2);
             answerer.finish();
         },
         "已放入回收站"},
        {"moved aside", [&] { commandWithMessage(F::kMenu移动到储存目录, 300); },
         "已移动到 " + *qv::moveAsideTarget(save.path(), dir / "c.txt")},
        {"linked", [&] { commandWithMessage(F::kMenu替换为硬链接, 300); },
         "已替换为硬链接，指向 " + (dir / "k.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qv::tryDeleteFile(dir / "c.txt");
        ASSERT_TRUE(writeFile(dir / "c.txt", "abc"));
        ASSERT_TRUE(writeFile(dir / "k.txt", "abc"));
        ASSERT_NE(openOn({dir / "c.txt", dir / "k.txt"}), nullptr);
        ASSERT_TRUE(runToEnd());
        clickFilter(F::kId按钮3);  // k.txt stays
        c.act();
        ASSERT_EQ(rows(F::kId超级列表框2), 0);
        const std::string csvPath = dir / "out.csv";
        qv::tryDeleteFile(csvPath);
        ASSERT_TRUE(exportThroughTheDialog(csvPath));
        const std::string rows = readWithPython(dir, csvPath);
        const std::size_t first = rows.find('\x1e');
        ASSERT_NE(first, std::string::npos) << rows;
        const std::string records = rows.substr(first + 1);
        const std::string c0 = "1\x1f" + u(dir / "c.txt") + "\x1f" "3\x1f";
        const std::string k0 = "1\x1f" + u(dir / "k.txt") + "\x1f" "3\x1f";
        EXPECT_EQ(records.rfind(c0, 0), 0u) << records;
        const std::size_t second = records.find('\x1e');
        ASSERT_NE(second, std::string::npos) << records;
        const std::string cRecord = records.substr(0, second), kRecord = records.substr(second + 1);
        EXPECT_EQ(cRecord.substr(cRecord.rfind('\x1f') + 1), u(c.fate));
        EXPECT_EQ(kRecord.rfind(k0, 0), 0u) << records;
        EXPECT_EQ(kRecord.substr(kRecord.rfind('\x1f') + 1), u("是"));
        DestroyWindow(filter_->hwnd());
        qv::pumpMessages();
        if (qv::pathExists(dir / "c.txt")) continue;
        // Moved aside: back for the next case.
        qv::undoLastDuplicateOperation(nullptr);
    }
}

// "每组保留位于储存目录中的" with the save directory typed in its long form,
// which move aside takes: the copy there is kept, as with the plain form.
TEST_F(DuplicateActionsTest, TheSaveDirectoryInItsLongFormHoldsItsCopies) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "p\\a.txt", "alpha"));
    ASSERT_TRUE(writeFile(dir / "save\\a.txt", "alpha"));
    ASSERT_TRUE(writeFile(dir / "q\\a.txt", "alpha"));
    for (const std::string& typed : {dir / "save", "\\\\?\\" + (dir / "save"),
                                     "\\\\?\\" + (dir / "save") + "\\", dir / "p\\..\\save"}) {
        SCOPED_TRACE(typed);
        setSaveDirectory(typed);
        ASSERT_NE(openOn({dir / "p\\a.txt", dir / "save\\a.txt", dir / "q\\a.txt"}), nullptr);
        ASSERT_TRUE(runToEnd());
        EXPECT_EQ(commandWithMessage(F::kMenu每组保留位于储存目录中的, 300), "");
        EXPECT_EQ(column(F::kId超级列表框2, 0), (TextList{dir / "p\\a.txt", dir / "q\\a.txt"}));
        DestroyWindow(filter_->hwnd());
        qv::pumpMessages();
    }
}

// The kind of each operation, started over the finished run of another: until
// the new journal's plan is on the disk, the journal is the finished run's,
// whole (a program killed in that moment can still undo it); then it is the
// new one's.
TEST_F(DuplicateActionsTest, ANewJournalReplacesTheOldOnlyOnceItsPlanIsOnTheDisk) {
    TempDir dir, save;
    setSaveDirectory(save.path());
    std::vector<std::string> seen;
    qv::setJournalStartHookForTests([&] { seen.push_back(readFile(data_.journalPath())); });
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const auto prepare = [&] {
        if (FilterWindow* open = FilterWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        for (const char* name : {"a.txt", "b.txt"}) ASSERT_TRUE(writeFile(dir / name, "ab"));
        ASSERT_NE(openOn({dir / "a.txt", dir / "b.txt"}), nullptr);
        ASSERT_TRUE(runToEnd());
        clickFilter(F::kId按钮3);
    };
    const Step steps[] = {
        {"move aside", [&] { prepare(); commandWithMessage(F::kMenu移动到储存目录, 300); }},
        {"its undo (moves)", [&] { commandWithMessage(F::kMenu撤销上次操作); }},
        {"hard links", [&] { prepare(); commandWithMessage(F::kMenu替换为硬链接, 300); }},
        {"their undo", [&] { commandWithMessage(F::kMenu撤销上次操作); }},
        {"a distribution", [&] {
             qv::DistributionJournal journal;
             ASSERT_TRUE(journal.start(qv::OperationKind::kLetters,
                                       {{dir / "a.txt", dir / "A\\a.txt"}}));
             journal.createFolder(dir / "A");
             journal.move(0, dir / "a.txt", dir / "A\\a.txt");
             journal.finish();
         }},
    };
    std::string last = readFile(data_.journalPath());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        seen.clear();
        step.run();
        ASSERT_EQ(seen.size(), 1u);
        // The finished run's journal, whole, when the new one began.
        if (last != "<missing>") {
            EXPECT_EQ(seen[0], last);
        }
        const std::string now = readFile(data_.journalPath());
        EXPECT_NE(now, last);
        EXPECT_FALSE(qv::journalAwaitsRecovery());
        last = now;
    }
    qv::setJournalStartHookForTests(nullptr);
    // Nothing is left beside the journal.
    EXPECT_FALSE(qv::pathExists(data_.journalPath() + ".new"));
}

}  // namespace
