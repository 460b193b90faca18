#include "dupes/filter_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "batch/recycle_win.h"
#include "common/text936.h"
#include "dupes/duplicate_grouping.h"
#include "dupes/file_digest_win.h"
#include "main/app_state_win.h"
#include "main/main_window_win.h"
#include "main/msgbox_win.h"
#include "main/paths_win.h"
#include "main/ui_win.h"
#include "support/worker_pool_win.h"

namespace qv {

namespace {

using F = FilterWindow;

FilterWindow* g_current = nullptr;

// Posted by a hashing job to the window: the progress bar's position after a
// read (wParam: percent, lParam: run number) and the outcome of a row
// (lParam: a DigestedRow the window takes over).
constexpr UINT kMsgProgress = WM_APP + 1;
constexpr UINT kMsgDigested = WM_APP + 2;

// What a job is given: the window to report to, the run and row it serves and
// the row's path, copied so that the job never reads the window's tables.
struct HashRequest {
    HWND window;
    std::uint32_t run;
    std::size_t row;
    std::string path;
};

// What a job reports.
struct DigestedRow {
    std::uint32_t run;
    std::size_t row;
    DigestOutcome outcome;
};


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
        parent, WC_LISTVIEWA, "",
        WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
        left, top, width, height, id);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int c = 0; c < columnCount; ++c) {
        LVCOLUMNA col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = const_cast<char*>(c == 0 ? firstTitle.c_str() : columns[c].title);
        col.cx = columns[c].width;
        col.iSubItem = c;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&col));
    }
    return list;
}

}  // namespace

// ---- Opening and closing ------------------------------------------------

FilterWindow* FilterWindow::current() { return g_current; }

FilterWindow::FilterWindow(HWND mainWindow) : mainWindow_(mainWindow) {}

FilterWindow::~FilterWindow() {
    if (g_current == this) g_current = nullptr;
}

void FilterWindow::openFrom(MainWindow& main) {
    // Only one filter window at a time (the main window is hidden while it is
    // open, so this happens only when a program sends the menu command).
    if (g_current && g_current->hwnd_) DestroyWindow(g_current->hwnd_);
    ShowWindow(main.hwnd(), SW_HIDE);
    appState().handedPathList = main.pathList();

    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                                 ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    auto* window = new FilterWindow(main.hwnd());
    g_current = window;
    if (!window->create(GetModuleHandleA(nullptr))) {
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
    HWND hwnd = CreateWindowExA(0, kClassName, kDesignCaption,
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 50, 50,
                                774, 471, nullptr, nullptr, instance, this);
    return hwnd != nullptr;
}

LRESULT CALLBACK FilterWindow::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    FilterWindow* self = windowObject<FilterWindow>(hwnd, msg, lParam);
    if (self && msg == WM_NCCREATE) self->hwnd_ = hwnd;
    if (!self) {
        // An outcome that reaches a window without its object is dropped.
        if (msg == kMsgDigested) delete reinterpret_cast<DigestedRow*>(lParam);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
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
                default: return 0;
            }
        case WM_NOTIFY: return onNotify(*reinterpret_cast<const NMHDR*>(lParam), lParam);
        case kMsgProgress:
            onProgress(static_cast<std::uint32_t>(lParam), static_cast<int>(wParam));
            return 0;
        case kMsgDigested: {
            auto* digested = reinterpret_cast<DigestedRow*>(lParam);
            DigestedRow copy = std::move(*digested);
            delete digested;
            if (!destroyed_) onDigested(copy.run, copy.row, copy.outcome);
            return 0;
        }
        case WM_DESTROY: onAboutToClose(); return 0;
        case WM_NCDESTROY:
            destroyed_ = true;
            SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
            if (g_current == this) g_current = nullptr;
            return DefWindowProcA(hwnd_, msg, wParam, lParam);
        default: return DefWindowProcA(hwnd_, msg, wParam, lParam);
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
    HWND progress = createControl(h, PROGRESS_CLASSA, "", 0, 8, 232, 752, 24, kId进度条1);
    SendMessageA(progress, PBM_SETRANGE32, 0, 100);
    for (const ButtonSpec& spec : kButtons) {
        HWND button = createControl(h, "BUTTON", spec.text, WS_TABSTOP | BS_PUSHBUTTON, spec.left,
                                    spec.top, spec.width, spec.height, spec.id);
        EnableWindow(button, spec.enabled ? TRUE : FALSE);
    }
    createList(h, kId超级列表框2, 8, 288, 752, 144, kDuplicateColumns, 2, duplicatesTitle(0));

    HFONT guiFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont), FALSE);
    }
    tableFont_ = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "微软雅黑");
    SendMessageA(control(kId超级列表框1), WM_SETFONT, reinterpret_cast<WPARAM>(tableFont_), FALSE);
    SendMessageA(control(kId超级列表框2), WM_SETFONT, reinterpret_cast<WPARAM>(tableFont_), FALSE);
}

// One row per handed path that is not a directory.
void FilterWindow::onCreated() {
    listed_.clear();
    for (const std::string& path : appState().handedPathList) {
        if (isPlainDirectory(path)) continue;
        ListedRow row;
        row.path = path;
        listed_.push_back(std::move(row));
    }
    showListedRows();
    setColumnTitle(kId超级列表框1, listedTitle(listed_.size()));
}

