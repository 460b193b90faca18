// The order-independent rename run, its failure report, the undo item of 功能列表
// and the journal on real folders under Wine: shifts, swaps and cycles in one
// click, names taken outside the run, two rows wanting one name, a vanished
// source, a run stopped between its phases (as if the program was killed) and
// finished or rolled back when the workbench opens again, and the undo after
// each. After every test every file's content is on the disk exactly once.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data_folder_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/popup_menu_picker_win.h"
#include "support/tempdir_win.h"
#include "support/trash_win.h"
#include "fileops/journal.h"
#include "fileops/move_engine.h"
#include "fileops/move_plan.h"
#include "fileops/operation_journal_win.h"
#include "features/workbench/workbench_window_win.h"

using namespace qvtest;
using qv::WorkbenchWindow;
using W = qv::WorkbenchWindow;

namespace {

using Files = std::map<std::string, std::string>;

// Content -> count for files whose contents are all different: each once.
std::map<std::string, int> eachOnce(const Files& files) {
    std::map<std::string, int> counts;
    for (const auto& [name, content] : files) counts[content] = 1;
    return counts;
}

class UndoTest : public MainWindowTest {
  public:
    void TearDown() override {
        WorkbenchWindow::setStopHookForTests(nullptr);
        if (WorkbenchWindow* open = WorkbenchWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        MainWindowTest::TearDown();
    }

    // Writes the files, lists `listed` (relative names, in this order) in the
    // main window with the folder as target path, and opens the workbench.
    WorkbenchWindow* openOn(const TempDir& dir, const Files& files, const TextList& listed) {
        for (const auto& [name, content] : files) EXPECT_TRUE(writeFile(dir / name, content));
        std::string text;
        for (const std::string& name : listed) text += (dir / name) + "\r\n";
        window_.on拖放对象_文件FilesDropped(text);
        window_.setTargetPath(dir.path());
        return reopen();
    }
    WorkbenchWindow* reopen() {
        if (WorkbenchWindow* open = WorkbenchWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu批量重命名, 0), 0);
        bench_ = WorkbenchWindow::current();
        qv::pumpMessages();
        return bench_;
    }

