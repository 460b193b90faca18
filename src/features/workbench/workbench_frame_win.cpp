// The workbench window itself: opening and closing, the message dispatch,
// and the layout of its controls.

#include "features/workbench/workbench_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/failure_report.h"
#include "base/key_table.h"
#include "features/workbench/distribution/ranges.h"
#include "winui/left_out_names_win.h"
#include "winui/path_list_host_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"
#include "features/workbench/exif_date.h"
#include "features/workbench/letter_case.h"
#include "fileops/move_plan.h"
#include "features/workbench/name_template.h"
#include "features/workbench/regex_replace.h"
#include "features/workbench/rule_dialogs_win.h"
#include "features/workbench/rules.h"
#include "features/workbench/workbench_window_parts_win.h"

namespace qv {

using namespace workbench_parts;

namespace {

using W = WorkbenchWindow;

// The one open workbench, or null. openFrom sets it before the window is created; the destructor,
// WM_NCDESTROY and a failed create clear it, each only while it still points at that object.
WorkbenchWindow* g_current = nullptr;

// How a kControls entry is made: classOf picks the window class and styleOf the style bits.
// FirstRadio starts the radio group and each Radio after it joins that group.
enum class Kind { Button, Edit, Radio, FirstRadio, Check, LogBox };

// One row of kControls. The rectangle goes unchanged to createControl, and text becomes the
// control's initial text.
struct ControlSpec {
    int id;
    Kind kind;
    const char* text;
    int left, top, width, height;
};

// Every control but the file table, at its place in client pixels.
const ControlSpec kControls[] = {
    {W::kId编辑框23, Kind::Edit, "", 752, 8, 80, 24},
    {W::kId按钮1, Kind::Button, "改扩展#选中", 752, 32, 80, 32},
    {W::kId按钮2, Kind::Button, "改扩展#清除", 752, 64, 80, 32},
    {W::kId按钮11, Kind::Button, "改扩展#全部", 752, 96, 80, 32},
    {W::kId单选框1, Kind::FirstRadio, "（Ⅰ） 绝对数 N-N 例：1-9999", 8, 224, 272, 24},
    {W::kId单选框2, Kind::Radio, "（Ⅱ） 十零数 0N-N 例：01-99", 8, 256, 272, 24},
    {W::kId单选框3, Kind::Radio, "（Ⅲ） 百零数 00N-N 例：001-999", 8, 288, 272, 24},
    {W::kId单选框4, Kind::Radio, "（Ⅳ） 千零数 000N-N 例：0001-9999", 8, 320, 272, 24},
    {W::kId单选框5, Kind::Radio, "（Ⅴ） 万零数 0000N-N 例：00001-99999", 8, 352, 272, 24},
    {W::kId编辑框1, Kind::Edit, "1", 288, 224, 72, 24},
    {W::kId编辑框2, Kind::Edit, "01", 288, 256, 72, 24},
    {W::kId编辑框3, Kind::Edit, "001", 288, 288, 72, 24},
    {W::kId编辑框4, Kind::Edit, "0001", 288, 320, 72, 24},
    {W::kId编辑框5, Kind::Edit, "00001", 288, 352, 72, 24},
    {W::kIdN文件名按钮, Kind::Button, "N 文件名", 392, 224, 120, 32},
    {W::kIdN文件名2, Kind::Button, "N.文件名", 392, 256, 120, 32},
    {W::kId按钮3, Kind::Button, "N+↓+文件名", 392, 296, 120, 32},
    {W::kId编辑框6, Kind::Edit, "&", 392, 328, 120, 24},
    {W::kId按钮4, Kind::Button, "N+↓+文件名+↓", 392, 352, 120, 32},
    {W::kId编辑框7, Kind::Edit, "（", 392, 384, 56, 24},
    {W::kId编辑框8, Kind::Edit, "）", 456, 384, 56, 24},
    {W::kId去除按钮, Kind::Button, "去除文件名↓内容", 392, 416, 120, 32},
    {W::kId去除框, Kind::Edit, "", 392, 448, 120, 24},
    {W::kId初始按钮, Kind::Button, "新文件名=文件名", 392, 480, 120, 32},
    {W::kId按钮8, Kind::Button, "文件名+↓", 520, 224, 120, 32},
    {W::kId编辑框20, Kind::Edit, "&", 520, 256, 120, 24},
    {W::kId按钮6, Kind::Button, "↓+文件名", 520, 280, 120, 32},
    {W::kId编辑框11, Kind::Edit, "&", 520, 312, 120, 24},
    {W::kId按钮5, Kind::Button, "↓+文件名+↓", 520, 336, 120, 32},
    {W::kId编辑框10, Kind::Edit, "（", 520, 368, 56, 24},
    {W::kId编辑框9, Kind::Edit, "）", 584, 368, 56, 24},
    {W::kId重命名按钮, Kind::Button, "Rename", 536, 408, 88, 32},
    {W::kIdN文件名按钮1, Kind::Button, "N+↓（无文件名）", 520, 448, 120, 32},
    {W::kId去除框1, Kind::Edit, "", 520, 480, 120, 24},
    {W::kId去除按钮1, Kind::Button, "去除文件名左边N位", 8, 392, 120, 32},
    {W::kId编辑框12, Kind::Edit, "1", 128, 392, 32, 32},
    {W::kId去除按钮2, Kind::Button, "去除文件名右边N位", 8, 424, 120, 32},
    {W::kId编辑框13, Kind::Edit, "1", 128, 424, 32, 32},
    {W::kId去除按钮3, Kind::Button, "去除文件名文本左边", 176, 392, 120, 32},
    {W::kId编辑框14, Kind::Edit, ".", 296, 392, 32, 32},
    {W::kId去除按钮4, Kind::Button, "去除文件名文本右边", 176, 424, 120, 32},
    {W::kId编辑框15, Kind::Edit, "-", 296, 424, 32, 32},
    {W::kId编辑框16, Kind::Edit, "左边内容XXX", 8, 456, 104, 32},
    {W::kId去除按钮5, Kind::Button, "去除文件名中间", 112, 456, 112, 32},
    {W::kId编辑框17, Kind::Edit, "XXX右边内容", 224, 456, 104, 32},
    {W::kId编辑框19, Kind::Edit, "左边内容XXX", 8, 488, 104, 32},
    {W::kId去除按钮6, Kind::Button, "截用文件名中间", 112, 488, 112, 32},
    {W::kId编辑框18, Kind::Edit, "XXX右边内容", 224, 488, 104, 32},
    {W::kId编辑框22, Kind::Edit, "左边内容XXX", 8, 520, 104, 32},
    {W::kId去除按钮7, Kind::Button, "倒取文件名中间", 112, 520, 112, 32},
    {W::kId编辑框21, Kind::Edit, "XXX右边内容", 224, 520, 104, 32},
    {W::kId按钮10, Kind::Button, "↓说明书↓", 752, 192, 80, 24},
    {W::kId按钮7, Kind::Button, "根据字母A-Z进行子目录分配", 648, 224, 184, 32},
    {W::kId按钮9, Kind::Button, "根据数字1-？进行子目录分配", 648, 264, 184, 32},
    {W::kId选择框1, Kind::Check, "平均分配(份)", 656, 296, 104, 24},
    {W::kId选择框2, Kind::Check, "按数分配(量)", 656, 320, 104, 24},
    {W::kId编辑框25, Kind::Edit, "5", 760, 296, 72, 24},
    {W::kId编辑框26, Kind::Edit, "", 760, 320, 72, 24},
    {W::kId编辑框24, Kind::LogBox, W::kLogStartText, 648, 344, 184, 208},
};

// These are only the bits that depend on the kind. createControls adds WS_GROUP to the first
// control that follows the radio buttons.
DWORD styleOf(Kind kind) {
    switch (kind) {
        case Kind::Button: return WS_TABSTOP | BS_PUSHBUTTON;
        case Kind::Edit: return WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        // WS_GROUP on the first radio starts the group inside which an auto radio button clears
        // its siblings when it is checked.
        case Kind::FirstRadio: return WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
        // Without WS_GROUP, each of these radios stays in the group opened by the FirstRadio
        // before it, so the five buttons check one another out.
        case Kind::Radio: return BS_AUTORADIOBUTTON;
        // The pair of scheme boxes is set by its click handlers, not by the box.
        case Kind::Check: return WS_TABSTOP | BS_CHECKBOX;
        // The log box is a multi-line edit with its own vertical scroll bar, and ES_WANTRETURN
        // makes Enter insert a line break.
        case Kind::LogBox:
            return WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                   ES_WANTRETURN;
    }
    // Reached only for a value outside the enum, which then gets no extra style.
    return 0;
}

// Edit boxes and the log box are EDIT controls. Push buttons, radios and check boxes all share the
// BUTTON class, and styleOf's bits choose which of them appears.
const char* classOf(Kind kind) {
    return kind == Kind::Edit || kind == Kind::LogBox ? "EDIT" : "BUTTON";
}

// The file table's columns: titles at design time and widths.
struct ColumnSpec {
    const char* title;
    int width;
};
// Indexed by column number. The entry with a null title is read only for its width, because
// createControls takes the path column's title from designPathColumnTitle().
const ColumnSpec kColumns[kFileColumnCount] = {
    {nullptr, 390},  // the path title, with the row count after every fill
    {"文件名", 140},
    {"新文件名", 140},
    {"扩展名", 60},
};

}  // namespace

// ---- Opening and closing ------------------------------------------------

WorkbenchWindow* WorkbenchWindow::current() { return g_current; }

// Only stores the main window and the directory. The window itself comes from create().
WorkbenchWindow::WorkbenchWindow(HWND mainWindow, std::string directory)
    : mainWindow_(mainWindow), directory_(std::move(directory)) {}

// Stops the background listing before the members it works on go away. g_current is cleared only
// when it still names this object, so a workbench registered since then keeps its entry.
WorkbenchWindow::~WorkbenchWindow() {
    stopBackgroundListing();
    if (g_current == this) g_current = nullptr;
}

// Hides the main window, hands its path list over and opens a new workbench on the main window's
// target. On failure the main window is shown again.
void WorkbenchWindow::openFrom(PathListHost& main) {
    const std::string target = main.targetPath();
    // A target that is not a directory opens nothing and leaves the main window as it is.
    if (!isDirectory(target)) return;
    // Only one workbench at a time: an open one goes first (the main window is
    // hidden while it is open, so this happens only when a program sends the
    // menu command).
    if (g_current && g_current->hwnd_) DestroyWindow(g_current->hwnd_);
    ShowWindow(main.hwnd(), SW_HIDE);
    // The handover must come before create(): WM_CREATE runs onCreated inside create(), and
    // onCreated reads the handed list back through handedPathList().
    main.handOverPathList();

    // Registers the list-view and standard control classes, which createControls needs before it
    // can make the SysListView32 table.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    auto* window = new WorkbenchWindow(main.hwnd(), target);
    // Set before create() so that current() already returns the new window while its creation
    // messages are handled.
    g_current = window;
    // When creation fails after WM_NCDESTROY, windowProc has already deleted the object and
    // g_current no longer equals window. Only an object that never got that far is deleted here.
    if (!window->create(GetModuleHandleW(nullptr))) {
        // A window that got as far as being destroyed took its object with it.
        if (g_current == window) delete window;
        g_current = nullptr;
        ShowWindow(main.hwnd(), SW_SHOW);
        return;
    }
    // The window is created hidden and shown only once creation has fully succeeded.
    ShowWindow(window->hwnd_, SW_SHOW);
    UpdateWindow(window->hwnd_);
}

// Passes this to createTopWindow so windowProc can find the object from the first message on. The
// result is true exactly when a window handle came back.
bool WorkbenchWindow::create(HINSTANCE instance) {
    registerWindowClass(instance, kClassName, &WorkbenchWindow::windowProc);
    // Not modal, no owner.
    HWND hwnd = createTopWindow(instance, kClassName, kDesignCaption,
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 50, 50,
                                846, 591, this);
    return hwnd != nullptr;
}

LRESULT CALLBACK WorkbenchWindow::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // hwnd_ is set on WM_NCCREATE so that the handlers run during creation, such as createControls
    // on WM_CREATE, already have it.
    WorkbenchWindow* self = windowObject<WorkbenchWindow>(hwnd, msg, lParam);
    if (self && msg == WM_NCCREATE) self->hwnd_ = hwnd;
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Counts nested handlers. For example, a click handler that calls DestroyWindow receives
    // WM_DESTROY and WM_NCDESTROY at depth 2; destroyed_ is set there, and delete waits until the
    // click handler's frame brings the depth back to 0.
    ++self->handlerDepth_;
    LRESULT result = self->handleMessage(msg, wParam, lParam);
    // The object outlives its window until the outermost handler has returned.
    if (--self->handlerDepth_ == 0 && self->destroyed_) delete self;
    return result;
}

