#include "features/dupes/filter_window_win.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "winfile/recycle_win.h"
#include "base/failure_report.h"
#include "base/text936.h"
#include "features/dupes/deletion_plan.h"
#include "features/dupes/duplicate_actions_win.h"
#include "features/dupes/duplicates_export.h"
#include "features/dupes/duplicate_grouping.h"
#include "features/dupes/file_digest_win.h"
#include "features/dupes/keep_rules.h"
#include "features/dupes/move_aside.h"
#include "winui/failure_report_win.h"
#include "winui/path_list_host_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"
#include "winfile/worker_pool_win.h"
#include "fileops/operation_journal_win.h"
#include "fileops/operation_log.h"
#include "fileops/operation_runner_win.h"
#include "features/dupes/filter_window_parts_win.h"

namespace qv {

namespace {

using namespace filter_parts;

FilterWindow* g_current = nullptr;

// Posted by the hashing run when every row is decided (wParam: the run's number).
constexpr UINT kMsgRunEnded = WM_APP + 1;
constexpr UINT_PTR kRunTimer = 1;

HashingOptions g_hashingOptions;

// The texts a table shows at design time and the widths of its columns.
struct ColumnSpec {
    const char* title;
    int width;
};
const ColumnSpec kListedColumns[] = {{nullptr, 590}, {"判定状态", 140}, {"MD5", 0}};
const ColumnSpec kDuplicateColumns[] = {{nullptr, 590}, {"文件大小", 140}};

struct ButtonSpec {
    int id;
    const char* text;
    int left, top, width, height;
    bool enabled;
};
const ButtonSpec kButtons[] = {
    {F::kId按钮1, "开始判定↑（过滤以上列表文件）", 8, 256, 192, 32, true},
    {F::kId按钮3, "一键保留↓（每样文件保留其一）", 200, 256, 192, 32, false},
    {F::kId按钮4, "保留选中↓（将选中进行剔除）", 392, 256, 184, 32, false},
    {F::kId按钮2, "进行清空↓（删除列表文件）", 576, 256, 184, 32, false},
};



const std::string& listedCell(const ListedRow& row, int column) {
    switch (column) {
        case 0: return row.path;
        case 1: return row.status;
        default: return row.digest;
    }
}

const std::string& duplicateCell(const DuplicateRow& row, int column) {
    return column == 0 ? row.path : row.sizeText;
}

HWND createList(HWND parent, int id, int left, int top, int width, int height,
                const ColumnSpec* columns, int columnCount, const std::string& firstTitle) {
    HWND list = createControl(
        parent, "SysListView32", "",
        WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
        left, top, width, height, id);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int c = 0; c < columnCount; ++c) {
        std::wstring title = wideOf(c == 0 ? firstTitle.c_str() : columns[c].title);
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = title.data();
        col.cx = columns[c].width;
        col.iSubItem = c;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&col));
    }
    return list;
}

}  // namespace

// ---- Opening and closing ------------------------------------------------

FilterWindow* FilterWindow::current() { return g_current; }

void FilterWindow::setHashingOptions(const HashingOptions& options) { g_hashingOptions = options; }

FilterWindow::FilterWindow(HWND mainWindow) : mainWindow_(mainWindow) {}

FilterWindow::~FilterWindow() {
    if (g_current == this) g_current = nullptr;
}

void FilterWindow::openFrom(PathListHost& main) {
    // Only one filter window at a time (the main window is hidden while it is
    // open, so this happens only when a program sends the menu command).
    if (g_current && g_current->hwnd_) DestroyWindow(g_current->hwnd_);
    ShowWindow(main.hwnd(), SW_HIDE);
    main.handOverPathList();

    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                                 ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    auto* window = new FilterWindow(main.hwnd());
    g_current = window;
    if (!window->create(GetModuleHandleW(nullptr))) {
        if (g_current == window) delete window;
        g_current = nullptr;
        ShowWindow(main.hwnd(), SW_SHOW);
        return;
    }
    ShowWindow(window->hwnd_, SW_SHOW);
    UpdateWindow(window->hwnd_);
}

