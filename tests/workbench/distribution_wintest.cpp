// The distribution panel of the rename workbench under Wine: the log box, the
// letter and numeric distribution scripts, the scheme boxes and the manual,
// driven by real button clicks with the message boxes answered, and checked on
// real temporary folders and in the log box.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data_folder_win.h"
#include "features/workbench/distribution/distribution.h"
#include "features/workbench/distribution/letters.h"
#include "features/workbench/distribution/ranges.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/tempdir_win.h"
#include "support/trash_win.h"
#include "features/workbench/workbench_window_win.h"

using namespace qvtest;
using qv::WorkbenchWindow;
using W = qv::WorkbenchWindow;

namespace {

// Every script run's log block starts and ends with kRule, kStart is its second line, and
// kElapsedHead opens the timing line that isElapsedLine checks.
const std::string kRule = "——————————";
const std::string kStart = "正在进行初始化脚本";
const std::string kElapsedHead = "脚本运行完毕 耗时：";

using Files = std::map<std::string, std::string>;

// Every folder below `root`, relative, without its closing backslash.
std::vector<std::string> foldersBelow(const std::string& root) {
    // listTree marks a folder by a closing backslash, so only those entries are kept, with the
    // backslash cut off. The sort lets tests compare against an expected list whatever order the
    // disk lists in.
    std::vector<std::string> folders;
    for (const std::string& rel : listTree(root)) {
        if (!rel.empty() && rel.back() == '\\') folders.push_back(rel.substr(0, rel.size() - 1));
    }
    return sorted(folders);
}

// The lines of a log text, each of which must end in CR LF.
std::vector<std::string> linesOf(const std::string& text, bool* complete) {
    // Splits at each CR LF. A last piece without CR LF is still returned, but clears *complete;
    // empty text gives no lines and leaves *complete true. For example, "a\r\nb" gives {"a", "b"}
    // with complete false, and "a\r\n\r\n" gives {"a", ""} with complete true.
    std::vector<std::string> lines;
    size_t at = 0;
    *complete = true;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            *complete = false;
            break;
        }
        lines.push_back(text.substr(at, end - at));
        // Skips both characters of CR LF, so the next line starts after them.
        at = end + 2;
    }
    return lines;
}

// Accepts kElapsedHead, then one or more ASCII digits, then "ms". The size test needs room for at
// least one digit, so kElapsedHead + "ms" fails and kElapsedHead + "15ms" passes.
bool isElapsedLine(const std::string& line) {
    if (line.size() <= kElapsedHead.size() + 2) return false;
    if (line.compare(0, kElapsedHead.size(), kElapsedHead) != 0) return false;
    if (line.compare(line.size() - 2, 2, "ms") != 0) return false;
    for (size_t i = kElapsedHead.size(); i < line.size() - 2; ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
    }
    return true;
}

// Keeps the ids in the order the dialog listed its buttons, so tests also check that order, such
// as Yes before No.
std::vector<int> buttonIds(const SeenDialog& seen) {
    std::vector<int> ids;
    for (const auto& b : seen.buttons) ids.push_back(b.first);
    return ids;
}

