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
#include "popup_menu_picker_win.h"
#include "main/msgbox_win.h"
#include "main/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/tempdir_win.h"
#include "support/trash_win.h"
#include "workbench/journal.h"
#include "workbench/move_plan.h"
#include "workbench/operation_journal_win.h"
#include "workbench/workbench_window_win.h"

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
    std::string clickAndReadReport(int id) {
        DialogAnswerer answerer(Answer::button(IDOK), std::string(qv::kProgramTitle));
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
         "重命名完毕，但有 2 行未能重命名：\r\n1.txt（目标位置已有同名文件或文件夹）\r\n"
         "2.txt（目标位置已有同名文件或文件夹）"},
        {"two rows want one name: the first in table order gets it",
         {{"xa.txt", "first"}, {"ya.txt", "second"}},
         {"xa.txt", "ya.txt"},
         [](UndoTest& t, const TempDir&) {
             t.setBox(W::kId编辑框12, "1");
             t.clickWb(W::kId去除按钮1);
         },
         {{"a.txt", "first"}, {"ya.txt", "second"}},
         "重命名完毕，但有 1 行未能重命名：\r\nya.txt（与前面一行的新名称相同）"},
        {"a row whose source vanished",
         {{"a.txt", "A"}, {"b.txt", "B"}, {"c.txt", "C"}},
         {"a.txt", "b.txt", "c.txt"},
         [](UndoTest& t, const TempDir& dir) {
             t.clickWb(W::kId按钮8);
             DeleteFileA((dir / "b.txt").c_str());
         },
         {{"a&.txt", "A"}, {"c&.txt", "C"}},
         "重命名完毕，但有 1 行未能重命名：\r\nb.txt（源文件已不存在）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_NE(openOn(dir, c.before, c.listed), nullptr);
        c.commands(*this, dir);
        const Files onDisk = filesBelow(dir.path());
        EXPECT_EQ(clickAndReadReport(W::kId重命名按钮), c.report);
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

// The program killed between the two phases (the test's stop hook ends the
// run there, leaving the journal and the files as they are): the next opening
// of the workbench finishes the run; stopped inside the first phase, it rolls
// it back. Either way the log box says which, and a finished run can be undone.
TEST_F(UndoTest, ARunCutOffIsFinishedOrRolledBackWhenTheWorkbenchOpensAgain) {
    struct Case {
        const char* what;
        int phase;
        size_t stopAt;
        Files afterStop;  // besides the files under temporary names
        Files afterOpening;
        std::string logLine;
        bool undoable;
    } cases[] = {
        {"between the two phases",
         2,
         0,
         {},
         {{"2.txt", "one"}, {"3.txt", "two"}, {"4.txt", "three"}},
         "上次的重命名在中途被中断，已完成：3 个文件改为新名称",
         true},
        {"inside the first phase",
         1,
         2,
         {{"3.txt", "three"}},
         {{"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "three"}},
         "上次的重命名在中途被中断，已回滚：2 个文件恢复原名",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Files before = {{"1.txt", "one"}, {"2.txt", "two"}, {"3.txt", "three"}};
        ASSERT_NE(openOn(dir, before, {"1.txt", "2.txt", "3.txt"}), nullptr);
        numberFrom("2");
        WorkbenchWindow::setStopHookForTests(
            [&](int phase, size_t index) { return phase == c.phase && index == c.stopAt; });
        clickWb(W::kId重命名按钮);
        WorkbenchWindow::setStopHookForTests(nullptr);

        // What a killed program leaves: files under temporary names that the
        // program recognises, every content still there once.
        Files named, temporary;
        for (const auto& [name, content] : filesBelow(dir.path()))
            (qv::isTemporaryName(name) ? temporary : named)[name] = content;
        EXPECT_EQ(named, c.afterStop);
        EXPECT_EQ(temporary.size(), 3 - c.afterStop.size());
        EXPECT_EQ(contentsBelow({dir.path()}), eachOnce(before));

        ASSERT_NE(reopen(), nullptr);
        EXPECT_EQ(filesBelow(dir.path()), c.afterOpening);
        EXPECT_EQ(log(), std::string(W::kLogStartText) + "——————————\r\n" + c.logLine +
                             "\r\n——————————\r\n");
        EXPECT_EQ(bench_->undoAvailable(), c.undoable);
        if (c.undoable) menuWb(W::kMenu撤销上次操作);
        EXPECT_EQ(filesBelow(dir.path()), before);
        // Opened once more: nothing is left to recover.
        ASSERT_NE(reopen(), nullptr);
        EXPECT_EQ(log(), W::kLogStartText);
        EXPECT_EQ(filesBelow(dir.path()), before);
    }
}

TEST_F(UndoTest, AJournalThatCannotBeReadMovesNothingAndIsReported) {
    TempDir dir;
    ASSERT_TRUE(writeFile(data_.journalPath(), "this is no journal\nat all\n"));
    ASSERT_NE(openOn(dir, {{"a.txt", "A"}}, {"a.txt"}), nullptr);
    EXPECT_EQ(log(), std::string(W::kLogStartText) +
                         "——————————\r\n上次操作的记录无法读取，没有据此移动任何文件\r\n"
                         "——————————\r\n");
    EXPECT_FALSE(bench_->undoAvailable());
    EXPECT_EQ(filesBelow(dir.path()), (Files{{"a.txt", "A"}}));
}

TEST_F(UndoTest, WithoutAJournalFolderOverrideTheJournalLivesInTheApplicationDataFolder) {
    wchar_t saved[MAX_PATH] = {};
    GetEnvironmentVariableW(L"QUORVANE_DATA_DIR", saved, MAX_PATH);
    SetEnvironmentVariableW(L"QUORVANE_DATA_DIR", nullptr);
    const std::wstring folder = qv::programDataFolder();
    SetEnvironmentVariableW(L"QUORVANE_DATA_DIR", saved);
    ASSERT_GT(folder.size(), 10u);
    EXPECT_EQ(folder.substr(folder.size() - 9), L"\\Quorvane");
    char shown[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, shown, sizeof(shown), nullptr, nullptr);
    std::printf("application data folder: %s\n", shown);
}

TEST_F(UndoTest, WhenTheJournalCannotBeWrittenNothingMovesAndTheUserIsTold) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {{"a.txt", "A"}, {"b.txt", "B"}}, {"a.txt", "b.txt"}), nullptr);
    // A data folder below a file can never be made.
    const std::string blocked = dir / "a.txt\\data";
    SetEnvironmentVariableW(L"QUORVANE_DATA_DIR", qv::toWide936(blocked).c_str());
    clickWb(W::kId按钮8);
    const std::string told = clickAndReadReport(W::kId重命名按钮);
    EXPECT_EQ(told.rfind("无法写入操作记录，本次没有移动任何文件：\r\n", 0), 0u) << told;
    EXPECT_EQ(filesBelow(dir.path()), (Files{{"a.txt", "A"}, {"b.txt", "B"}}));

    DialogAnswerer answerer({DialogStep{Answer::button(IDYES), std::string(qv::kProgramTitle), {}},
                             DialogStep{Answer::button(IDOK), std::string(qv::kProgramTitle), {}}});
    clickWb(W::kId按钮7);
    ASSERT_TRUE(answerer.finish());
    EXPECT_EQ(answerer.seen(1).text.rfind("无法写入操作记录", 0), 0u);
    EXPECT_EQ(filesBelow(dir.path()), (Files{{"a.txt", "A"}, {"b.txt", "B"}}));
    EXPECT_EQ(listTree(dir.path()).size(), 2u);  // no letter folder either
    EXPECT_FALSE(bench_->undoAvailable());
}