// The start-number boxes are subclassed for the left button press, which they
// report to the workbench before the box places the caret as usual. Each box
// keeps the edit control's own procedure in its user data.
LRESULT CALLBACK WorkbenchWindow::startBoxProc(HWND box, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The edit control's own procedure, stored by createControls right after subclassing; it is
    // null until that store happens.
    auto base = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWLP_USERDATA));
    if (msg == WM_LBUTTONDOWN) {
        // SendMessageW is synchronous, so the workbench's handler finishes before the edit control
        // processes the press and places the caret.
        SendMessageW(GetParent(box), kMsgStartBoxPressed, static_cast<WPARAM>(GetDlgCtrlID(box)),
                     0);
    }
    // Covers messages that arrive between setting the new procedure and storing the old one.
    if (!base) return DefWindowProcW(box, msg, wParam, lParam);
    return CallWindowProcW(base, box, msg, wParam, lParam);
}

LRESULT WorkbenchWindow::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // Controls first, because onCreated fills the table they contain.
        case WM_CREATE:
            createControls();
            onCreated();
            return 0;
        case WM_COMMAND: onCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
        case WM_NOTIFY: return onNotify(*reinterpret_cast<const NMHDR*>(lParam), lParam);
        // wParam holds the control ID of the start box that startBoxProc reported. IDs other than
        // the five start boxes are ignored.
        case kMsgStartBoxPressed:
            switch (static_cast<int>(wParam)) {
                case kId编辑框1: on编辑框1LeftButtonDown(); break;
                case kId编辑框2: on编辑框2LeftButtonDown(); break;
                case kId编辑框3: on编辑框3LeftButtonDown(); break;
                case kId编辑框4: on编辑框4LeftButtonDown(); break;
                case kId编辑框5: on编辑框5LeftButtonDown(); break;
                default: break;
            }
            return 0;
        case WM_TIMER:
            if (wParam == kResolveTimer) onResolveTimer();
            return 0;
        // Posted message. markPosted_ is cleared so that a later request can post again; the rows
        // are marked and the table repainted without erasing only while the marks are still stale.
        case kMsgMarkRows:
            markPosted_ = false;
            if (marksStale_) {  // not marked meanwhile
                markRows();
                InvalidateRect(control(kId超级列表框1), nullptr, FALSE);
            }
            return 0;
        // Runs while the child controls still exist: the resolve timer and background listing stop
        // before onAboutToClose frees the menus and font and shows the main window.
        case WM_DESTROY:
            KillTimer(hwnd_, kResolveTimer);
            stopBackgroundListing();
            onAboutToClose();
            return 0;
        // The last message the window receives. destroyed_ lets the outermost windowProc frame
        // delete the object, and clearing g_current keeps current() from returning a dying window.
        case WM_NCDESTROY:
            destroyed_ = true;
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            if (g_current == this) g_current = nullptr;
            return DefWindowProcW(hwnd_, msg, wParam, lParam);
        default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