// Runs the workbench tests on the main window of MainWindowTest, with the data folder swapped for
// a temporary one.
class DistributionTest : public MainWindowTest {
  public:
    void TearDown() override {
        // A workbench is still open here only if a test stopped before its own DestroyWindow.
        // Pumping afterwards lets the destruction finish before the main window is torn down.
        if (WorkbenchWindow* open = WorkbenchWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        MainWindowTest::TearDown();
    }

    // Writes each file (relative path → content), lists them in the main
    // window in the given order with the folder as target path, and opens the
    // workbench on them.
    WorkbenchWindow* openOn(const TempDir& dir,
                            const std::vector<std::pair<std::string, std::string>>& files) {
        // Each full path ends in CR LF, the form the main window's drop handler is given here. A
        // failed write is reported but the listing goes on.
        std::string text;
        for (const auto& f : files) {
            EXPECT_TRUE(writeFile(dir / f.first, f.second));
            text += (dir / f.first) + "\r\n";
        }
        window_.on拖放对象_文件FilesDropped(text);
        window_.setTargetPath(dir.path());
        // Opens the workbench through the main window's menu command, as a user would. The pump
        // lets it finish building before the test drives it. bench_ is null if no workbench
        // opened, which callers assert against.
        SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu批量重命名, 0), 0);
        bench_ = WorkbenchWindow::current();
        qv::pumpMessages();
        return bench_;
    }

    HWND wb(int id) { return bench_->control(id); }
    void clickWb(int id) { SendMessageA(wb(id), BM_CLICK, 0, 0); }
    void setBox(int id, const std::string& text) { qv::setWindowText(wb(id), text); }
    // The log is read straight from the edit box kId编辑框24, so tests see exactly what the user
    // would.
    std::string log() { return qv::windowText(wb(W::kId编辑框24)); }
    // Only BST_CHECKED counts. An indeterminate state reads as not ticked.
    bool ticked(int id) { return SendMessageA(wb(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

    // Clicks a script button and answers its confirmation with `answer`;
    // returns what the confirmation showed.
    SeenDialog runScript(int button, Answer answer) {
        // The answerer has to exist before the click, because the click does not return until the
        // modal box has been answered.
        DialogAnswerer answerer(answer, std::string(qv::kProgramTitle));
        clickWb(button);
        EXPECT_TRUE(answerer.finish());
        return answerer.seen();
    }

    // Clicks a script button, answers its confirmation with Yes and the
    // closing report with OK; returns the report's text.
    std::string runScriptWithReport(int button) {
        // Two steps in order: Yes to the confirmation, then OK to the report that follows. seen(1)
        // is the second box, the report.
        DialogAnswerer answerer(
            {DialogStep{Answer::button(IDYES), std::string(qv::kProgramTitle), {}},
             DialogStep{Answer::button(IDOK), std::string(qv::kProgramTitle), {}}});
        clickWb(button);
        EXPECT_TRUE(answerer.finish());
        return answerer.seen(1).text;
    }

    // Holds QUORVANE_DATA_DIR on a fresh temporary folder for the whole test. The undo tests read
    // the last operation's journal from there.
    DataFolder data_;
    WorkbenchWindow* bench_ = nullptr;
};

// Pads the number to two digits, so f01.txt to f99.txt list in row order. For example, count 12
// gives f01.txt … f12.txt with contents "content 1" … "content 12".
std::vector<std::pair<std::string, std::string>> numberedFiles(int count) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 1; i <= count; ++i) {
        const std::string name = "f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt";
        files.push_back({name, "content " + std::to_string(i)});
    }
    return files;
}

}  // namespace

// ---- The log box ---------------------------------------------------------

TEST_F(DistributionTest, TheLogBoxStartsWithItsHeadingAndEveryLineIsAddedAtItsEnd) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {{"a.txt", "a"}}), nullptr);
    // A freshly opened workbench shows only the heading line.
    EXPECT_EQ(log(), "——————LOG——————\r\n");

    // Each expected text includes the lines of the earlier cases, because the log is never cleared
    // between them. An empty line still gets its CR LF.
    struct Case {
        std::string line;
        std::string expected;
    } cases[] = {
        {"first", "——————LOG——————\r\nfirst\r\n"},
        {"", "——————LOG——————\r\nfirst\r\n\r\n"},
        {"张三 ＡＢ", "——————LOG——————\r\nfirst\r\n\r\n张三 ＡＢ\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The caret put elsewhere first: the line still goes to the end.
        SendMessageA(wb(W::kId编辑框24), EM_SETSEL, 0, 3);
        bench_->appendLogLine(c.line);
        EXPECT_EQ(log(), c.expected);
    }
}

// ---- Letter distribution ---------------------------------------------------

