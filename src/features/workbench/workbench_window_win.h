// The rename workbench window: the file table 超级列表框1 (a virtual report list
// view showing the FileTable model), the numbering and rule buttons around it,
// the context menu 功能列表 with the sorts and the reloads, the Rename button
// and the distribution panel on the right. Opened non-modal from the main
// window's path-list menu, which it hides until the workbench closes.
//
// The window keeps the controls, their layout, the table and the dispatch:
// one window procedure sends every event to one handler named after the
// control and the event, and the handlers read the boxes and call the core.
// What moves files lives in its own units: the rename run, the undo and the
// journal's recovery in OperationRunner (operation_runner_win.h), the two
// distribution scripts in DistributionPanel (distribution_panel_win.h).
//
// The window object lives as long as its window; when the window is destroyed
// while a handler of it still runs (a long loop that processes window events,
// in which the user closed the window), the object stays until that handler
// has returned, and the loop stops at its next pump.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text936.h"
#include "features/workbench/distribution/distribution.h"
#include "features/workbench/conflict_marking.h"
#include "features/workbench/distribution_panel_win.h"
#include "features/workbench/file_table.h"
#include "fileops/operation_journal_win.h"
#include "features/workbench/numbering.h"
#include "fileops/operation_runner_win.h"
#include "features/workbench/table_sort.h"

namespace qv {

class PathListHost;

class WorkbenchWindow : public OperationHost {
public:
    // Control identifiers, named after the controls.
    enum ControlId : int {
        kId超级列表框1 = 100,
        kId编辑框23,
        kId按钮1,
        kId按钮2,
        kId按钮11,
        kId单选框1,
        kId单选框2,
        kId单选框3,
        kId单选框4,
        kId单选框5,
        kId编辑框1,
        kId编辑框2,
        kId编辑框3,
        kId编辑框4,
        kId编辑框5,
        kIdN文件名按钮,
        kIdN文件名2,
        kId按钮3,
        kId编辑框6,
        kId按钮4,
        kId编辑框7,
        kId编辑框8,
        kId去除按钮,
        kId去除框,
        kId初始按钮,
        kId按钮8,
        kId编辑框20,
        kId按钮6,
        kId编辑框11,
        kId按钮5,
        kId编辑框10,
        kId编辑框9,
        kId重命名按钮,
        kIdN文件名按钮1,
        kId去除框1,
        kId去除按钮1,
        kId编辑框12,
        kId去除按钮2,
        kId编辑框13,
        kId去除按钮3,
        kId编辑框14,
        kId去除按钮4,
        kId编辑框15,
        kId编辑框16,
        kId去除按钮5,
        kId编辑框17,
        kId编辑框19,
        kId去除按钮6,
        kId编辑框18,
        kId编辑框22,
        kId去除按钮7,
        kId编辑框21,
        // The distribution panel.
        kId按钮10,
        kId按钮7,
        kId按钮9,
        kId选择框1,
        kId选择框2,
        kId编辑框25,
        kId编辑框26,
        kId编辑框24,
    };

    // Items of the context menu 功能列表, in menu order.
    enum MenuId : int {
        kMenu按数字排列 = 300,
        kMenu按文本排列,
        kMenu按日期排列,
        kMenu按逻辑排列,
        kMenu刷新列表单,
        kMenu刷新列表全,
        kMenu撤销上次操作,
        kMenu正则替换,
        kMenu全部大写,
        kMenu全部小写,
        kMenu每词首字母大写,
        kMenu按模板命名,
    };

    static constexpr const char* kClassName = "QuorvaneWorkbench";
    static constexpr const char* kDesignCaption = "Quorvane   [Rename：]";
    // The log box's text in a newly opened window.
    static constexpr const char* kLogStartText = "——————LOG——————\r\n";

    // The three workbench entries of the main window's path-list menu: when the
    // target path is a directory, hides the main window, keeps the target path
    // as the workbench directory, refills the handed path list from the main
    // window's list box and opens the workbench, not modal and without owner.
    // Otherwise nothing happens. A workbench that is still open is closed first.
    static void openFrom(PathListHost& main);
    // The open workbench, or nullptr.
    static WorkbenchWindow* current();