// Notifications other than clicks, such as edit changes, are dropped. The distribution buttons and
// check boxes are forwarded to distributionPanel_, and context-menu commands share this path.
void WorkbenchWindow::onCommand(int id, int code) {
    if (code != BN_CLICKED) return;  // also 0 for menu commands
    switch (id) {
        case kIdN文件名按钮: onN文件名按钮Click(); return;
        case kIdN文件名2: onN文件名2Click(); return;
        case kId按钮3: on按钮3Click(); return;
        case kId按钮4: on按钮4Click(); return;
        case kIdN文件名按钮1: onN文件名按钮1Click(); return;
        case kId按钮8: on按钮8Click(); return;
        case kId按钮6: on按钮6Click(); return;
        case kId按钮5: on按钮5Click(); return;
        case kId初始按钮: on初始按钮Click(); return;
        case kId去除按钮: on去除按钮Click(); return;
        case kId去除按钮1: on去除按钮1Click(); return;
        case kId去除按钮2: on去除按钮2Click(); return;
        case kId去除按钮3: on去除按钮3Click(); return;
        case kId去除按钮4: on去除按钮4Click(); return;
        case kId去除按钮5: on去除按钮5Click(); return;
        case kId去除按钮6: on去除按钮6Click(); return;
        case kId去除按钮7: on去除按钮7Click(); return;
        case kId按钮1: on按钮1Click(); return;
        case kId按钮2: on按钮2Click(); return;
        case kId按钮11: on按钮11Click(); return;
        case kId重命名按钮: on重命名按钮Click(); return;
        case kId按钮10: distributionPanel_.on按钮10Click(); return;
        case kId按钮7: distributionPanel_.on按钮7Click(); return;
        case kId按钮9: distributionPanel_.on按钮9Click(); return;
        case kId选择框1: distributionPanel_.on选择框1Click(); return;
        case kId选择框2: distributionPanel_.on选择框2Click(); return;
        case kMenu按数字排列: on按数字排列Selected(); return;
        case kMenu按文本排列: on按文本排列Selected(); return;
        case kMenu按日期排列: on按日期排列Selected(); return;
        case kMenu按逻辑排列: on按逻辑排列Selected(); return;
        case kMenu刷新列表单: on刷新列表单Selected(); return;
        case kMenu刷新列表全: on刷新列表全Selected(); return;
        case kMenu撤销上次操作: on撤销上次操作Selected(); return;
        case kMenu正则替换: on正则替换Selected(); return;
        case kMenu全部大写: on全部大写Selected(); return;
        case kMenu全部小写: on全部小写Selected(); return;
        case kMenu每词首字母大写: on每词首字母大写Selected(); return;
        case kMenu按模板命名: on按模板命名Selected(); return;
        default: return;
    }
}