bool FilterWindow::create(HINSTANCE instance) {
    registerWindowClass(instance, kClassName, &FilterWindow::windowProc);
    HWND hwnd = createTopWindow(instance, kClassName, kDesignCaption,
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 50, 50,
                                774, 471, this);
    return hwnd != nullptr;
}

LRESULT CALLBACK FilterWindow::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    FilterWindow* self = windowObject<FilterWindow>(hwnd, msg, lParam);
    if (self && msg == WM_NCCREATE) self->hwnd_ = hwnd;
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    ++self->handlerDepth_;
    LRESULT result = self->handleMessage(msg, wParam, lParam);
    // The object outlives its window until the outermost handler has returned.
    if (--self->handlerDepth_ == 0 && self->destroyed_) delete self;
    return result;
}

LRESULT FilterWindow::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            createControls();
            onCreated();
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) return 0;
            switch (LOWORD(wParam)) {
                case kId按钮1: on按钮1Click(); return 0;
                case kId按钮3: on按钮3Click(); return 0;
                case kId按钮4: on按钮4Click(); return 0;
                case kId按钮2: on按钮2Click(); return 0;
                case kMenu每组保留最新的:
                case kMenu每组保留最旧的:
                case kMenu每组保留路径最短的:
                case kMenu每组保留路径最长的:
                case kMenu每组保留位于储存目录中的:
                    onKeepRule(LOWORD(wParam));
                    return 0;
                case kMenu移动到储存目录: onMoveAside(); return 0;
                case kMenu替换为硬链接: onLinks(); return 0;
                case kMenu导出列表: onExport(); return 0;
                case kMenu撤销上次操作: onUndo(); return 0;
                default: return 0;
            }
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) == control(kId超级列表框2))
                onContextMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_NOTIFY: return onNotify(*reinterpret_cast<const NMHDR*>(lParam), lParam);
        case WM_TIMER:
            if (wParam == kRunTimer) showProgress();
            return 0;
        case kMsgRunEnded:
            if (!destroyed_) onRunEnded(static_cast<std::uint32_t>(wParam));
            return 0;
        case WM_DESTROY: onAboutToClose(); return 0;
        case WM_NCDESTROY:
            destroyed_ = true;
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            if (g_current == this) g_current = nullptr;
            return DefWindowProcW(hwnd_, msg, wParam, lParam);
        default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

LRESULT FilterWindow::onNotify(const NMHDR& header, LPARAM lParam) {
    const bool listed = header.idFrom == static_cast<UINT_PTR>(kId超级列表框1);
    const bool dupes = header.idFrom == static_cast<UINT_PTR>(kId超级列表框2);
    if (!listed && !dupes) return 0;
    switch (header.code) {
        case LVN_GETDISPINFOA:
        case LVN_GETDISPINFOW: {
            // Both structures share the layout up to the text pointer's type.
            auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
            if (!(info->item.mask & LVIF_TEXT)) return 0;
            const int row = info->item.iItem;
            const int column = info->item.iSubItem;
            static const std::string empty;
            const std::string* text = &empty;
            if (listed && row >= 0 && static_cast<size_t>(row) < listed_.size()) {
                text = &listedCell(listed_[static_cast<size_t>(row)], column);
            } else if (dupes && row >= 0 && static_cast<size_t>(row) < duplicates_.size()) {
                text = &duplicateCell(duplicates_[static_cast<size_t>(row)], column);
            }
            if (header.code == LVN_GETDISPINFOW) {
                auto* wide = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                copyCellText(*text, wide->item.pszText, wide->item.cchTextMax);
            } else {
                copyCellText(*text, info->item.pszText, info->item.cchTextMax);
            }
            return 0;
        }
        case LVN_ODFINDITEMA:
        case LVN_ODFINDITEMW: return -1;  // no type-ahead search in the tables
        default: return 0;
    }
}