void FilterWindow::onAboutToClose() {
    if (tableFont_) DeleteObject(tableFont_);
    tableFont_ = nullptr;
    if (mainWindow_ && IsWindow(mainWindow_)) ShowWindow(mainWindow_, SW_SHOW);
}

void FilterWindow::showListedRows() {
    SendMessageA(control(kId超级列表框1), LVM_SETITEMCOUNT, static_cast<WPARAM>(listed_.size()),
                 LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
    InvalidateRect(control(kId超级列表框1), nullptr, FALSE);
}

void FilterWindow::showDuplicateRows() {
    HWND list = control(kId超级列表框2);
    // Rows shift when one leaves the table: no selection is kept over it.
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    SendMessageA(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(duplicates_.size()), 0);
    InvalidateRect(list, nullptr, TRUE);
}

void FilterWindow::setColumnTitle(int listId, const std::string& title) {
    LVCOLUMNA col = {};
    col.mask = LVCF_TEXT;
    col.pszText = const_cast<char*>(title.c_str());
    SendMessageA(control(listId), LVM_SETCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
}

// ---- The hashing run ------------------------------------------------------

// On the worker thread: digests the row's file and posts every progress step
// and the outcome to the window. Nothing of the window is touched here.
void FilterWindow::hashJob(std::uint32_t, std::uintptr_t second) {
    auto* request = reinterpret_cast<HashRequest*>(second);
    const HWND window = request->window;
    const std::uint32_t run = request->run;
    DigestOutcome outcome = digestFile(request->path, [window, run](int percent) {
        PostMessageA(window, kMsgProgress, static_cast<WPARAM>(percent), static_cast<LPARAM>(run));
    });
    auto* digested = new DigestedRow{run, request->row, std::move(outcome)};
    delete request;
    if (!PostMessageA(window, kMsgDigested, 0, reinterpret_cast<LPARAM>(digested))) {
        delete digested;  // the window is gone
    }
}

// Start: the pool's single worker (created by the first start), a new run from
// row 0, an empty duplicates table (its title kept), the first job. A run
// started while another is under way takes over; outcomes of the earlier run
// are dropped when they arrive.
void FilterWindow::on按钮1Click() {
    WorkerPool& pool = programWorkerPool();
    if (pool.state() == WorkerPool::kIdle) pool.create(&FilterWindow::hashJob, 1);
    run_.start(listed_.size());
    duplicates_.clear();
    showDuplicateRows();
    runUnderWay_ = !run_.finished();
    if (runUnderWay_) postNextRow();
}

void FilterWindow::postNextRow() {
    if (run_.finished()) {
        finishRun(run_.number());
        return;
    }
    const std::size_t row = run_.currentRow();
    auto* request = new HashRequest{hwnd_, run_.number(), row, listed_[row].path};
    if (!programWorkerPool().post(0, reinterpret_cast<std::uintptr_t>(request))) {
        delete request;
        runUnderWay_ = false;
    }
}

void FilterWindow::onProgress(std::uint32_t run, int percent) {
    if (run != run_.number()) return;
    SendMessageA(control(kId进度条1), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
}

// The outcome of a row: its status and digest cells, the caption counter, the
// next job or, after the last row, the end of the run.
void FilterWindow::onDigested(std::uint32_t run, std::size_t row, const DigestOutcome& outcome) {
    if (run != run_.number() || row >= listed_.size()) return;
    run_.record(listed_, row, outcome);
    SendMessageA(control(kId超级列表框1), LVM_REDRAWITEMS, static_cast<WPARAM>(row),
                 static_cast<LPARAM>(row));
    setWindowText(hwnd_, hashRunCaption(row, listed_.size()));
    postNextRow();
}

// After the last row: the end message, then the grouping of the digests of
// this run, the duplicates title, the second message and the three action
// buttons enabled. Closing the window in a message box, or starting a new run
// meanwhile, ends this run's part there.
void FilterWindow::finishRun(std::uint32_t run) {
    timedMessageBox(kHashRunEndMessage, 0, kProgramTitle);
    if (destroyed_ || run != run_.number()) return;
    duplicates_ = groupDuplicates(listed_, run, &fileSize64);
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
    keepOnePerGroup(duplicates_);
    showDuplicateRows();
    setColumnTitle(kId超级列表框2, duplicatesTitle(duplicates_.size()));
    EnableWindow(control(kId按钮3), FALSE);
}

// Keep the selected: the selected row leaves the table; nothing without a selection.
void FilterWindow::on按钮4Click() {
    const int selected = static_cast<int>(SendMessageA(control(kId超级列表框2), LVM_GETNEXTITEM,
                                                       static_cast<WPARAM>(-1),
                                                       MAKELPARAM(LVNI_SELECTED, 0)));
    if (!keepSelected(duplicates_, selected)) return;
    showDuplicateRows();
    setColumnTitle(kId超级列表框2, duplicatesTitle(duplicates_.size()));
}

// Delete: on Yes every file still in the duplicates table goes to the
// recycle bin, one after another; failures are left to the shell.
void FilterWindow::on按钮2Click() {
    const int answer = timedMessageBox(kDeleteQuestion, MB_YESNO, kProgramTitle);
    if (destroyed_ || answer != IDYES - 1) return;
    const DuplicateTable doomed = duplicates_;
    for (const DuplicateRow& row : doomed) recycle(row.path);
    if (destroyed_) return;
    duplicates_.clear();
    showDuplicateRows();
    setColumnTitle(kId超级列表框2, duplicatesTitle(0));
}

}  // namespace qv
