// The filter window of the duplicate filter: the listed-files table
// 超级列表框1 and the duplicates table 超级列表框2 (virtual report list views
// over the tables of features/dupes/filter_model.h), the progress bar 进度条1 and the
// four buttons: start the hashing run, keep one of each, keep the selected and
// delete the listed duplicates to the recycle bin. Opened non-modal from the
// main window's path-list menu, which it hides until the filter window closes.
//
// The hashing run goes on the worker pool (two workers on a machine with two
// or more processors, see features/dupes/hashing_run_win.h): the workers go from file
// to file without waiting for the window and never touch a control. A timer
// of the window thread takes the rows decided meanwhile about 20 times a
// second: it records them in their rows and repaints the changed rows, the
// caption counter and the progress bar. When every row is decided the window
// shows the final state, the end message, groups the duplicates, shows the
// second message and enables the three action buttons. Both messages are
// thus shown from the window thread, in the order the run gives them.
//
// The deletion recycles a file only when it is still the file that was hashed
// and a kept copy of its group is another file on disk with the same bytes
// (or the user put every copy of its group up for deletion after a warning
// that said so); every other file stays in the table, and one message says
// how many were spared and why.
//
// The duplicates table's context menu (right button) offers the keep rules
// (each takes one row of every group out of the table, as "一键保留" does, with
// its own choice), moving the listed copies aside into the main window's save
// directory, replacing them with hard links to the kept files
// (features/dupes/duplicate_actions_win.h), the export of the groups as CSV through
// the standard save dialog, and the undo of the filter's last operation.
//
// The window object lives as long as its window; when the window is closed
// while a handler of it still runs (a message box of the run, the deletion),
// the object stays until that handler has returned. Outcomes of a job that
// finish after the window closed are dropped.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include <memory>
#include <vector>

#include "features/dupes/filter_model.h"
#include "features/dupes/hashing_run_win.h"

namespace qv {

class PathListHost;

class FilterWindow {
public:
    enum ControlId : int {
        kId超级列表框1 = 100,
        kId进度条1,
        kId按钮1,
        kId按钮3,
        kId按钮4,
        kId按钮2,
        kId超级列表框2,
    };
    // The entries of the duplicates table's context menu, in menu order.
    enum MenuId : int {
        kMenu每组保留最新的 = 200,
        kMenu每组保留最旧的,
        kMenu每组保留路径最短的,
        kMenu每组保留路径最长的,
        kMenu每组保留位于储存目录中的,
        kMenu移动到储存目录,
        kMenu替换为硬链接,
        kMenu导出列表,
        kMenu撤销上次操作,
    };

    static constexpr const char* kClassName = "QuorvaneRepeatFilter";
    static constexpr const char* kDesignCaption = "Quorvane   [Repeat filter]";
    // The question of the deletion.
    static constexpr const char* kDeleteQuestion =
        "是否对以下列表内容对应的路径文件进行清空删除？再此前已将个体文件进行了保留";
    // Shown instead of moving aside when the save directory is no folder (its
    // text follows).
    static constexpr const char* kNoSaveDirectoryMessage = "储存目录不存在，没有移动任何文件：";
    // Shown when the worker pool takes no job (no worker could be started).
    static constexpr const char* kNoWorkerMessage =
        "无法启动判定线程，本次判定未能开始，请稍后再试。";
    // How often the window shows the progress of a run.
    static constexpr UINT kRunTimerMs = 50;

    // How the next runs hash (tests and benchmarks compare the shortcuts and
    // the workers with the plain one-worker run that digests every file).
    static void setHashingOptions(const HashingOptions& options);

    // The menu entry "将路径列表进行重复判定_次窗口": hides the main window,
    // refills the handed path list from the main window's list box and opens
    // the filter window, not modal and without owner. A filter window that is
    // still open is closed first.
    static void openFrom(PathListHost& main);
    // The open filter window, or nullptr.
    static FilterWindow* current();

    HWND hwnd() const { return hwnd_; }
    HWND control(int id) const { return GetDlgItem(hwnd_, id); }
    // The duplicates table's context menu, its entries enabled as they would
    // be shown now.
    HMENU contextMenu();
    const ListedTable& listed() const { return listed_; }
    const DuplicateTable& duplicates() const { return duplicates_; }
    // The number of the last hashing run whose grouping has ended (its second
    // message closed), 0 before any.
    std::uint32_t groupedRun() const { return groupedRun_; }
    // True while a hashing run or its grouping is under way.
    bool runUnderWay() const { return runUnderWay_; }

    FilterWindow(const FilterWindow&) = delete;
    FilterWindow& operator=(const FilterWindow&) = delete;

private:
    explicit FilterWindow(HWND mainWindow);
    ~FilterWindow();
    bool create(HINSTANCE instance);

    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT onNotify(const NMHDR& header, LPARAM lParam);

    void createControls();
    void onCreated();
    void onAboutToClose();

    void on按钮1Click();
    void on按钮3Click();
    void on按钮4Click();
    void on按钮2Click();

    // The context menu's entries.
    void onContextMenu(int x, int y);
    void onKeepRule(int menuId);
    void onMoveAside();
    void onLinks();
    void onExport();
    void onUndo();
    // The rows of the plan's items that were done leave the table; the title follows.
    void takeOutDone(const std::vector<bool>& done, std::size_t rowsBefore);
    // A cut-off operation of either window is ended before a new one starts.
    void recoverCutOffOperation();
    std::string saveDirectory() const;

    // The hashing run on the window thread.
    void showProgress();
    void redrawVisibleListedRows(std::size_t first, std::size_t last);
    void onRunEnded(std::uint32_t run);
    void stopHashing();
    void finishRun(std::uint32_t run);

    void showListedRows();
    void showDuplicateRows();
    void setColumnTitle(int listId, const std::string& title);

    HWND hwnd_ = nullptr;
    HWND mainWindow_ = nullptr;
    HFONT tableFont_ = nullptr;
    HMENU contextMenu_ = nullptr;
    ListedTable listed_;
    DuplicateTable duplicates_;
    HashRun run_;
    std::shared_ptr<HashingRun> hashing_;
    std::uint32_t groupedRun_ = 0;
    bool runUnderWay_ = false;
    bool ending_ = false;    // the end of the run is being shown
    bool deleting_ = false;  // the deletion is checking and recycling files
    int handlerDepth_ = 0;
    bool destroyed_ = false;
};

}  // namespace qv