// Only the file table's notifications are handled; all others return 0.
LRESULT WorkbenchWindow::onNotify(const NMHDR& header, LPARAM lParam) {
    if (header.idFrom != static_cast<UINT_PTR>(kId超级列表框1)) return 0;
    switch (header.code) {
        // The table keeps no row data, so cell text is supplied here on request. The flag tells
        // the handler whether the request came in the wide form.
        case LVN_GETDISPINFOA: on超级列表框1GetDisplayInfo(lParam, false); return 0;
        case LVN_GETDISPINFOW: on超级列表框1GetDisplayInfo(lParam, true); return 0;
        case LVN_ITEMCHANGED:
            // LVN_ITEMCHANGED also reports changes other than state; only state changes, which
            // include selection, are passed on.
            if (reinterpret_cast<const NMLISTVIEW*>(lParam)->uChanged & LVIF_STATE) {
                on超级列表框1SelectionChanged();
            }
            return 0;
        // An owner-data list reports the state change of a range of rows with this single
        // notification instead of one per row.
        case LVN_ODSTATECHANGED: on超级列表框1SelectionChanged(); return 0;
        case LVN_ODFINDITEMA:
        case LVN_ODFINDITEMW: return -1;  // no type-ahead search in the table
        case NM_RCLICK: on超级列表框1RightClick(); return 0;
        // The custom-draw handler's result, such as the draw stage flags, goes back to the list
        // unchanged.
        case NM_CUSTOMDRAW: return on超级列表框1CustomDraw(lParam);
        default: return 0;
    }
}