void FilterWindow::createControls() {
    HWND h = hwnd_;
    createList(h, kId超级列表框1, 8, 8, 752, 224, kListedColumns, 3, listedTitle(0));
    HWND progress = createControl(h, "msctls_progress32", "", 0, 8, 232, 752, 24, kId进度条1);
    SendMessageW(progress, PBM_SETRANGE32, 0, 100);
    for (const ButtonSpec& spec : kButtons) {
        HWND button = createControl(h, "BUTTON", spec.text, WS_TABSTOP | BS_PUSHBUTTON, spec.left,
                                    spec.top, spec.width, spec.height, spec.id);
        EnableWindow(button, spec.enabled ? TRUE : FALSE);
    }
    createList(h, kId超级列表框2, 8, 288, 752, 144, kDuplicateColumns, 2, duplicatesTitle(0));

    HFONT guiFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont), FALSE);
    }
    tableFont_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"微软雅黑");
    SendMessageW(control(kId超级列表框1), WM_SETFONT, reinterpret_cast<WPARAM>(tableFont_), FALSE);
    SendMessageW(control(kId超级列表框2), WM_SETFONT, reinterpret_cast<WPARAM>(tableFont_), FALSE);

    contextMenu_ = CreatePopupMenu();
    for (const MenuEntry& entry : kMenuEntries)
        appendMenuItem(contextMenu_, MF_STRING, static_cast<UINT_PTR>(entry.id), entry.text);
}

// One row per handed path that is not a directory. The paths move into the
// rows: the handed list is refilled by every opening of a secondary window,
// and a second copy of a tree's 50,000 paths would weigh some 7 MB.
void FilterWindow::onCreated() {
    listed_.clear();
    PathListHost* main = PathListHost::ofWindow(mainWindow_);
    TextList handed = main ? main->takeHandedPathList() : TextList();
    listed_.reserve(handed.size());
    for (std::string& path : handed) {
        if (isPlainDirectory(path)) continue;
        ListedRow row;
        row.path = std::move(path);
        listed_.push_back(std::move(row));
    }
    listed_.shrink_to_fit();
    showListedRows();
    setColumnTitle(kId超级列表框1, listedTitle(listed_.size()));
}

void FilterWindow::onAboutToClose() {
    stopHashing();
    if (contextMenu_) DestroyMenu(contextMenu_);
    contextMenu_ = nullptr;
    if (tableFont_) DeleteObject(tableFont_);
    tableFont_ = nullptr;
    if (mainWindow_ && IsWindow(mainWindow_)) ShowWindow(mainWindow_, SW_SHOW);
}

void FilterWindow::showListedRows() {
    SendMessageW(control(kId超级列表框1), LVM_SETITEMCOUNT, static_cast<WPARAM>(listed_.size()),
                 LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    InvalidateRect(control(kId超级列表框1), nullptr, FALSE);
}

void FilterWindow::showDuplicateRows() {
    HWND list = control(kId超级列表框2);
    // Rows shift when one leaves the table: no selection is kept over it.
    LVITEMW state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(duplicates_.size()), 0);
    InvalidateRect(list, nullptr, TRUE);
}