    HWND hwnd() const { return hwnd_; }
    HWND control(int id) const { return GetDlgItem(hwnd_, id); }
    const std::string& directory() const { return directory_; }
    // The file table, every path cell final (see resolveAllPathCells).
    const FileTable& table() {
        resolveAllPathCells();
        return table_;
    }
    // Adds the text and CR LF at the end of the log box 编辑框24.
    void appendLogLine(const std::string& text);
    void appendLogLines(const std::vector<std::string>& lines);
    // Whether "撤销上次操作" of 功能列表 is enabled: the journal holds an
    // operation that can be undone.
    bool undoAvailable() const { return runner_.undoAvailable(); }

    // What the distribution panel reads: the row count, a row's cells with
    // its path cell final, and the text of a box.
    int rowCount() const { return table_.rowCount(); }
    DistributionCells rowCells(int row);
    std::string boxText(int id) const;

    // The rows marked as the table shows them: whose new full name cannot be
    // applied (conflict_marking.h), looked at again whenever new-name or
    // extension cells change. Marked rows are drawn in red and the path title
    // says how many.
    size_t markedRowCount() const { return markedCount_; }
    bool rowMarked(int row) const {
        return row >= 0 && static_cast<size_t>(row) < marks_.size() &&
               marks_[static_cast<size_t>(row)].marked();
    }
    std::string rowMarkReason(int row) const {
        return rowMarked(row) ? markReasonText(marks_[static_cast<size_t>(row)]) : std::string();
    }
    // How long the last marking took, in seconds (for the benchmark).
    double lastMarkingSeconds() const { return lastMarkingSeconds_; }

    // OperationHost.
    bool closed() const override { return destroyed_; }
    void pumpIfDue() override;
    void logLine(const std::string& text) override { appendLogLine(text); }
    void logLines(const std::vector<std::string>& lines) override { appendLogLines(lines); }
    void filesMoved(const std::vector<std::pair<std::string, std::string>>& moved) override;
    void undoAvailabilityChanged(bool available) override;
    void pauseIdleWork() override {
        stopBackgroundListing();
        pauseResolveTimer();
    }
    // Files moved meanwhile: the rows are also marked again.
    void resumeIdleWork() override;

    // For tests: called before each move of the rename run and the undo (phase
    // 1 or 2, index of the move in its plan); true stops the run at once and
    // leaves everything as a killed program would.
    static void setStopHookForTests(std::function<bool(int phase, size_t index)> hook);

    WorkbenchWindow(const WorkbenchWindow&) = delete;
    WorkbenchWindow& operator=(const WorkbenchWindow&) = delete;

private:
    WorkbenchWindow(HWND mainWindow, std::string directory);
    ~WorkbenchWindow() override;
    bool create(HINSTANCE instance);

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK startBoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void onCommand(int id, int code);
    LRESULT onNotify(const NMHDR& header, LPARAM lParam);

    void createControls();
    void onCreated();
    void onAboutToClose();

    // The file table.
    void on超级列表框1GetDisplayInfo(LPARAM lParam, bool wide);
    void on超级列表框1SelectionChanged();
    void on超级列表框1RightClick();
    // Fill and reload: one row per entry, then the path title and the quantity
    // default. With filesOnly every entry is known to be a file (a walk's
    // result), so no path cell waits for a directory test.
    void fillTable(const TextList& entries, bool filesOnly);
    // A reload's fill: the walk's files, whose texts the rows take over.
    void fillTableWithFiles(TextList files);
    void showFilledRows();
    // After new-name or extension cells changed (or rows moved): marks the
    // rows again and repaints the visible ones, once.
    void refreshTable();
    // Looks at every row as the rename run would (the names seen on disk are
    // listed once and kept until the disk changes under the table: a fill, a
    // reload, a run, an undo), notes the marks and rewrites the path title.
    void markRows();
    void showMarks(std::vector<RowMark> marks, size_t markedCount);
    std::vector<RenameRow> renameRows() const;
    // The disk changed under the table: the names it lists are read again.
    void forgetListedNames();
    bool anyNameChanged() const;
    // Lists the rows' folders on another thread, so that the first change of
    // a new name finds them listed; the marking takes each folder's listing
    // as it reaches it (FolderListingProbe::listAhead).
    void listNamesInBackground();
    // Ends that listing while files move or the disk is walked.
    void stopBackgroundListing();
    // Marks the rows again once the pending window events are handled.
    void postMarkRows();
    LRESULT on超级列表框1CustomDraw(LPARAM lParam);
    void setPathColumnTitle(const std::string& title);
    void reload(bool recursive);
    void sortRows(SortOrder order);