void WorkbenchWindow::createControls() {
    HWND h = hwnd_;
    // An owner-data report list with single selection that keeps its selection visible without
    // focus, filling the top 744×216 pixels.
    HWND list = createControl(
        h, "SysListView32", "",
        WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0,
        0, 744, 216, kId超级列表框1);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const std::string designTitle = designPathColumnTitle();
    for (int c = 0; c < kFileColumnCount; ++c) {
        // The path column takes its title from designTitle; the other columns take theirs from
        // kColumns. title holds the wide text until LVM_INSERTCOLUMNW has copied it.
        std::wstring title = wideOf(c == kPathColumn ? designTitle.c_str() : kColumns[c].title);
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = title.data();
        col.cx = kColumns[c].width;
        col.iSubItem = c;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&col));
    }

    // True from the first radio button until the next control that is not a Radio; that control
    // gets WS_GROUP.
    bool afterRadios = false;
    for (const ControlSpec& spec : kControls) {
        DWORD style = styleOf(spec.kind);
        // The control after the radio buttons closes their group.
        if (afterRadios && spec.kind != Kind::Radio) {
            style |= WS_GROUP;
            afterRadios = false;
        }
        if (spec.kind == Kind::FirstRadio || spec.kind == Kind::Radio) afterRadios = true;
        createControl(h, classOf(spec.kind), spec.text, style, spec.left, spec.top, spec.width,
                      spec.height, spec.id);
    }
    // The defaults are the third numbering scheme and the quantity scheme. Check boxes are
    // BS_CHECKBOX, not automatic, so their state is set here and by their click handlers.
    SendMessageW(control(kId单选框3), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(control(kId选择框2), BM_SETCHECK, BST_CHECKED, 0);
    // Subclasses each start box. The previous procedure goes into the box's user data, where
    // startBoxProc reads it back.
    for (int id : kStartBoxes) {
        HWND box = control(id);
        LONG_PTR base = SetWindowLongPtrW(
            box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WorkbenchWindow::startBoxProc));
        SetWindowLongPtrW(box, GWLP_USERDATA, base);
    }

    // Every child, the table included, gets the stock GUI font first. The table's font is then
    // replaced by tableFont_ just below.
    HFONT guiFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont), FALSE);
    }
    // The table in the font of the main window's path list.
    tableFont_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"微软雅黑");
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(tableFont_), FALSE);

    // The case submenu is appended to 功能列表_, so destroying 功能列表_ also destroys 大小写转换_.
    功能列表_ = CreatePopupMenu();
    appendMenuItem(功能列表_, MF_STRING, kMenu按数字排列, "按数字排列");
    appendMenuItem(功能列表_, MF_STRING, kMenu按文本排列, "按文本排列");
    appendMenuItem(功能列表_, MF_STRING, kMenu按日期排列, "按日期排列");
    appendMenuItem(功能列表_, MF_STRING, kMenu按逻辑排列, "按逻辑排列");
    appendMenuItem(功能列表_, MF_STRING, kMenu刷新列表单, "刷新列表^单");
    appendMenuItem(功能列表_, MF_STRING, kMenu刷新列表全, "刷新列表^全");
    appendMenuItem(功能列表_, MF_STRING, kMenu正则替换, "正则替换…");
    大小写转换_ = CreatePopupMenu();
    appendMenuItem(大小写转换_, MF_STRING, kMenu全部大写, "全部大写");
    appendMenuItem(大小写转换_, MF_STRING, kMenu全部小写, "全部小写");
    appendMenuItem(大小写转换_, MF_STRING, kMenu每词首字母大写, "每词首字母大写");
    appendMenuItem(功能列表_, MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(大小写转换_),
                   "大小写转换");
    appendMenuItem(功能列表_, MF_STRING, kMenu按模板命名, "按模板命名…");
    // Undo starts grayed.
    appendMenuItem(功能列表_, MF_STRING | MF_GRAYED, kMenu撤销上次操作, "撤销上次操作");

    // The log box only grows while the window is open: lift the edit
    // control's default limit (30,000 characters under Wine, 32,767 on
    // Windows), at which appending would silently stop.
    SendMessageW(control(kId编辑框24), EM_SETLIMITTEXT, 0, 0);
}