TEST_F(DistributionTest, LetterDistributionFilesEveryListedFileByItsFirstLetter) {
    TempDir dir;
    // B\banana.txt exists before the run, so the listed banana.txt has to stay put rather than
    // overwrite it.
    ASSERT_TRUE(makeDirs(dir / "B"));
    ASSERT_TRUE(writeFile(dir / "B\\banana.txt", "already there"));
    const std::vector<std::pair<std::string, std::string>> listed = {
        {"apple.txt", "apple"},
        {"Zebra.doc", "zebra"},
        {"张三.txt", "zhang"},
        {"《三国》.txt", "sanguo"},
        {"3d.txt", "digit"},
        {"_notes", "underscore"},
        {"Ａbc.txt", "fullwidth A"},
        {"banana.txt", "new banana"},        // B\banana.txt exists: stays
        {"sub\\apple.txt", "second apple"},  // same name as the first row: stays
    };
    ASSERT_NE(openOn(dir, listed), nullptr);
    // Keeps the log as it was, so only the part this run adds is checked below.
    const std::string logBefore = log();

    DialogAnswerer answerer(
        {DialogStep{Answer::button(IDYES), std::string(qv::kProgramTitle), {}},
         DialogStep{Answer::button(IDOK), std::string(qv::kProgramTitle), {}}});
    clickWb(W::kId按钮7);
    ASSERT_TRUE(answerer.finish());
    const SeenDialog& asked = answerer.seen(0);
    EXPECT_EQ(asked.caption, qv::kProgramTitle);
    EXPECT_EQ(asked.text, qv::kLetterDistributionQuestion);
    // The question offers Yes and No, in that order.
    EXPECT_EQ(buttonIds(asked), (std::vector<int>{IDYES, IDNO}));
    // The two files that stayed are named in one report.
    EXPECT_EQ(answerer.seen(1).text,
              "分配完毕，但有 2 个文件未能移动：\r\nbanana.txt（目标位置已有同名文件或文件夹）"
              "\r\napple.txt（目标位置已有同名文件或文件夹）");
    EXPECT_EQ(buttonIds(answerer.seen(1)), std::vector<int>{IDOK});

    // In this data, Chinese names go under the Latin letter folder shown, a digit or underscore
    // start goes to "#", and full-width Ａ goes to A. sub\apple.txt stays because the first row
    // already took A\apple.txt.
    const Files expected = {
        {"A\\apple.txt", "apple"},      {"Z\\Zebra.doc", "zebra"},
        {"Z\\张三.txt", "zhang"},       {"S\\《三国》.txt", "sanguo"},
        {"#\\3d.txt", "digit"},         {"#\\_notes", "underscore"},
        {"A\\Ａbc.txt", "fullwidth A"}, {"B\\banana.txt", "already there"},
        {"banana.txt", "new banana"},   {"sub\\apple.txt", "second apple"},
    };
    EXPECT_EQ(filesBelow(dir.path()), expected);
    // Every folder of letterFolders is made, including letters no file starts with.
    for (const std::string& folder : qv::letterFolders()) {
        EXPECT_TRUE(qv::isDirectory(dir / folder)) << folder;
    }
    // The table still shows the old locations.
    EXPECT_EQ(bench_->table().cellText(0, 0), dir.path() + "\\");
    EXPECT_EQ(bench_->table().rowCount(), static_cast<int>(listed.size()));

    const std::string after = log();
    // The run only appends to the log, so the old text must be an unchanged prefix.
    ASSERT_EQ(after.compare(0, logBefore.size(), logBefore), 0);
    bool complete = false;
    const std::vector<std::string> lines = linesOf(after.substr(logBefore.size()), &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], kRule);
    EXPECT_EQ(lines[1], kStart);
    EXPECT_EQ(lines[2], "方案选择：字母分配");
    EXPECT_EQ(lines[3], "字母目录A-Z已创建完毕");
    EXPECT_EQ(lines[4], "非字母目录#已创建完毕");
    EXPECT_TRUE(isElapsedLine(lines[5])) << lines[5];
    EXPECT_EQ(lines[6], kRule);
}