    // The path cell of a row depends on whether its entry is a plain directory,
    // a file-system query that costs tens of microseconds under Wine, seconds
    // for 100,000 rows. Fill and reload therefore load each row with the path
    // cell of an entry that is none and note that the query is pending; it is
    // made when the row is first shown, when the rename run reaches it, before
    // the table is handed out, or by the timer in idle time (paused while a
    // reload walks or the rename run goes on). The notes move with their rows.
    // Entries known to be files (a reload's walk, a file listing of the main
    // window) need no query at all.
    enum class PathTest : unsigned char {
        kDone,
        kPending,          // the entry is path cell + name cell + loaded extension
        kPendingExplicit,  // the entry is kept in explicitEntries_
    };
    void notePendingPathTests(const TextList& entries, bool filesOnly);
    void resolvePathCell(int row);
    void resolveAllPathCells();
    void pauseResolveTimer();
    void resumeResolveTimer();
    void onResolveTimer();

    // Context menu 功能列表.
    void on按数字排列Selected();
    void on按文本排列Selected();
    void on按日期排列Selected();
    void on按逻辑排列Selected();
    void on刷新列表单Selected();
    void on刷新列表全Selected();
    void on撤销上次操作Selected();
    void on正则替换Selected();
    void on全部大写Selected();
    void on全部小写Selected();
    void on每词首字母大写Selected();
    void on按模板命名Selected();

    // Numbering.
    NumberingScheme checkedScheme() const;
    void numberRowsWith(const NumberingPattern& pattern);
    void resetStartBox(NumberingScheme scheme);
    void onN文件名按钮Click();
    void onN文件名2Click();
    void on按钮3Click();
    void on按钮4Click();
    void onN文件名按钮1Click();
    void on编辑框1LeftButtonDown();
    void on编辑框2LeftButtonDown();
    void on编辑框3LeftButtonDown();
    void on编辑框4LeftButtonDown();
    void on编辑框5LeftButtonDown();

    // Affix, removal and extension rules.
    void on按钮8Click();
    void on按钮6Click();
    void on按钮5Click();
    void on初始按钮Click();
    void on去除按钮Click();
    void on去除按钮1Click();
    void on去除按钮2Click();
    void on去除按钮3Click();
    void on去除按钮4Click();
    void on去除按钮5Click();
    void on去除按钮6Click();
    void on去除按钮7Click();
    void on按钮1Click();
    void on按钮2Click();
    void on按钮11Click();

    // The rename run.
    void on重命名按钮Click();

    HWND hwnd_ = nullptr;
    HWND mainWindow_ = nullptr;
    std::string directory_;
    FileTable table_;
    HMENU 功能列表_ = nullptr;
    HMENU 大小写转换_ = nullptr;  // submenu of 功能列表_, destroyed with it
    std::vector<RowMark> marks_;  // per row, as the table shows them
    size_t markedCount_ = 0;
    bool markPosted_ = false;  // a marking of the rows is queued
    bool marksStale_ = false;  // path cells changed after the last marking
    std::unique_ptr<FolderListingProbe> markProbe_;
    PlanScratch markScratch_;  // the marking's planner room, used again at each change
    double lastMarkingSeconds_ = 0;
    HFONT tableFont_ = nullptr;
    std::vector<PathTest> pathTests_;  // per row
    TextList explicitEntries_;         // per row; only for kPendingExplicit
    size_t pendingCount_ = 0;
    size_t resolveCursor_ = 0;
    int handlerDepth_ = 0;  // window procedure calls of this window under way
    bool destroyed_ = false;
    OperationRunner runner_{*this};
    DistributionPanel distributionPanel_{*this, runner_};
};

}  // namespace qv