// Fill: the caption, one row per entry of the handed path list, the path title
// and the quantity default. A path list that the main window listed as files
// and shows unchanged needs no directory test of its entries.
void WorkbenchWindow::onCreated() {
    setWindowText(hwnd_, workbenchCaption(directory_));
    const PathListHost* main = PathListHost::ofWindow(mainWindow_);
    // A static empty list, so the reference stays valid when the main window has no PathListHost.
    static const TextList kNoPaths;
    const TextList& handed = main ? main->handedPathList() : kNoPaths;
    // The second argument is true only when the main window exists and reports the handed list as
    // its unchanged file listing.
    fillTable(handed, main && main->showsFileListing(handed));
    // Runs after the table is filled.
    runner_.recoverLastOperation();
}

void WorkbenchWindow::onAboutToClose() {
    // DestroyMenu frees the submenu along with its parent, so 大小写转换_ is only cleared, not
    // destroyed.
    if (功能列表_) DestroyMenu(功能列表_);  // and its submenu
    功能列表_ = nullptr;
    大小写转换_ = nullptr;
    if (tableFont_) DeleteObject(tableFont_);
    tableFont_ = nullptr;
    // The main window is shown again only if it still exists.
    if (mainWindow_ && IsWindow(mainWindow_)) ShowWindow(mainWindow_, SW_SHOW);
}

}  // namespace qv