void FilterWindow::setColumnTitle(int listId, const std::string& title) {
    std::wstring wide = wideOf(title);
    LVCOLUMNW col = {};
    col.mask = LVCF_TEXT;
    col.pszText = wide.data();
    SendMessageW(control(listId), LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
}

// ---- The hashing run ------------------------------------------------------

// Start: the pool (made by the first start), a new run over every row, an
// empty duplicates table (its title kept), the workers on their way and the
// window's timer. A run started while another is under way takes over; the
// earlier run is stopped and its rows are no longer taken.
void FilterWindow::on按钮1Click() {
    if (deleting_) return;
    WorkerPool& pool = programWorkerPool();
    if (pool.state() == WorkerPool::kIdle) pool.create(&hashingJob, hashingWorkers());
    stopHashing();
    const std::uint32_t run = run_.start(listed_.size());
    duplicates_.clear();
    showDuplicateRows();
    runUnderWay_ = !run_.finished();
    ending_ = false;
    if (!runUnderWay_) return;
    std::vector<std::string> paths;
    paths.reserve(listed_.size());
    for (const ListedRow& row : listed_) paths.push_back(row.path);
    hashing_ = HashingRun::start(pool, std::move(paths), g_hashingOptions, hwnd_, kMsgRunEnded,
                                 static_cast<WPARAM>(run));
    if (!hashing_) {
        // No worker took the job: the run would wait for ever. A pool
        // without workers is closed, so that the next start makes new ones.
        runUnderWay_ = false;
        if (pool.threadCount() == 0) pool.close();
        timedMessageBox(kNoWorkerMessage, 0, kProgramTitle);
        return;
    }
    SendMessageW(control(kId进度条1), PBM_SETPOS, 0, 0);
    SetTimer(hwnd_, kRunTimer, kRunTimerMs, nullptr);
}

void FilterWindow::stopHashing() {
    if (hashing_) hashing_->stop();
    hashing_.reset();
    if (hwnd_) KillTimer(hwnd_, kRunTimer);
}

// Repaints the rows from `first` to `last` that can be seen now. The list
// view asks the system to repaint each row it is told of, seen or not (under
// Wine a request to the server per row), and a row scrolled into view later
// is drawn from the table anyway.
void FilterWindow::redrawVisibleListedRows(std::size_t first, std::size_t last) {
    HWND list = control(kId超级列表框1);
    const auto top = static_cast<std::size_t>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    // The last row may be partly visible: one more than the whole rows a page holds.
    const auto page = static_cast<std::size_t>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)) + 1;
    first = std::max(first, top);
    last = std::min(last, top + page - 1);
    if (first > last) return;
    SendMessageW(list, LVM_REDRAWITEMS, static_cast<WPARAM>(first), static_cast<LPARAM>(last));
}