    HWND wb(int id) { return bench_->control(id); }
    void clickWb(int id) { SendMessageA(wb(id), BM_CLICK, 0, 0); }
    void menuWb(int id) { SendMessageA(bench_->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void setBox(int id, const std::string& text) { qv::setWindowText(wb(id), text); }
    std::string log() { return qv::windowText(wb(W::kId编辑框24)); }
    std::string nameCell(int row) { return bench_->table().cellText(row, qv::kNameColumn); }

    // Numbers every row with scheme I from `start`, the number alone as new name.
    void numberFrom(const std::string& start) {
        clickWb(W::kId单选框1);
        setBox(W::kId编辑框1, start);
        clickWb(W::kIdN文件名按钮1);
    }

    // A click that should show the closing report: its text, or "" when no
    // box came.
    // Clicks and answers the box that follows with `button`.
    std::string clickAndReadReport(int id, int button = IDOK,
                                   DWORD waitMs = DialogAnswerer::kDefaultWaitMs) {
        DialogAnswerer answerer(Answer::button(button), std::string(qv::kProgramTitle), waitMs);
        clickWb(id);
        if (!answerer.finish()) return std::string();
        return answerer.seen().text;
    }
    std::string undoAndReadReport() {
        DialogAnswerer answerer(Answer::button(IDOK), std::string(qv::kProgramTitle));
        menuWb(W::kMenu撤销上次操作);
        if (!answerer.finish()) return std::string();
        return answerer.seen().text;
    }

    DataFolder data_;
    WorkbenchWindow* bench_ = nullptr;
};

}  // namespace

TEST_F(UndoTest, ShiftingByOneMakesRoomForANewFirstPictureAndTheUndoTakesItBack) {
    TempDir dir;
    const Files before = {{"001.jpg", "first"},
                          {"002.jpg", "second"},
                          {"003.jpg", "third"},
                          {"004.jpg", "fourth"},
                          {"005.jpg", "fifth"}};
    ASSERT_NE(openOn(dir, before, {"001.jpg", "002.jpg", "003.jpg", "004.jpg", "005.jpg"}),
              nullptr);
    EXPECT_FALSE(bench_->undoAvailable());
    // Scheme III with "002" in its box, "N+↓（无文件名）", then Rename.
    setBox(W::kId编辑框3, "002");
    clickWb(W::kIdN文件名按钮1);
    clickWb(W::kId重命名按钮);
    const Files after = {{"002.jpg", "first"},
                         {"003.jpg", "second"},
                         {"004.jpg", "third"},
                         {"005.jpg", "fourth"},
                         {"006.jpg", "fifth"}};
    EXPECT_EQ(filesBelow(dir.path()), after);
    EXPECT_TRUE(bench_->undoAvailable());
    // The journal is in the data folder, and says the run ended.
    const qv::Journal journal = qv::readJournal(readFile(data_.journalPath()));
    EXPECT_EQ(journal.kind, qv::OperationKind::kRename);
    EXPECT_TRUE(journal.done);
    EXPECT_EQ(journal.moves.size(), 5u);

    // The table, reloaded, shows the new names; after the undo the old ones.
    menuWb(W::kMenu刷新列表单);
    EXPECT_EQ(nameCell(0), "002");
    const std::string logBefore = log();
    menuWb(W::kMenu撤销上次操作);  // nothing fails: no box
    EXPECT_EQ(filesBelow(dir.path()), before);
    EXPECT_FALSE(bench_->undoAvailable());
    for (int row = 0; row < 5; ++row) EXPECT_EQ(nameCell(row), "00" + std::to_string(row + 1));
    EXPECT_EQ(log().substr(logBefore.size()),
              "——————————\r\n撤销上次操作：重命名\r\n已移回 5 个文件\r\n——————————\r\n");
    EXPECT_EQ(contentsBelow({dir.path()}), eachOnce(before));
}

TEST_F(UndoTest, AThousandFilesShiftedByOneAndBack) {
    TempDir dir;
    Files before, after;
    TextList listed;
    auto name = [](int i) {
        const std::string digits = std::to_string(i);
        return std::string(4 - digits.size(), '0') + digits + ".dat";
    };
    for (int i = 1; i <= 1000; ++i) {
        before[name(i)] = "content " + std::to_string(i);
        after[name(i + 1)] = "content " + std::to_string(i);
        listed.push_back(name(i));
    }
    ASSERT_NE(openOn(dir, before, listed), nullptr);
    clickWb(W::kId单选框4);
    setBox(W::kId编辑框4, "0002");
    clickWb(W::kIdN文件名按钮1);
    clickWb(W::kId重命名按钮);
    EXPECT_EQ(filesBelow(dir.path()), after);
    menuWb(W::kMenu撤销上次操作);
    EXPECT_EQ(filesBelow(dir.path()), before);
}

TEST_F(UndoTest, SwapsAndCyclesSucceedInOneClick) {
    struct Case {
        const char* what;
        TextList listed;  // numbered 1, 2, 3 in this order
        Files after;
    } cases[] = {
        {"swap", {"2.txt", "1.txt"}, {{"1.txt", "two"}, {"2.txt", "one"}}},
        {"cycle of three",
         {"2.txt", "3.txt", "1.txt"},
         {{"1.txt", "two"}, {"2.txt", "three"}, {"3.txt", "one"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Files before = {{"1.txt", "one"}, {"2.txt", "two"}};
        if (c.listed.size() == 3) before["3.txt"] = "three";
        ASSERT_NE(openOn(dir, before, c.listed), nullptr);
        numberFrom("1");
        clickWb(W::kId重命名按钮);  // nothing fails: no box
        EXPECT_EQ(filesBelow(dir.path()), c.after);
        menuWb(W::kMenu撤销上次操作);
        EXPECT_EQ(filesBelow(dir.path()), before);
        EXPECT_EQ(contentsBelow({dir.path()}), eachOnce(before));
    }
}

// After an undo the rows are marked with the undo's own listing of the
// folder, brought up to date with its moves: the marks are those of a fresh
// look at the disk (a listing as it was before the undo would miss 5.txt and
// see 3.txt), then and after the next change of the new names.
TEST_F(UndoTest, TheMarksAfterAnUndoAreThoseOfAFreshLook) {
    TempDir dir;
    const Files before = {{"1.txt", "one"}, {"2.txt", "two"}, {"5.txt", "five"}};
    ASSERT_TRUE(writeFile(dir / "4.txt", "outside"));  // not in the table
    ASSERT_NE(openOn(dir, before, {"2.txt", "1.txt", "5.txt"}), nullptr);
    auto marks = [this] {
        TextList reasons;
        for (int row = 0; row < bench_->table().rowCount(); ++row)
            reasons.push_back(bench_->rowMarkReason(row));
        return reasons;
    };
    auto freshMarks = [&] {
        bench_->resumeIdleWork();  // forgets the listing and marks anew
        qv::pumpMessages();
        return marks();
    };
    numberFrom("1");  // 2 -> 1 and 1 -> 2 swap, 5 -> 3
    clickWb(W::kId重命名按钮);
    EXPECT_EQ(filesBelow(dir.path()).size(), 4u);
    menuWb(W::kMenu撤销上次操作);
    Files expected = before;
    expected["4.txt"] = "outside";
    EXPECT_EQ(filesBelow(dir.path()), expected);
    const TextList afterUndo = marks();
    EXPECT_EQ(afterUndo, TextList(3, std::string()));
    EXPECT_EQ(afterUndo, freshMarks());

    // Once more, and then the new names change.
    clickWb(W::kId重命名按钮);
    menuWb(W::kMenu撤销上次操作);
    EXPECT_EQ(filesBelow(dir.path()), expected);
    numberFrom("3");  // 1.txt -> 4.txt, taken by the file outside the table
    qv::pumpMessages();
    const TextList afterChange = marks();
    EXPECT_FALSE(afterChange[1].empty());
    EXPECT_EQ(afterChange, freshMarks());
}

TEST_F(UndoTest, RowsThatCannotBeRenamedAreReportedAndKeepTheirFiles) {
    struct Case {
        const char* what;
        Files before;
        TextList listed;
        std::function<void(UndoTest&, const TempDir&)> commands;
        Files after;
        std::string report;
    } cases[] = {
        {"a new name taken by a file outside the run, and the row waiting for it",
         {{"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "outside"}},
         {"1.txt", "2.txt"},
         [](UndoTest& t, const TempDir&) { t.numberFrom("2"); },
         {{"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "outside"}},
         "有 2 行的新文件名无法使用，这些行不会重命名：\r\n"
         "1.txt → 2.txt（目标位置已有同名文件或文件夹）\r\n"
         "2.txt → 3.txt（目标位置已有同名文件或文件夹）\r\n\r\n是否重命名其余的行？"},
        {"two rows want one name: the first in table order gets it",
         {{"xa.txt", "first"}, {"ya.txt", "second"}},
         {"xa.txt", "ya.txt"},
         [](UndoTest& t, const TempDir&) {
             t.setBox(W::kId编辑框12, "1");
             t.clickWb(W::kId去除按钮1);
         },
         {{"a.txt", "first"}, {"ya.txt", "second"}},
         "有 1 行的新文件名无法使用，这些行不会重命名：\r\n"
         "ya.txt → a.txt（与前面一行的新名称相同）\r\n\r\n是否重命名其余的行？"},
        {"a row whose source vanished",
         {{"a.txt", "A"}, {"b.txt", "B"}, {"c.txt", "C"}},
         {"a.txt", "b.txt", "c.txt"},
         [](UndoTest& t, const TempDir& dir) {
             t.clickWb(W::kId按钮8);
             DeleteFileA((dir / "b.txt").c_str());
         },
         {{"a&.txt", "A"}, {"c&.txt", "C"}},
         "有 1 行的新文件名无法使用，这些行不会重命名：\r\n"
         "b.txt → b&.txt（源文件已不存在）\r\n\r\n是否重命名其余的行？"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_NE(openOn(dir, c.before, c.listed), nullptr);
        c.commands(*this, dir);
        const Files onDisk = filesBelow(dir.path());
        // The rows that cannot be renamed are shown first; Yes renames the others.
        EXPECT_EQ(clickAndReadReport(W::kId重命名按钮, IDYES), c.report);
        EXPECT_EQ(filesBelow(dir.path()), c.after);
        EXPECT_EQ(contentsBelow({dir.path()}), eachOnce(onDisk));
        if (bench_->undoAvailable()) menuWb(W::kMenu撤销上次操作);
        EXPECT_EQ(filesBelow(dir.path()), onDisk);
    }
}

TEST_F(UndoTest, TheUndoNeverReplacesAndSaysWhatCouldNotGoBack) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {{"a.txt", "A"}, {"b.txt", "B"}}, {"a.txt", "b.txt"}), nullptr);
    clickWb(W::kId按钮8);  // a&, b&
    clickWb(W::kId重命名按钮);
    ASSERT_TRUE(writeFile(dir / "a.txt", "a newcomer"));
    const std::string logBefore = log();
    EXPECT_EQ(undoAndReadReport(),
              "撤销完毕，但有 1 个文件未能移回原处：\r\na.txt（目标位置已有同名文件或文件夹）");
    EXPECT_EQ(filesBelow(dir.path()),
              (Files{{"a.txt", "a newcomer"}, {"a&.txt", "A"}, {"b.txt", "B"}}));
    EXPECT_EQ(log().substr(logBefore.size()),
              "——————————\r\n撤销上次操作：重命名\r\n已移回 1 个文件\r\n"
              "有 1 个文件未能移回，留在原处\r\n——————————\r\n");
    EXPECT_FALSE(bench_->undoAvailable());
}

TEST_F(UndoTest, TheUndoItemIsTheLastOfTheMenuAndEnabledOnlyWhileThereIsSomethingToUndo) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {{"a.txt", "A"}}, {"a.txt"}), nullptr);
    auto look = [&] {
        PopupMenuPicker menu;
        PostMessageA(wb(W::kId超级列表框1), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 190));
        PostMessageA(wb(W::kId超级列表框1), WM_RBUTTONUP, 0, MAKELPARAM(300, 190));
        EXPECT_TRUE(menu.finish());
        qv::pumpMessages();
        return menu.itemStates();
    };
    using Items = std::vector<std::pair<std::string, bool>>;
    const Items closed = {{"按数字排列", false}, {"按文本排列", false},  {"按日期排列", false},
                          {"按逻辑排列", false}, {"刷新列表^单", false}, {"刷新列表^全", false},
                          {"正则替换…", false},  {"大小写转换", false},  {"按模板命名…", false},
                          {"撤销上次操作", true}};
    Items open = closed;
    open.back().second = false;
    EXPECT_EQ(look(), closed);
    clickWb(W::kId按钮8);
    clickWb(W::kId重命名按钮);
    EXPECT_EQ(look(), open);
    // A new workbench offers the undo of the last operation too.
    ASSERT_NE(reopen(), nullptr);
    EXPECT_EQ(look(), open);
    menuWb(W::kMenu撤销上次操作);
    EXPECT_EQ(look(), closed);
    // A disabled item does nothing, even when its command arrives.
    menuWb(W::kMenu撤销上次操作);
    EXPECT_EQ(filesBelow(dir.path()), (Files{{"a.txt", "A"}}));
}

// The program killed in the middle of a run (the test's stop hook ends the
// run there, leaving the journal and the files as they are): the next opening
// of the workbench finishes the run past its first phase (where one file of
// each swap takes a temporary name); stopped inside it, it rolls the run back.
// Either way the log box says which, and a finished run can be undone.
TEST_F(UndoTest, ARunCutOffIsFinishedOrRolledBackWhenTheWorkbenchOpensAgain) {
    const Files shiftBefore = {{"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "three"}};
    const Files swapsBefore = {
        {"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "three"}, {"4.txt", "four"}};
    struct Case {
        const char* what;
        Files before;
        TextList listed;  // numbered from `start` in this order
        const char* start;
        int phase;
        int stopAtCheckpoint;  // of that phase, from 0
        Files afterStop;       // besides the files under temporary names
        size_t temporaries;
        Files afterOpening;
        std::string logLine;
        bool undoable;
    } cases[] = {
        {"a shift, before its first move",
         shiftBefore,
         {"1.txt", "2.txt", "3.txt"},
         "2",
         2,
         0,
         shiftBefore,
         0,
         {{"2.txt", "one"}, {"3.txt", "two"}, {"4.txt", "three"}},
         "上次的重命名在中途被中断，已完成：3 个文件改为新名称",
         true},
        {"two swaps, between the two phases",
         swapsBefore,
         {"2.txt", "1.txt", "4.txt", "3.txt"},
         "1",
         2,
         0,
         {{"1.txt", "one"}, {"3.txt", "three"}},
         2,
         {{"1.txt", "two"}, {"2.txt", "one"}, {"3.txt", "four"}, {"4.txt", "three"}},
         "上次的重命名在中途被中断，已完成：4 个文件改为新名称",
         true},
        {"two swaps, inside the first phase",
         swapsBefore,
         {"2.txt", "1.txt", "4.txt", "3.txt"},
         "1",
         1,
         1,
         {{"1.txt", "one"}, {"3.txt", "three"}, {"4.txt", "four"}},
         1,
         swapsBefore,
         "上次的重命名在中途被中断，已回滚：1 个文件恢复原名",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_NE(openOn(dir, c.before, c.listed), nullptr);
        numberFrom(c.start);
        int seen = 0;
        WorkbenchWindow::setStopHookForTests(
            [&](int phase, size_t) { return phase == c.phase && seen++ == c.stopAtCheckpoint; });
        clickWb(W::kId重命名按钮);
        WorkbenchWindow::setStopHookForTests(nullptr);

        // What a killed program leaves: files under temporary names that the
        // program recognises, every content still there once.
        Files named, temporary;
        for (const auto& [name, content] : filesBelow(dir.path()))
            (qv::isTemporaryName(name) ? temporary : named)[name] = content;
        EXPECT_EQ(named, c.afterStop);
        EXPECT_EQ(temporary.size(), c.temporaries);
        EXPECT_EQ(contentsBelow({dir.path()}), eachOnce(c.before));

        ASSERT_NE(reopen(), nullptr);
        EXPECT_EQ(filesBelow(dir.path()), c.afterOpening);
        EXPECT_EQ(log(), std::string(W::kLogStartText) + "——————————\r\n" + c.logLine +
                             "\r\n——————————\r\n");
        EXPECT_EQ(bench_->undoAvailable(), c.undoable);
        if (c.undoable) menuWb(W::kMenu撤销上次操作);
        EXPECT_EQ(filesBelow(dir.path()), c.before);
        // Opened once more: nothing is left to recover.
        ASSERT_NE(reopen(), nullptr);
        EXPECT_EQ(log(), W::kLogStartText);
        EXPECT_EQ(filesBelow(dir.path()), c.before);
    }
}

// A run cut off in the window that made it, and the undo clicked there: the
// run is finished first, then undone, from a fresh look at the folder after
// the recovery's moves (the undo starts listing the folders of the window's
// last run before it reads the journal).
TEST_F(UndoTest, AnUndoAfterARunCutOffInTheSameWindowFinishesTheRunThenUndoesIt) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {{"1.txt", "one"}, {"2.txt", "two"}}, {"2.txt", "1.txt"}), nullptr);
    numberFrom("1");  // a swap
    clickWb(W::kId重命名按钮);
    const Files afterSwap = {{"1.txt", "two"}, {"2.txt", "one"}};
    ASSERT_EQ(filesBelow(dir.path()), afterSwap);
    numberFrom("3");  // two moves to free names
    int seen = 0;
    WorkbenchWindow::setStopHookForTests(
        [&](int phase, size_t) { return phase == 2 && seen++ == 1; });
    clickWb(W::kId重命名按钮);
    WorkbenchWindow::setStopHookForTests(nullptr);
    ASSERT_TRUE(qv::journalAwaitsRecovery());
    const Files cutOff = filesBelow(dir.path());
    EXPECT_EQ(cutOff.size(), 2u);
    EXPECT_EQ(cutOff.count("1.txt") + cutOff.count("2.txt"), 1u);  // one of them moved
    ASSERT_TRUE(bench_->undoAvailable());
    {
        // No closing report (a box would say what could not go back).
        DialogAnswerer report(Answer::button(IDOK), std::string(qv::kProgramTitle), 1000);
        menuWb(W::kMenu撤销上次操作);
        EXPECT_FALSE(report.finish()) << report.seen().text;
    }
    EXPECT_NE(log().find("上次的重命名在中途被中断，已完成"), std::string::npos) << log();
    EXPECT_NE(log().find("已移回 2 个文件"), std::string::npos) << log();
    EXPECT_EQ(filesBelow(dir.path()), afterSwap);
    EXPECT_FALSE(qv::journalAwaitsRecovery());
}

// A run cut off, and a new operation started before the workbench was opened
// again (as a second copy of the program would have): the journal is never
// emptied while it still needs recovery. The cut-off run is finished first,
// then the new one runs, and nothing stays under a temporary name.
TEST_F(UndoTest, ANewOperationRecoversACutOffRunFirst) {
    TempDir dir;
    const Files before = {{"1.txt", "one"}, {"2.txt", "two"}};
    ASSERT_NE(openOn(dir, before, {"2.txt", "1.txt"}), nullptr);
    numberFrom("1");  // a swap: one file takes a temporary name
    WorkbenchWindow::setStopHookForTests([](int phase, size_t) { return phase == 2; });
    clickWb(W::kId重命名按钮);
    WorkbenchWindow::setStopHookForTests(nullptr);
    ASSERT_TRUE(qv::journalAwaitsRecovery());
    // A core-level start of a new journal refuses to empty it.
    {
        qv::JournalFile journal;
        EXPECT_FALSE(journal.start());
    }
    EXPECT_TRUE(qv::journalAwaitsRecovery());

    // Letter distribution from the same window: the cut-off run is finished
    // first, then the files go into their letter folders.
    DialogAnswerer answerer({DialogStep{Answer::button(IDYES), std::string(qv::kProgramTitle), {}}});
    clickWb(W::kId按钮7);
    answerer.finish();
    EXPECT_NE(log().find("上次的重命名在中途被中断，已完成：2 个文件改为新名称"), std::string::npos)
        << log();
    for (const auto& [name, content] : filesBelow(dir.path()))
        EXPECT_FALSE(qv::isTemporaryName(name.substr(name.rfind('\\') + 1))) << name;
    EXPECT_EQ(contentsBelow({dir.path()}), eachOnce(before));
    EXPECT_FALSE(qv::journalAwaitsRecovery());
}

// The undo of a cycle while the file now under one of its names is held open
// by another program: the move out of that name fails, and the files of the
// cycle end under names the user knows, none under a temporary name; the
// report names the rows.
TEST_F(UndoTest, TheUndoOfACycleWithAFileHeldOpenLeavesNoTemporaryName) {
    const Files before = {{"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "three"}};
    const Files renamed = {{"1.txt", "two"}, {"2.txt", "three"}, {"3.txt", "one"}};
    for (const char* held : {"1.txt", "2.txt", "3.txt"}) {
        SCOPED_TRACE(held);
        TempDir dir;
        ASSERT_NE(openOn(dir, before, {"2.txt", "3.txt", "1.txt"}), nullptr);
        numberFrom("1");  // 2 -> 1, 3 -> 2, 1 -> 3: a cycle of three
        clickWb(W::kId重命名按钮);
        ASSERT_EQ(filesBelow(dir.path()), renamed);
        HANDLE open = CreateFileW(qv::wideOf(dir / held).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(open, INVALID_HANDLE_VALUE);
        const std::string report = undoAndReadReport();
        CloseHandle(open);
        EXPECT_EQ(filesBelow(dir.path()), renamed);
        EXPECT_EQ(report.rfind("撤销完毕，但有 3 个文件未能移回原处：", 0), 0u) << report;
    }
}

// Two names that the file system takes for one: the small Roman numeral ⅰ and
// the capital Ⅰ. A swap through them (ⅰ.txt to x.txt, x.txt to Ⅰ.txt) is a
// cycle, and succeeds, planned and run on a real folder as the window does.
TEST_F(UndoTest, ASwapThroughASmallAndACapitalRomanNumeralSucceeds) {
    TempDir dir;
    const std::string small = "ⅰ.txt", capital = "Ⅰ.txt";
    ASSERT_TRUE(writeFile(dir / small, "one"));
    ASSERT_TRUE(writeFile(dir / "x.txt", "two"));
    const std::vector<qv::MoveRequest> requests = {{dir / small, dir / "x.txt"},
                                                   {dir / "x.txt", dir / capital}};
    const qv::FolderListingProbe names([] {});
    const qv::MovePlan plan =
        qv::planMoves(requests, names, qv::TemporaryNames::kCyclesOnly, qv::newRunId());
    EXPECT_TRUE(plan.refused.empty());
    qv::JournalFile journal;
    qv::PlatformMovePorts ports(journal, nullptr, nullptr);
    const qv::RunResult result = qv::runPlan(qv::OperationKind::kRename, "1", plan, {}, ports);
    journal.close();
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(filesBelow(dir.path()), (Files{{"x.txt", "one"}, {capital, "two"}}));
}

namespace {

// A probe answers for the path as a fresh listing of its folder does: whether
// it is there, and which file it is.
void expectAnswersAsFresh(const qv::FolderListingProbe& probe,
                          const qv::FolderListingProbe& fresh, const std::string& path) {
    EXPECT_EQ(probe.exists(path), fresh.exists(path));
    const std::optional<qv::MovedFileId> was = probe.identity(path);
    const std::optional<qv::MovedFileId> is = fresh.identity(path);
    ASSERT_EQ(was.has_value(), is.has_value());
    if (was) {
        EXPECT_EQ(was->index, is->index);
    }
}

}  // namespace

// The listing that the undo hands to the marking follows its moves all at
// once: after a swap, a move to a free name and a change of case, it answers
// for every name as a fresh listing of the folder does, each file with its
// identity (moved one after the other, the swap lost a file).
TEST_F(UndoTest, TheListingFollowsTheMovesAsAFreshListingSeesThem) {
    TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "e.txt", "outside.txt"})
        ASSERT_TRUE(writeFile(dir / name, name));
    qv::FolderListingProbe followed(nullptr);
    EXPECT_TRUE(followed.exists(dir / "a.txt"));  // lists the folder
    const std::vector<std::pair<std::string, std::string>> moves = {
        {dir / "a.txt", dir / "b.txt"}, {dir / "b.txt", dir / "a.txt"},
        {dir / "c.txt", dir / "d.txt"}, {dir / "e.txt", dir / "E.txt"}};
    auto move = [&](const std::string& from, const std::string& to) {
        return MoveFileW(qv::wideOf(from).c_str(), qv::wideOf(to).c_str()) != FALSE;
    };
    ASSERT_TRUE(move(dir / "a.txt", dir / "swap.tmp"));
    ASSERT_TRUE(move(dir / "b.txt", dir / "a.txt"));
    ASSERT_TRUE(move(dir / "swap.tmp", dir / "b.txt"));
    ASSERT_TRUE(move(dir / "c.txt", dir / "d.txt"));
    ASSERT_TRUE(move(dir / "e.txt", dir / "E.txt"));
    ASSERT_TRUE(followed.followMoves(moves));
    const qv::FolderListingProbe fresh(nullptr);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "E.txt", "outside.txt",
                             "swap.tmp"}) {
        SCOPED_TRACE(name);
        expectAnswersAsFresh(followed, fresh, dir / name);
    }
    // A move out of the folders listed is not followed, and changes nothing.
    EXPECT_FALSE(followed.followMoves({{dir / "d.txt", "Q:\\elsewhere\\d.txt"}}));
    EXPECT_TRUE(followed.exists(dir / "d.txt"));
}

// The undo lists its folders on another thread while it plans. A probe that
// lists folders ahead answers for every name as a fresh listing does: in a
// folder it listed ahead, in one it was not given, and in one that is not
// there. What it listed ahead and nobody looked at before files moved is not
// trusted after the moves: that folder is listed anew.
TEST_F(UndoTest, TheListingAheadAnswersAsAFreshListing) {
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryW(qv::wideOf(dir / "one").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(qv::wideOf(dir / "two").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(qv::wideOf(dir / "three").c_str(), nullptr));
    for (const char* name : {"one\\a.txt", "one\\B.txt", "two\\c.txt", "three\\d.txt", "e.txt"})
        ASSERT_TRUE(writeFile(dir / name, name));
    const std::vector<std::string> folders = {dir / "gone\\", dir / "one\\", dir / "ONE\\",
                                              dir / "two\\", dir.path() + "\\"};
    qv::FolderListingProbe ahead(nullptr);
    ahead.listAhead(folders);
    const qv::FolderListingProbe fresh(nullptr);
    for (const char* name : {"one\\a.txt", "ONE\\b.txt", "one\\x.txt", "two\\c.txt",
                             "three\\d.txt", "three\\x.txt", "e.txt", "gone\\a.txt", "one",
                             "x.txt"}) {
        SCOPED_TRACE(name);
        expectAnswersAsFresh(ahead, fresh, dir / name);
    }

    // "two" is listed ahead (the folder after it has been looked at), then a
    // file comes into it; after the moves are followed it is seen.
    qv::FolderListingProbe listed(nullptr);
    listed.listAhead({dir / "two\\", dir / "three\\"});
    EXPECT_TRUE(listed.exists(dir / "three\\d.txt"));
    ASSERT_TRUE(writeFile(dir / "two\\new.txt", "new"));
    ASSERT_TRUE(listed.followMoves({}));
    EXPECT_TRUE(listed.exists(dir / "two\\new.txt"));
    EXPECT_TRUE(listed.exists(dir / "two\\c.txt"));
}

// The undo goes by the file, not by its name: a file renamed by the run and
// then renamed again by the user, with a new file under the run's name, stays
// where the user put it, and the new file keeps its name.
TEST_F(UndoTest, TheUndoLeavesAFileThatTookTheNameMeanwhileAlone) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {{"a.txt", "A"}, {"x.txt", "X"}}, {"a.txt", "x.txt"}), nullptr);
    setBox(W::kId编辑框20, "1");
    clickWb(W::kId按钮8);  // a1, x1
    EXPECT_EQ(clickAndReadReport(W::kId重命名按钮, IDOK, 1000), "");
    ASSERT_EQ(filesBelow(dir.path()), (Files{{"a1.txt", "A"}, {"x1.txt", "X"}}));
    ASSERT_TRUE(MoveFileW(qv::wideOf(dir / "a1.txt").c_str(), qv::wideOf(dir / "c.txt").c_str()));
    ASSERT_TRUE(writeFile(dir / "a1.txt", "new a1"));
    const std::string report = undoAndReadReport();
    EXPECT_EQ(report.rfind("撤销完毕，但有 1 个文件未能移回原处：", 0), 0u) << report;
    EXPECT_NE(report.find("该位置已是另一个文件"), std::string::npos) << report;
    EXPECT_EQ(filesBelow(dir.path()),
              (Files{{"a1.txt", "new a1"}, {"c.txt", "A"}, {"x.txt", "X"}}));
}