// Each case gets its own folder and workbench, destroyed at the end, so the next openOn builds a
// fresh one.
TEST_F(DistributionTest, ARefusedConfirmationChangesNothing) {
    struct Case {
        const char* what;
        int button;
        Answer answer;
    } cases[] = {
        {"letter, No", W::kId按钮7, Answer::button(IDNO)},
        {"letter, close box", W::kId按钮7, Answer::close()},
        {"numeric, No", W::kId按钮9, Answer::button(IDNO)},
        {"numeric, Esc", W::kId按钮9, Answer::key(VK_ESCAPE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_NE(openOn(dir, numberedFiles(12)), nullptr);
        const Files before = filesBelow(dir.path());
        const std::string logBefore = log();
        runScript(c.button, c.answer);
        EXPECT_EQ(filesBelow(dir.path()), before);
        // Declining must not leave even empty range folders behind.
        EXPECT_TRUE(foldersBelow(dir.path()).empty());
        EXPECT_EQ(log(), logBefore);
        DestroyWindow(bench_->hwnd());
        qv::pumpMessages();
    }
}

// ---- Numeric distribution ----------------------------------------------------

TEST_F(DistributionTest, NumericDistributionMovesRunsOfRowsIntoRangeFolders) {
    // Folder names are first-last row numbers. Every folder but the last ends at k × per-folder
    // count, and the last ends at the row count. So share 6 of 10 gives 2 rows each and a last
    // folder "11-10" holding none. Share 9 of 5 gives "6-6" to "8-8" empty and "9-5".
    struct Case {
        const char* what;
        int rows;
        bool share;
        std::string box;
        std::string perFolderLine;
        std::vector<std::string> folders;  // in creation order: row runs in order
        std::string note = "";             // after the question, more shares than rows
    } cases[] = {
        {"share 4 of 10", 10, true, "4", "每份文件数：3", {"1-3", "4-6", "7-9", "10-10"}},
        {"share 6 of 10",
         10,
         true,
         "6",
         "每份文件数：2",
         {"1-2", "3-4", "5-6", "7-8", "9-10", "11-10"}},
        {"share 9 of 5",
         5,
         true,
         "9",
         "每份文件数：1",
         {"1-1", "2-2", "3-3", "4-4", "5-5", "6-6", "7-7", "8-8", "9-5"},
         "\r\n\r\n份数（9）多于文件数（5）：将创建 9 个子目录，其中 4 个为空。"},
        {"share 1 of 7", 7, true, "1", "每份文件数：7", {"1-7"}},
        {"count 4 of 10", 10, false, "4", "每份文件数：4", {"1-4", "5-8", "9-10"}},
        {"count 5 of 10, exact", 10, false, "5", "每份文件数：5", {"1-5", "6-10"}},
        {"count typed with blank and letters",
         10,
         false,
         " 3ab",
         "每份文件数： 3ab",
         {"1-3", "4-6", "7-9", "10-10"}},
        {"count full-width", 10, false, "７", "每份文件数：７", {"1-7", "8-10"}},
        {"count above the rows", 3, false, "50", "每份文件数：50", {"1-3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto listed = numberedFiles(c.rows);
        ASSERT_NE(openOn(dir, listed), nullptr);
        // Picks the scheme first and then types into that scheme's own box: kId编辑框25 for share,
        // kId编辑框26 for count.
        clickWb(c.share ? W::kId选择框1 : W::kId选择框2);
        setBox(c.share ? W::kId编辑框25 : W::kId编辑框26, c.box);
        const std::string logBefore = log();

        const SeenDialog asked = runScript(W::kId按钮9, Answer::button(IDYES));
        EXPECT_EQ(asked.caption, qv::kProgramTitle);
        EXPECT_EQ(asked.text, qv::kNumericDistributionQuestion + c.note);

        // Sorted both ways, because foldersBelow does not list in creation order.
        EXPECT_EQ(foldersBelow(dir.path()), sorted(c.folders));
        // Each row j goes to the folder whose range holds j.
        Files expected;
        // Rebuilds the expected layout from the ranges: row j goes to the first folder whose range
        // holds it, so empty ranges such as "11-10" never match.
        for (int j = 1; j <= c.rows; ++j) {
            std::string folder;
            for (const std::string& f : c.folders) {
                const int first = std::stoi(f.substr(0, f.find('-')));
                const int last = std::stoi(f.substr(f.find('-') + 1));
                if (first <= j && j <= last) {
                    folder = f;
                    break;
                }
            }
            ASSERT_FALSE(folder.empty()) << "row " << j;
            expected[folder + "\\" + listed[j - 1].first] = listed[j - 1].second;
        }
        EXPECT_EQ(filesBelow(dir.path()), expected);

        bool complete = false;
        const std::vector<std::string> lines = linesOf(log().substr(logBefore.size()), &complete);
        EXPECT_TRUE(complete);
        // Unlike letter distribution, this run logs no folder-creation lines, only the scheme and
        // the per-folder line.
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[0], kRule);
        EXPECT_EQ(lines[1], kStart);
        EXPECT_EQ(lines[2], c.share ? "方案选择：平均分配" : "方案选择：按数分配");
        EXPECT_EQ(lines[3], c.perFolderLine);
        EXPECT_TRUE(isElapsedLine(lines[4])) << lines[4];
        EXPECT_EQ(lines[5], kRule);
        DestroyWindow(bench_->hwnd());
        qv::pumpMessages();
    }
}

// The count is checked only after the user answers Yes. The rejection is a second, OK-only box,
// and the log stays untouched.
TEST_F(DistributionTest, ACountBelowOneShowsAFriendlyBoxAndCreatesNothing) {
    struct Case {
        const char* what;
        bool share;
        std::string box;
    } cases[] = {
        {"count empty", false, ""},  {"count 0", false, "0"},    {"count -3", false, "-3"},
        {"count abc", false, "abc"}, {"share empty", true, ""},  {"share 0", true, "0"},
        {"share -3", true, "-3"},    {"share abc", true, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_NE(openOn(dir, numberedFiles(4)), nullptr);
        clickWb(c.share ? W::kId选择框1 : W::kId选择框2);
        setBox(c.share ? W::kId编辑框25 : W::kId编辑框26, c.box);
        const Files before = filesBelow(dir.path());
        const std::string logBefore = log();

        DialogAnswerer answerer(
            {DialogStep{Answer::button(IDYES), std::string(qv::kProgramTitle), {}},
             DialogStep{Answer::button(IDOK), std::string(qv::kProgramTitle), {}}});
        clickWb(W::kId按钮9);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen(0).text, qv::kNumericDistributionQuestion);
        const SeenDialog& told = answerer.seen(1);
        EXPECT_EQ(told.caption, qv::kProgramTitle);
        EXPECT_EQ(told.text, qv::countBelowOneMessage(c.share ? qv::NumericScheme::kShare
                                                              : qv::NumericScheme::kCount));
        EXPECT_EQ(buttonIds(told), std::vector<int>{IDOK});

        // A rejected count must leave files, folders and log exactly as they were.
        EXPECT_EQ(filesBelow(dir.path()), before);
        EXPECT_TRUE(foldersBelow(dir.path()).empty());
        EXPECT_EQ(log(), logBefore);
        DestroyWindow(bench_->hwnd());
        qv::pumpMessages();
    }
}

TEST_F(DistributionTest, NumericDistributionNeverReplacesAFileInARangeFolder) {
    TempDir dir;
    // A range folder that already holds f02.txt: the run reuses the folder but leaves the second
    // row's file in place.
    ASSERT_TRUE(makeDirs(dir / "1-2"));
    ASSERT_TRUE(writeFile(dir / "1-2\\f02.txt", "already there"));
    ASSERT_NE(openOn(dir, numberedFiles(4)), nullptr);
    clickWb(W::kId选择框2);
    setBox(W::kId编辑框26, "2");
    EXPECT_EQ(runScriptWithReport(W::kId按钮9),
              "分配完毕，但有 1 个文件未能移动：\r\nf02.txt（目标位置已有同名文件或文件夹）");
    const Files expected = {
        {"1-2\\f01.txt", "content 1"}, {"1-2\\f02.txt", "already there"}, {"f02.txt", "content 2"},
        {"3-4\\f03.txt", "content 3"}, {"3-4\\f04.txt", "content 4"},
    };
    EXPECT_EQ(filesBelow(dir.path()), expected);
}

// ---- Scheme boxes and manual -----------------------------------------------

TEST_F(DistributionTest, TheSchemeBoxesAreTwoExclusiveOptions) {
    // Opened fresh, the count option is ticked. A click on the ticked option keeps it ticked
    // instead of clearing both.
    struct Case {
        const char* what;
        std::vector<int> clicks;
        bool share, count;
    } cases[] = {
        {"as opened", {}, false, true},
        {"share", {W::kId选择框1}, true, false},
        {"share twice", {W::kId选择框1, W::kId选择框1}, true, false},
        {"count again", {W::kId选择框2}, false, true},
        {"share then count", {W::kId选择框1, W::kId选择框2}, false, true},
        {"count then share", {W::kId选择框2, W::kId选择框1}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_NE(openOn(dir, numberedFiles(2)), nullptr);
        for (int id : c.clicks) clickWb(id);
        EXPECT_EQ(ticked(W::kId选择框1), c.share);
        EXPECT_EQ(ticked(W::kId选择框2), c.count);
        DestroyWindow(bench_->hwnd());
        qv::pumpMessages();
    }
}

TEST_F(DistributionTest, TheManualButtonShowsTheManualWithAnOkButton) {
    TempDir dir;
    ASSERT_NE(openOn(dir, numberedFiles(2)), nullptr);
    DialogAnswerer answerer(Answer::button(IDOK), std::string(qv::kProgramTitle));
    clickWb(W::kId按钮10);
    ASSERT_TRUE(answerer.finish());
    EXPECT_EQ(answerer.seen().caption, qv::kProgramTitle);
    EXPECT_EQ(answerer.seen().text, qv::distributionManualText());
    EXPECT_EQ(buttonIds(answerer.seen()), std::vector<int>{IDOK});
    // Showing the manual must not touch the disk.
    EXPECT_EQ(filesBelow(dir.path()).size(), 2u);
    EXPECT_TRUE(foldersBelow(dir.path()).empty());
}

// ---- The log box's limit, a huge share count, and the undo -----------------

TEST_F(DistributionTest, TheLogBoxKeepsGrowingPastTheEditControlsDefaultLimit) {
    TempDir dir;
    ASSERT_NE(openOn(dir, numberedFiles(1)), nullptr);
    std::string expected = log();
    const std::string line(1998, 'x');
    // Each line adds 1998 characters plus CR LF, 2000 in all, so 25 lines give 50,000 beyond the
    // heading.
    for (int i = 0; i < 25; ++i) {  // 50,000 characters and more
        bench_->appendLogLine(line);
        expected += line + "\r\n";
    }
    const std::string text = log();
    // Comparing sizes first, and then equality as a bool, keeps a failure from printing two
    // 50,000-character strings.
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
}

namespace {

// Closes a window as soon as a path exists, checked by a timer of this thread.
struct CloseWhenThere {
    // A thread timer's callback gets no pointer of the test's own, so the window and path are
    // passed through statics.
    static inline HWND window = nullptr;
    static inline std::string path;
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
        // Waits, tick after tick, until the path exists.
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        // For a timer with no window, the id passed in is the one SetTimer returned, so this stops
        // exactly this timer.
        KillTimer(nullptr, id);
        // Posting rather than sending lets the run's own message handling pick up the close.
        PostMessageA(window, WM_CLOSE, 0, 0);
    }
};

}  // namespace

// This count is far beyond a 32-bit int; the question must still show it in full, with 99999999999
// − 10 = 99999999989 empty folders. At one row per folder, "20-20" existing means at least twenty
// folders are made.
TEST_F(DistributionTest, AHugeShareCountSaysHowManyFoldersStayEmptyAndClosingTheWindowEndsIt) {
    TempDir dir;
    const auto listed = numberedFiles(10);
    ASSERT_NE(openOn(dir, listed), nullptr);
    const Files before = filesBelow(dir.path());
    clickWb(W::kId选择框1);
    setBox(W::kId编辑框25, "99999999999");
    // The window is closed once the run is making its folders.
    CloseWhenThere::window = bench_->hwnd();
    CloseWhenThere::path = dir / "20-20";
    // A window-less timer of this thread, firing every 20 ms while messages are pumped during the
    // confirmation and the run.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, &CloseWhenThere::onTimer);
    const SeenDialog asked = runScript(W::kId按钮9, Answer::button(IDYES));
    // Stops the timer even if it never fired, so it cannot close a later window.
    KillTimer(nullptr, timer);
    EXPECT_EQ(asked.text, std::string(qv::kNumericDistributionQuestion) +
                              "\r\n\r\n份数（99999999999）多于文件数（10）：将创建 99999999999 "
                              "个子目录，其中 99999999989 个为空。");
    // Closing the workbench ended it, while the main window stayed up and no file was moved.
    EXPECT_EQ(WorkbenchWindow::current(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window_.hwnd()));
    const std::vector<std::string> made = foldersBelow(dir.path());
    EXPECT_GE(made.size(), 20u);
    EXPECT_EQ(filesBelow(dir.path()), before);

    // The folders it made are the last operation's: its undo removes them.
    SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu批量重命名, 0), 0);
    bench_ = WorkbenchWindow::current();
    ASSERT_NE(bench_, nullptr);
    ASSERT_TRUE(bench_->undoAvailable());
    const std::string logBefore = log();
    SendMessageA(bench_->hwnd(), WM_COMMAND, MAKEWPARAM(W::kMenu撤销上次操作, 0), 0);
    EXPECT_TRUE(foldersBelow(dir.path()).empty());
    EXPECT_EQ(filesBelow(dir.path()), before);
    // The undo reports no files moved back and removes every folder the run had made, as many as
    // were counted.
    EXPECT_EQ(log().substr(logBefore.size()),
              "——————————\r\n撤销上次操作：数字分配\r\n已移回 0 个文件\r\n已删除 " +
                  std::to_string(made.size()) + " 个空子目录\r\n——————————\r\n");
}

TEST_F(DistributionTest, BothDistributionsCanBeUndone) {
    struct Case {
        const char* what;
        int button;
        // setUp picks the scheme before the run; letters needs none, and numbers uses the count
        // option with 4.
        std::function<void(DistributionTest&)> setUp;
    } cases[] = {
        {"letters", W::kId按钮7, [](DistributionTest&) {}},
        {"numbers", W::kId按钮9,
         [](DistributionTest& t) {
             t.clickWb(W::kId选择框2);
             t.setBox(W::kId编辑框26, "4");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(makeDirs(dir / "B"));
        ASSERT_TRUE(writeFile(dir / "B\\own.txt", "own"));
        const std::vector<std::pair<std::string, std::string>> listed = {
            {"apple.txt", "apple"}, {"Zebra.doc", "zebra"}, {"张三.txt", "zhang"},
            {"3d.txt", "digit"},    {"banana.txt", "banana"}, {"sub\\cherry.txt", "cherry"},
            {"f7.txt", "7"},        {"f8.txt", "8"},           {"f9.txt", "9"},
            {"f10.txt", "10"}};
        ASSERT_NE(openOn(dir, listed), nullptr);
        const Files before = filesBelow(dir.path());
        const std::vector<std::string> foldersBefore = foldersBelow(dir.path());
        c.setUp(*this);
        runScript(c.button, Answer::button(IDYES));
        // The run must have changed the disk; otherwise the undo check that follows would pass
        // without undoing anything.
        EXPECT_NE(filesBelow(dir.path()), before);
        ASSERT_TRUE(bench_->undoAvailable());
        SendMessageA(bench_->hwnd(), WM_COMMAND, MAKEWPARAM(W::kMenu撤销上次操作, 0), 0);
        EXPECT_EQ(filesBelow(dir.path()), before);
        // Only the folders it made are gone; "B" was there before and stays.
        EXPECT_EQ(foldersBelow(dir.path()), foldersBefore);
        // After one undo, no undo is left to offer.
        EXPECT_FALSE(bench_->undoAvailable());
        // Counts the files under the folder again after the undo, which must match the number
        // found before the run.
        EXPECT_EQ(contentsBelow({dir.path()}).size(), before.size());
        DestroyWindow(bench_->hwnd());
        qv::pumpMessages();
    }
}