// The timer's work, at most about 20 times a second: the rows decided since
// the last tick go into their rows, and the changed rows, the caption counter
// and the progress bar are repainted once.
void FilterWindow::showProgress() {
    if (!hashing_ || ending_) return;
    std::size_t first = listed_.size(), last = 0;
    hashing_->drain([&](std::size_t row, DigestOutcome& outcome) {
        run_.record(listed_, row, outcome);
        first = std::min(first, row);
        last = std::max(last, row);
    });
    if (first <= last) redrawVisibleListedRows(first, last);
    if (run_.decidedCount() > 0) {
        const std::string caption = hashRunCaption(run_.decidedCount() - 1, listed_.size());
        if (caption != windowText(hwnd_)) setWindowText(hwnd_, caption);
    }
    const int percent = hashing_->progress();
    if (percent >= 0)
        SendMessageW(control(kId进度条1), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
    if (hashing_->ended() && run_.finished()) onRunEnded(run_.number());
}

// Every row is decided: the final state of the table, caption and progress
// bar, then the end of the run.
void FilterWindow::onRunEnded(std::uint32_t run) {
    if (!hashing_ || ending_ || run != run_.number() || !hashing_->ended()) return;
    ending_ = true;
    KillTimer(hwnd_, kRunTimer);
    hashing_->drain([&](std::size_t row, DigestOutcome& outcome) {
        run_.record(listed_, row, outcome);
    });
    hashing_.reset();
    InvalidateRect(control(kId超级列表框1), nullptr, FALSE);
    setWindowText(hwnd_, hashRunCaption(listed_.size() - 1, listed_.size()));
    SendMessageW(control(kId进度条1), PBM_SETPOS, 100, 0);
    finishRun(run);
}

// After the last row: the end message, then the grouping of the digests of
// this run, the duplicates title, the second message and the three action
// buttons enabled. Closing the window in a message box, or starting a new run
// meanwhile, ends this run's part there.
void FilterWindow::finishRun(std::uint32_t run) {
    UpdateWindow(hwnd_);
    timedMessageBox(kHashRunEndMessage, 0, kProgramTitle);
    if (destroyed_ || run != run_.number()) return;
    duplicates_ = groupDuplicates(listed_, run, nullptr);
    showDuplicateRows();
    setColumnTitle(kId超级列表框2, duplicatesTitle(duplicates_.size()));
    timedMessageBox(kGroupingEndMessage, 0, kProgramTitle);
    if (destroyed_ || run != run_.number()) return;
    EnableWindow(control(kId按钮3), TRUE);
    EnableWindow(control(kId按钮4), TRUE);
    EnableWindow(control(kId按钮2), TRUE);
    groupedRun_ = run;
    runUnderWay_ = false;
}

// ---- The actions on the duplicates table ----------------------------------

// Keep one of each: the copy listed last in every group of equal digests
// leaves the table and is spared by the deletion.
void FilterWindow::on按钮3Click() {
    if (deleting_) return;
    keepOnePerGroup(duplicates_);
    showDuplicateRows();
    setColumnTitle(kId超级列表框2, duplicatesTitle(duplicates_.size()));
    EnableWindow(control(kId按钮3), FALSE);
}

// Keep the selected: the selected row leaves the table; nothing without a selection.
void FilterWindow::on按钮4Click() {
    if (deleting_) return;
    const int selected =
        static_cast<int>(SendMessageW(control(kId超级列表框2), LVM_GETNEXTITEM,
                                      static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
    if (!keepSelected(duplicates_, selected)) return;
    showDuplicateRows();
    setColumnTitle(kId超级列表框2, duplicatesTitle(duplicates_.size()));
}

// Delete: on Yes every file still in the duplicates table goes to the
// recycle bin, one after another, when it is still the file that was hashed
// and a kept copy of its group is another file with the same bytes (or every
// copy of its group was put up for deletion: the question then says how many
// groups lose every copy). Files that fail a check, or that the shell does
// not take, stay in the table; one message says how many and why.
void FilterWindow::on按钮2Click() {
    if (deleting_) return;
    const DeletionPlan plan = planDeletion(listed_, groupedRun_, duplicates_);
    const UINT style = MB_YESNO | (plan.groupsLosingEveryCopy > 0 ? MB_DEFBUTTON2 : 0);
    const int answer =
        timedMessageBox(deletionQuestion(plan.groupsLosingEveryCopy), style, kProgramTitle);
    if (destroyed_ || answer != IDYES - 1 || deleting_) return;

    deleting_ = true;
    const std::size_t rowsBefore = duplicates_.size();
    std::vector<bool> recycled(plan.items.size(), false);
    FailureList spared, notRecycled;
    const auto between = [this] {
        pumpMessagesIfDue();
        return !destroyed_;
    };
    for (std::size_t i = 0; i < plan.items.size() && !destroyed_; ++i) {
        const DeletionItem& item = plan.items[i];
        const std::string reason = spareReason(item, plan.doomedFiles, between);
        if (destroyed_) break;
        if (!reason.empty()) {
            spared.add(item.path, reason);
            continue;
        }
        std::string refusal;
        if (recycle(item.path, &refusal) || !pathExists(item.path)) {
            recycled[i] = true;
            duplicateFileFates().note(item.path, item.stamp, FileFate::kRecycled);
        } else {
            notRecycled.add(item.path, refusal);
        }
        pumpMessagesIfDue();
    }
    deleting_ = false;
    if (destroyed_) return;

    // The actions that change the table wait while the deletion runs, so its
    // rows are still those of the plan.
    if (duplicates_.size() == rowsBefore) {
        DuplicateTable left;
        for (std::size_t i = 0; i < duplicates_.size(); ++i) {
            if (i >= recycled.size() || !recycled[i]) left.push_back(std::move(duplicates_[i]));
        }
        duplicates_.swap(left);
    }
    showDuplicateRows();
    setColumnTitle(kId超级列表框2, duplicatesTitle(duplicates_.size()));
    showFailureReport(spared, sparedHeadline(spared.count()));
    showFailureReport(notRecycled, "清空完毕，但有 " + std::to_string(notRecycled.count()) +
                                       " 个文件未能放入回收站，仍留在列表中：");
}

}  // namespace qv
