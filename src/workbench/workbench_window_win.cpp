#include "workbench/workbench_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "common/failure_report.h"
#include "common/key_table.h"
#include "distribute/ranges.h"
#include "main/app_state_win.h"
#include "main/left_out_names_win.h"
#include "main/main_window_win.h"
#include "main/msgbox_win.h"
#include "main/paths_win.h"
#include "main/ui_win.h"
#include "main/walker_win.h"
#include "workbench/photo_date_win.h"
#include "workbench/letter_case.h"
#include "workbench/move_plan.h"
#include "workbench/name_template.h"
#include "workbench/regex_replace.h"
#include "workbench/rule_dialogs_win.h"
#include "workbench/rules.h"

namespace qv {

namespace {

using W = WorkbenchWindow;

WorkbenchWindow* g_current = nullptr;

// Sent by a subclassed start-number box to the workbench when the left mouse
// button is pressed in it; wParam is the box's control id.
constexpr UINT kMsgStartBoxPressed = WM_APP + 1;

// Posted to mark the rows again once the pending window events are handled:
// after the idle-time directory tests changed path cells, or files moved.
constexpr UINT kMsgMarkRows = WM_APP + 2;

constexpr int kAnswerYes = IDYES - 1;

// What the rule dialogs showed last, for the next time they open.
RegexQuery g_lastRegex;
std::string g_lastTemplate = "{拍摄日期:yyyyMMdd_HHmmss}_{序号:1,3}";

// The path title with the number of marked rows after the row count:
// "路径[12]  有 3 行无法重命名（红色）  Ps：...".
std::string markedPathColumnTitle(int rowCount, size_t marked) {
    std::string title = pathColumnTitle(rowCount);
    if (marked == 0) return title;
    const size_t close = title.find(']');
    return title.insert(close + 1, "  有 " + std::to_string(marked) + " 行无法重命名（红色）");
}

// The dates of the rows' files, read through the wide file layer when the
// template asks for them: the times of the file in local time, and the
// photo's date from its Exif data.
class FileRowDates : public RowDates {
  public:
    explicit FileRowDates(const FileTable& table) : table_(table) {}

    std::optional<DateTimeParts> date(int row, TemplateDate which) override {
        const std::string file = table_.sourceFile(row);
        if (which == TemplateDate::kTaken) return photoTakenDateOfFile(file);
        if (row != timesRow_) {
            timesRow_ = row;
            timesRead_ = GetFileAttributesExW(longPathOf(file).c_str(), GetFileExInfoStandard,
                                              &times_) != FALSE;
        }
        if (!timesRead_) return std::nullopt;
        return localParts(which == TemplateDate::kModified ? times_.ftLastWriteTime
                                                           : times_.ftCreationTime);
    }

  private:
    static std::optional<DateTimeParts> localParts(const FILETIME& time) {
        SYSTEMTIME utc, local;
        if (!FileTimeToSystemTime(&time, &utc) ||
            !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
            return std::nullopt;
        DateTimeParts parts;
        parts.year = local.wYear;
        parts.month = local.wMonth;
        parts.day = local.wDay;
        parts.hour = local.wHour;
        parts.minute = local.wMinute;
        parts.second = local.wSecond;
        return parts;
    }

    const FileTable& table_;
    int timesRow_ = -1;
    bool timesRead_ = false;
    WIN32_FILE_ATTRIBUTE_DATA times_ = {};
};

// The timer that makes the pending plain-directory tests in idle time, and how
// long one tick may work.
constexpr UINT_PTR kResolveTimer = 1;
constexpr DWORD kResolveSliceMs = 8;

// The start-number boxes of the five numbering schemes, in scheme order.
constexpr std::array<int, kNumberingSchemeCount> kStartBoxes = {
    W::kId编辑框1, W::kId编辑框2, W::kId编辑框3, W::kId编辑框4, W::kId编辑框5};
constexpr std::array<int, kNumberingSchemeCount> kSchemeButtons = {
    W::kId单选框1, W::kId单选框2, W::kId单选框3, W::kId单选框4, W::kId单选框5};

enum class Kind { Button, Edit, Radio, FirstRadio, Check, LogBox };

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

DWORD styleOf(Kind kind) {
    switch (kind) {
        case Kind::Button: return WS_TABSTOP | BS_PUSHBUTTON;
        case Kind::Edit: return WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
        case Kind::FirstRadio: return WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON;
        case Kind::Radio: return BS_AUTORADIOBUTTON;
        // The pair of scheme boxes is set by its click handlers, not by the box.
        case Kind::Check: return WS_TABSTOP | BS_CHECKBOX;
        case Kind::LogBox:
            return WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                   ES_WANTRETURN;
    }
    return 0;
}

const char* classOf(Kind kind) {
    return kind == Kind::Edit || kind == Kind::LogBox ? "EDIT" : "BUTTON";
}

// The file table's columns: titles at design time and widths.
struct ColumnSpec {
    const char* title;
    int width;
};
const ColumnSpec kColumns[kFileColumnCount] = {
    {nullptr, 390},  // the path title, with the row count after every fill
    {"文件名", 140},
    {"新文件名", 140},
    {"扩展名", 60},
};

// The entries of a path list as the platform sees them, but for the plain
// directory test, which the window makes later (every entry counts as none).
// The name and the extension come from the text alone, as the path helpers
// would give them.
class DeferredInspector : public EntryInspector {
public:
    bool isPlainDirectory(const std::string&) const override { return false; }
    std::string nameOf(const std::string& entry) const override { return entryNameOf(entry); }
    std::string extensionOf(const std::string& entry) const override {
        return entryExtensionOf(entry);
    }
};

}  // namespace

// ---- Opening and closing ------------------------------------------------

WorkbenchWindow* WorkbenchWindow::current() { return g_current; }

WorkbenchWindow::WorkbenchWindow(HWND mainWindow, std::string directory)
    : mainWindow_(mainWindow), directory_(std::move(directory)) {}

WorkbenchWindow::~WorkbenchWindow() {
    stopBackgroundListing();
    if (g_current == this) g_current = nullptr;
}

void WorkbenchWindow::openFrom(MainWindow& main) {
    const std::string target = main.targetPath();
    if (!isDirectory(target)) return;
    // Only one workbench at a time: an open one goes first (the main window is
    // hidden while it is open, so this happens only when a program sends the
    // menu command).
    if (g_current && g_current->hwnd_) DestroyWindow(g_current->hwnd_);
    ShowWindow(main.hwnd(), SW_HIDE);
    appState().handedPathList = main.pathList();

    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    auto* window = new WorkbenchWindow(main.hwnd(), target);
    g_current = window;
    if (!window->create(GetModuleHandleW(nullptr))) {
        // A window that got as far as being destroyed took its object with it.
        if (g_current == window) delete window;
        g_current = nullptr;
        ShowWindow(main.hwnd(), SW_SHOW);
        return;
    }
    ShowWindow(window->hwnd_, SW_SHOW);
    UpdateWindow(window->hwnd_);
}

bool WorkbenchWindow::create(HINSTANCE instance) {
    registerWindowClass(instance, kClassName, &WorkbenchWindow::windowProc);
    // Not modal, no owner.
    HWND hwnd = createTopWindow(instance, kClassName, kDesignCaption,
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 50, 50,
                                846, 591, this);
    return hwnd != nullptr;
}

LRESULT CALLBACK WorkbenchWindow::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WorkbenchWindow* self = windowObject<WorkbenchWindow>(hwnd, msg, lParam);
    if (self && msg == WM_NCCREATE) self->hwnd_ = hwnd;
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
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
    auto base = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(box, GWLP_USERDATA));
    if (msg == WM_LBUTTONDOWN) {
        SendMessageW(GetParent(box), kMsgStartBoxPressed, static_cast<WPARAM>(GetDlgCtrlID(box)),
                     0);
    }
    if (!base) return DefWindowProcW(box, msg, wParam, lParam);
    return CallWindowProcW(base, box, msg, wParam, lParam);
}

LRESULT WorkbenchWindow::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            createControls();
            onCreated();
            return 0;
        case WM_COMMAND: onCommand(LOWORD(wParam), HIWORD(wParam)); return 0;
        case WM_NOTIFY: return onNotify(*reinterpret_cast<const NMHDR*>(lParam), lParam);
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
        case kMsgMarkRows:
            markPosted_ = false;
            if (marksStale_) {  // not marked meanwhile
                markRows();
                InvalidateRect(control(kId超级列表框1), nullptr, FALSE);
            }
            return 0;
        case WM_DESTROY:
            KillTimer(hwnd_, kResolveTimer);
            stopBackgroundListing();
            onAboutToClose();
            return 0;
        case WM_NCDESTROY:
            destroyed_ = true;
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            if (g_current == this) g_current = nullptr;
            return DefWindowProcW(hwnd_, msg, wParam, lParam);
        default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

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

LRESULT WorkbenchWindow::onNotify(const NMHDR& header, LPARAM lParam) {
    if (header.idFrom != static_cast<UINT_PTR>(kId超级列表框1)) return 0;
    switch (header.code) {
        case LVN_GETDISPINFOA: on超级列表框1GetDisplayInfo(lParam, false); return 0;
        case LVN_GETDISPINFOW: on超级列表框1GetDisplayInfo(lParam, true); return 0;
        case LVN_ITEMCHANGED:
            if (reinterpret_cast<const NMLISTVIEW*>(lParam)->uChanged & LVIF_STATE) {
                on超级列表框1SelectionChanged();
            }
            return 0;
        case LVN_ODSTATECHANGED: on超级列表框1SelectionChanged(); return 0;
        case LVN_ODFINDITEMA:
        case LVN_ODFINDITEMW: return -1;  // no type-ahead search in the table
        case NM_RCLICK: on超级列表框1RightClick(); return 0;
        case NM_CUSTOMDRAW: return on超级列表框1CustomDraw(lParam);
        default: return 0;
    }
}

void WorkbenchWindow::createControls() {
    HWND h = hwnd_;
    HWND list = createControl(
        h, "SysListView32", "",
        WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0,
        0, 744, 216, kId超级列表框1);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const std::string designTitle = designPathColumnTitle();
    for (int c = 0; c < kFileColumnCount; ++c) {
        std::wstring title = wideOf(c == kPathColumn ? designTitle.c_str() : kColumns[c].title);
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = title.data();
        col.cx = kColumns[c].width;
        col.iSubItem = c;
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&col));
    }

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
    SendMessageW(control(kId单选框3), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(control(kId选择框2), BM_SETCHECK, BST_CHECKED, 0);
    for (int id : kStartBoxes) {
        HWND box = control(id);
        LONG_PTR base = SetWindowLongPtrW(
            box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WorkbenchWindow::startBoxProc));
        SetWindowLongPtrW(box, GWLP_USERDATA, base);
    }

    HFONT guiFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont), FALSE);
    }
    // The table in the font of the main window's path list.
    tableFont_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"微软雅黑");
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(tableFont_), FALSE);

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
    const TextList& handed = appState().handedPathList;
    const MainWindow* main = MainWindow::fromHandle(mainWindow_);
    fillTable(handed, main && main->showsFileListing(handed));
    runner_.recoverLastOperation();
}

void WorkbenchWindow::onAboutToClose() {
    if (功能列表_) DestroyMenu(功能列表_);  // and its submenu
    功能列表_ = nullptr;
    大小写转换_ = nullptr;
    if (tableFont_) DeleteObject(tableFont_);
    tableFont_ = nullptr;
    if (mainWindow_ && IsWindow(mainWindow_)) ShowWindow(mainWindow_, SW_SHOW);
}

// ---- The file table -----------------------------------------------------

void WorkbenchWindow::on超级列表框1GetDisplayInfo(LPARAM lParam, bool wide) {
    if (wide) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        if (info->item.mask & LVIF_TEXT) {
            if (info->item.iSubItem == kPathColumn) resolvePathCell(info->item.iItem);
            copyCellText(table_.cellText(info->item.iItem, info->item.iSubItem), info->item.pszText,
                         info->item.cchTextMax);
        }
    } else {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
        if (info->item.mask & LVIF_TEXT) {
            if (info->item.iSubItem == kPathColumn) resolvePathCell(info->item.iItem);
            copyCellText(table_.cellText(info->item.iItem, info->item.iSubItem), info->item.pszText,
                         info->item.cchTextMax);
        }
    }
}

void WorkbenchWindow::on超级列表框1SelectionChanged() {
    LRESULT selected = SendMessageW(control(kId超级列表框1), LVM_GETNEXTITEM,
                                    static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0));
    table_.setSelectedRow(static_cast<int>(selected));
}

void WorkbenchWindow::on超级列表框1RightClick() {
    POINT at;
    GetCursorPos(&at);
    SetForegroundWindow(hwnd_);
    TrackPopupMenu(功能列表_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
    PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void WorkbenchWindow::fillTable(const TextList& entries, bool filesOnly) {
    loadTable(table_, entries, DeferredInspector());
    notePendingPathTests(entries, filesOnly);
    showFilledRows();
}

void WorkbenchWindow::fillTableWithFiles(TextList files) {
    loadTableOfFiles(table_, std::move(files));
    notePendingPathTests(TextList(), true);
    showFilledRows();
}

void WorkbenchWindow::showFilledRows() {
    HWND list = control(kId超级列表框1);
    // Deleting every row also ends the list view's selection, as the table's.
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(table_.rowCount()), 0);
    if (auto quantity = quantityDefault(table_.rowCount())) {
        setWindowText(control(kId编辑框26), *quantity);
    }
    forgetListedNames();
    markRows();  // writes the path title
    InvalidateRect(list, nullptr, TRUE);
}

void WorkbenchWindow::refreshTable() {
    markRows();
    InvalidateRect(control(kId超级列表框1), nullptr, FALSE);
}

std::vector<RenameRow> WorkbenchWindow::renameRows() const {
    const int rows = table_.rowCount();
    std::vector<RenameRow> renameRows;
    renameRows.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) renameRows.push_back(renameRowOf(table_, row));
    return renameRows;
}

// The marking of the rows as they are now, with the path cells as the table
// shows them (a path cell that an idle-time directory test changes later marks
// the rows again). The folders' names are listed once and kept.
void WorkbenchWindow::markRows() {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!anyNameChanged()) {
        // Every row keeps its name, so none is marked; the folders are listed
        // meanwhile for the first change.
        showMarks(std::vector<RowMark>(static_cast<size_t>(table_.rowCount())), 0);
        if (!markProbe_) listNamesInBackground();
    } else {
        if (!markProbe_) markProbe_ = std::make_unique<FolderListingProbe>(nullptr);
        RenameCheck check =
            checkRenameRows(table_, *markProbe_, "0", RenameCheckDepth::kMarks, &markScratch_);
        showMarks(std::move(check.marks), check.markedCount);
    }
    QueryPerformanceCounter(&end);
    lastMarkingSeconds_ = static_cast<double>(end.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
}

// Whether a row's new full name (new-name and extension cells) differs from
// its name as loaded (name cell and the extension it was loaded with).
bool WorkbenchWindow::anyNameChanged() const {
    std::string oldName, newName;
    for (int row = 0; row < table_.rowCount(); ++row) {
        oldName.clear();
        newName.clear();
        table_.appendLoadedName(row, oldName);
        table_.appendNewName(row, newName);
        if (oldName != newName) return true;
    }
    return false;
}

void WorkbenchWindow::forgetListedNames() { markProbe_.reset(); }

void WorkbenchWindow::listNamesInBackground() {
    FolderList folders;
    for (int row = 0; row < table_.rowCount(); ++row)
        folders.add(table_.cellText(row, kPathColumn));
    markProbe_ = std::make_unique<FolderListingProbe>(nullptr);
    markProbe_->listAhead(folders.folders());
}

// What the marking has taken of the listing stays; a listing of which it took
// nothing is dropped, and made again for the next marking.
void WorkbenchWindow::stopBackgroundListing() {
    if (!markProbe_) return;
    if (markProbe_->listedAny()) {
        markProbe_->endAhead();
    } else {
        markProbe_.reset();
    }
}

void WorkbenchWindow::showMarks(std::vector<RowMark> marks, size_t markedCount) {
    marksStale_ = false;
    marks_ = std::move(marks);
    markedCount_ = markedCount;
    setPathColumnTitle(markedPathColumnTitle(table_.rowCount(), markedCount_));
}

// Marked rows in dark red on light red; the others as the list view draws them.
LRESULT WorkbenchWindow::on超级列表框1CustomDraw(LPARAM lParam) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: return markedCount_ > 0 ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
        case CDDS_ITEMPREPAINT:
            if (rowMarked(static_cast<int>(draw->nmcd.dwItemSpec))) {
                draw->clrText = RGB(176, 0, 0);
                draw->clrTextBk = RGB(255, 222, 222);
                return CDRF_NEWFONT;
            }
            return CDRF_DODEFAULT;
        default: return CDRF_DODEFAULT;
    }
}

void WorkbenchWindow::setPathColumnTitle(const std::string& title) {
    std::wstring wide = wideOf(title);
    LVCOLUMNW col = {};
    col.mask = LVCF_TEXT;
    col.pszText = wide.data();
    SendMessageW(control(kId超级列表框1), LVM_SETCOLUMNW, kPathColumn,
                 reinterpret_cast<LPARAM>(&col));
}

void WorkbenchWindow::notePendingPathTests(const TextList& entries, bool filesOnly) {
    const size_t rows = static_cast<size_t>(table_.rowCount());
    pathTests_.assign(rows, PathTest::kDone);
    explicitEntries_.assign(rows, std::string());
    pendingCount_ = 0;
    resolveCursor_ = 0;
    // A file is no directory: its path cell is final as loaded.
    for (size_t i = 0; !filesOnly && i < rows; ++i) {
        const std::string& entry = entries[i];
        const int row = static_cast<int>(i);
        const std::string& path = table_.cellText(row, kPathColumn);
        // An entry ending in a backslash has the same path cell either way.
        if (path == entry) continue;
        const std::string& name = table_.cellText(row, kNameColumn);
        const std::string& extension = table_.loadedExtension(row);
        const bool joined =
            entry.size() == path.size() + name.size() + extension.size() &&
            entry.compare(0, path.size(), path) == 0 &&
            entry.compare(path.size(), name.size(), name) == 0 &&
            entry.compare(path.size() + name.size(), extension.size(), extension) == 0;
        if (joined) {
            pathTests_[i] = PathTest::kPending;
        } else {
            pathTests_[i] = PathTest::kPendingExplicit;
            explicitEntries_[i] = entry;
        }
        ++pendingCount_;
    }
    resumeResolveTimer();
}

void WorkbenchWindow::resolvePathCell(int row) {
    if (row < 0 || static_cast<size_t>(row) >= pathTests_.size()) return;
    const size_t i = static_cast<size_t>(row);
    if (pathTests_[i] == PathTest::kDone) return;
    std::string entry;
    if (pathTests_[i] == PathTest::kPending) {
        entry = table_.sourceFile(row);
    } else {
        entry = std::move(explicitEntries_[i]);
        explicitEntries_[i] = std::string();
    }
    pathTests_[i] = PathTest::kDone;
    --pendingCount_;
    if (isPlainDirectory(entry)) {
        table_.setCellText(row, kPathColumn, std::move(entry));
        // The row's mark was made with the cell it had: the rows are marked
        // again once the pending tests are done (one marking, not one per row).
        marksStale_ = true;
    }
}

void WorkbenchWindow::postMarkRows() {
    if (!markPosted_ && hwnd_ && !destroyed_) {
        markPosted_ = PostMessageW(hwnd_, kMsgMarkRows, 0, 0) != FALSE;
    }
}

void WorkbenchWindow::resumeIdleWork() {
    resumeResolveTimer();
    forgetListedNames();
    marksStale_ = true;
    postMarkRows();
}

void WorkbenchWindow::resolveAllPathCells() {
    for (size_t row = 0; pendingCount_ > 0 && row < pathTests_.size(); ++row) {
        resolvePathCell(static_cast<int>(row));
    }
    pauseResolveTimer();
    if (marksStale_) postMarkRows();
}

void WorkbenchWindow::pauseResolveTimer() {
    if (hwnd_ && !destroyed_) KillTimer(hwnd_, kResolveTimer);
}

void WorkbenchWindow::resumeResolveTimer() {
    if (pendingCount_ > 0 && hwnd_ && !destroyed_) {
        SetTimer(hwnd_, kResolveTimer, USER_TIMER_MINIMUM, nullptr);
    }
}

void WorkbenchWindow::onResolveTimer() {
    const DWORD start = GetTickCount();
    while (pendingCount_ > 0 && resolveCursor_ < pathTests_.size()) {
        resolvePathCell(static_cast<int>(resolveCursor_++));
        if ((resolveCursor_ & 63) == 0 && GetTickCount() - start >= kResolveSliceMs) return;
    }
    pauseResolveTimer();
    if (marksStale_) postMarkRows();
}

// Reload: the workbench directory walked again (the walk processes window
// events; the rows are replaced only after it, and not at all when the window
// was closed meanwhile).
void WorkbenchWindow::reload(bool recursive) {
    stopBackgroundListing();  // the walk lists the folders anew
    pauseResolveTimer();
    TextList paths;
    LeftOutNames leftOut;
    walkFiles(directory_, "*.*", paths, true, appState().sortByLetter, recursive, &leftOut);
    if (destroyed_) return;
    fillTableWithFiles(std::move(paths));  // a walk lists files only: no directory tests
    showLeftOutNames(leftOut);
}

// ---- Context menu 功能列表 -----------------------------------------------

// A sort by the new-name cells: whole rows move, their pending tests with them.
void WorkbenchWindow::sortRows(SortOrder order) {
    const int rows = table_.rowCount();
    TextList keys;
    keys.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) keys.push_back(table_.cellText(row, kNewNameColumn));
    const std::vector<int> newOrder = sortedRowOrder(keys, order);
    if (!table_.reorderRows(newOrder)) return;
    if (pendingCount_ > 0 && newOrder.size() == pathTests_.size()) {
        std::vector<PathTest> tests(pathTests_.size());
        TextList entries(explicitEntries_.size());
        for (size_t k = 0; k < newOrder.size(); ++k) {
            const size_t from = static_cast<size_t>(newOrder[k]);
            tests[k] = pathTests_[from];
            if (tests[k] == PathTest::kPendingExplicit)
                entries[k] = std::move(explicitEntries_[from]);
        }
        pathTests_ = std::move(tests);
        explicitEntries_ = std::move(entries);
        resolveCursor_ = 0;
    }
    refreshTable();
}

void WorkbenchWindow::on按数字排列Selected() { sortRows(SortOrder::kNumber); }
void WorkbenchWindow::on按文本排列Selected() { sortRows(SortOrder::kText); }
void WorkbenchWindow::on按日期排列Selected() { sortRows(SortOrder::kDate); }
void WorkbenchWindow::on按逻辑排列Selected() { sortRows(SortOrder::kLogical); }

void WorkbenchWindow::on刷新列表单Selected() { reload(false); }

void WorkbenchWindow::on刷新列表全Selected() { reload(true); }

// ---- Numbering ----------------------------------------------------------

NumberingScheme WorkbenchWindow::checkedScheme() const {
    std::array<bool, kNumberingSchemeCount> checked{};
    for (size_t i = 0; i < kSchemeButtons.size(); ++i)
        checked[i] = isChecked(control(kSchemeButtons[i]));
    return selectedScheme(checked);
}

void WorkbenchWindow::numberRowsWith(const NumberingPattern& pattern) {
    const NumberingScheme scheme = checkedScheme();
    HWND box = scheme == NumberingScheme::kNone ? nullptr
                                                : control(kStartBoxes[static_cast<size_t>(scheme)]);
    if (auto next = numberRows(table_, scheme, box ? windowText(box) : std::string(), pattern)) {
        setWindowText(box, *next);
    }
    refreshTable();
}

void WorkbenchWindow::resetStartBox(NumberingScheme scheme) {
    setWindowText(control(kStartBoxes[static_cast<size_t>(scheme)]), startBoxResetText(scheme));
}

std::string WorkbenchWindow::boxText(int id) const { return windowText(control(id)); }

void WorkbenchWindow::onN文件名按钮Click() { numberRowsWith(numberSpaceName()); }
void WorkbenchWindow::onN文件名2Click() { numberRowsWith(numberDotName()); }
void WorkbenchWindow::on按钮3Click() { numberRowsWith(numberSeparatorName(boxText(kId编辑框6))); }
void WorkbenchWindow::on按钮4Click() {
    numberRowsWith(numberEnclosedName(boxText(kId编辑框7), boxText(kId编辑框8)));
}
void WorkbenchWindow::onN文件名按钮1Click() { numberRowsWith(numberOnly(boxText(kId去除框1))); }

void WorkbenchWindow::on编辑框1LeftButtonDown() { resetStartBox(NumberingScheme::kI); }
void WorkbenchWindow::on编辑框2LeftButtonDown() { resetStartBox(NumberingScheme::kII); }
void WorkbenchWindow::on编辑框3LeftButtonDown() { resetStartBox(NumberingScheme::kIII); }
void WorkbenchWindow::on编辑框4LeftButtonDown() { resetStartBox(NumberingScheme::kIV); }
void WorkbenchWindow::on编辑框5LeftButtonDown() { resetStartBox(NumberingScheme::kV); }

// ---- Affix, removal and extension rules ---------------------------------

void WorkbenchWindow::on按钮8Click() {
    appendAffix(table_, boxText(kId编辑框20));
    refreshTable();
}

void WorkbenchWindow::on按钮6Click() {
    prependAffix(table_, boxText(kId编辑框11));
    refreshTable();
}

void WorkbenchWindow::on按钮5Click() {
    encloseName(table_, boxText(kId编辑框10), boxText(kId编辑框9));
    refreshTable();
}

void WorkbenchWindow::on初始按钮Click() {
    resetNewNames(table_);
    refreshTable();
}

void WorkbenchWindow::on去除按钮Click() {
    removeTextRule(table_, boxText(kId去除框));
    refreshTable();
}

void WorkbenchWindow::on去除按钮1Click() {
    removeLeftRule(table_, boxText(kId编辑框12));
    refreshTable();
}

void WorkbenchWindow::on去除按钮2Click() {
    removeRightRule(table_, boxText(kId编辑框13));
    refreshTable();
}

void WorkbenchWindow::on去除按钮3Click() {
    keepBeforeMarkerRule(table_, boxText(kId编辑框14));
    refreshTable();
}

void WorkbenchWindow::on去除按钮4Click() {
    keepAfterMarkerRule(table_, boxText(kId编辑框15));
    refreshTable();
}

void WorkbenchWindow::on去除按钮5Click() {
    removeMiddleRule(table_, boxText(kId编辑框16), boxText(kId编辑框17));
    refreshTable();
}

void WorkbenchWindow::on去除按钮6Click() {
    keepMiddleRule(table_, boxText(kId编辑框19), boxText(kId编辑框18));
    refreshTable();
}

void WorkbenchWindow::on去除按钮7Click() {
    keepMiddleFromEndRule(table_, boxText(kId编辑框22), boxText(kId编辑框21));
    refreshTable();
}

void WorkbenchWindow::on按钮1Click() {
    on超级列表框1SelectionChanged();  // the list view's selection as it is now
    if (auto box = setSelectedExtension(table_, boxText(kId编辑框23))) {
        setWindowText(control(kId编辑框23), *box);
    }
    refreshTable();
}

void WorkbenchWindow::on按钮2Click() {
    on超级列表框1SelectionChanged();
    clearSelectedExtension(table_);
    refreshTable();
}

void WorkbenchWindow::on按钮11Click() {
    if (auto box = setAllExtensions(table_, boxText(kId编辑框23))) {
        setWindowText(control(kId编辑框23), *box);
    }
    refreshTable();
}

// ---- The rename run -----------------------------------------------------

void WorkbenchWindow::setStopHookForTests(std::function<bool(int, size_t)> hook) {
    OperationRunner::setStopHookForTests(std::move(hook));
}

// Every row's file moved to path cell + new name + extension cell. The rows
// are read once, at the start, and marked with a fresh look at the disk; the
// marking's plan is the plan the run executes. With marked rows, one question
// first: their count and the first five with their reasons; Yes renames the
// others, No nothing.
void WorkbenchWindow::on重命名按钮Click() {
    if (runner_.busy()) return;
    OperationRunner::Busy busy(runner_);
    stopBackgroundListing();  // the run lists the folders anew
    pauseResolveTimer();
    pumpMessagesIfDue();
    if (destroyed_) return;
    runner_.recoverIfCutOff();
    if (destroyed_) return;

    resolveAllPathCells();
    const std::vector<RenameRow> rows = renameRows();
    const std::string runId = newRunId();
    const FolderListingProbe names([this] {
        if (!destroyed_) pumpMessagesIfDue();
    });
    RenameCheck check = checkRenameRows(rows, names, runId);
    if (destroyed_) return;  // closed while the names were looked up: nothing moved
    showMarks(check.marks, check.markedCount);
    InvalidateRect(control(kId超级列表框1), nullptr, FALSE);
    if (check.markedCount > 0) {
        FailureList marked;
        for (size_t k = 0; k < rows.size(); ++k) {
            if (!check.marks[k].marked()) continue;
            marked.add(rows[k].oldName + " → " + rows[k].newName, markReasonText(check.marks[k]));
        }
        const std::string question = marked.message("有 " + std::to_string(check.markedCount) +
                                                    " 行的新文件名无法使用，这些行不会重命名：") +
                                     "\r\n\r\n是否重命名其余的行？";
        if (timedMessageBox(question, MB_YESNO, kProgramTitle) != kAnswerYes || destroyed_) {
            resumeResolveTimer();
            return;
        }
    }
    runner_.runRename(check.requests, check.plan, runId);
    if (destroyed_) return;
    forgetListedNames();  // files moved
    refreshTable();
}

void WorkbenchWindow::on撤销上次操作Selected() {
    stopBackgroundListing();  // the undo lists the folders anew
    runner_.undoLast();
    if (destroyed_) return;
    forgetListedNames();
    markProbe_ = runner_.takeListingAfterUndo();  // the undo's own, when it can serve
    refreshTable();
}

// ---- Regular expressions, letter case, templates --------------------------

void WorkbenchWindow::on正则替换Selected() {
    RegexQuery query = g_lastRegex;
    if (!regexReplaceDialog(hwnd_, query) || destroyed_) return;
    g_lastRegex = query;
    const RegexReplaceResult result =
        regexReplaceRule(table_, query.pattern, query.replacement, query.ignoreCase);
    if (!result.applied) {
        timedMessageBox("正则表达式有误，新文件名没有改动：\r\n" + result.reason, MB_OK,
                        kProgramTitle);
        return;
    }
    refreshTable();
}

void WorkbenchWindow::on全部大写Selected() {
    letterCaseRule(table_, LetterCase::kUpper);
    refreshTable();
}

void WorkbenchWindow::on全部小写Selected() {
    letterCaseRule(table_, LetterCase::kLower);
    refreshTable();
}

void WorkbenchWindow::on每词首字母大写Selected() {
    letterCaseRule(table_, LetterCase::kWordStart);
    refreshTable();
}

// The template builds every row's new name; a row without a date the template
// names keeps its new name, and one message says how many.
void WorkbenchWindow::on按模板命名Selected() {
    std::string text = g_lastTemplate;
    if (!nameTemplateDialog(hwnd_, text) || destroyed_) return;
    g_lastTemplate = text;
    const TemplateParse parse = parseNameTemplate(text);
    if (!parse.parsed) {
        timedMessageBox("模板有误，新文件名没有改动：\r\n" + parse.reason, MB_OK, kProgramTitle);
        return;
    }
    const NameTemplate& tmpl = *parse.parsed;
    if (tmpl.uses(TemplateDate::kModified) || tmpl.uses(TemplateDate::kCreated) ||
        tmpl.uses(TemplateDate::kTaken))
        resolveAllPathCells();  // the files are read
    FileRowDates dates(table_);
    const TemplateRun run = nameTemplateRule(table_, tmpl, dates);
    refreshTable();
    if (run.noPhotoDate == 0 && run.noFileDate == 0) return;
    std::string message = "已按模板命名 " + std::to_string(run.built) + " 行。";
    if (run.noPhotoDate > 0)
        message +=
            "\r\n有 " + std::to_string(run.noPhotoDate) + " 行的文件没有拍摄日期，新文件名未变。";
    if (run.noFileDate > 0)
        message +=
            "\r\n有 " + std::to_string(run.noFileDate) + " 行的文件无法读取日期，新文件名未变。";
    timedMessageBox(message, MB_OK, kProgramTitle);
}

// ---- What the runner and the distribution panel ask of the window --------

void WorkbenchWindow::pumpIfDue() { pumpMessagesIfDue(); }

void WorkbenchWindow::undoAvailabilityChanged(bool available) {
    if (功能列表_) {
        EnableMenuItem(功能列表_, kMenu撤销上次操作,
                       MF_BYCOMMAND | (available ? MF_ENABLED : MF_GRAYED));
    }
}

// Rows showing a file at one of the keys (pathKey) show it at its new path.
void WorkbenchWindow::filesMoved(const std::vector<std::pair<std::string, std::string>>& moved) {
    if (moved.empty()) return;
    forgetListedNames();
    KeyTable<size_t> byKey;  // where each moved file went: its index in `moved`
    byKey.reserve(moved.size());
    std::string key;
    for (size_t i = 0; i < moved.size(); ++i) {
        key.clear();
        appendPathKey(key, moved[i].first);
        const auto [at, added] = byKey.tryEmplace(key, i);
        if (!added) *at = i;  // the last move of a file counts
    }
    const int rows = table_.rowCount();
    for (int row = 0; row < rows; ++row) {
        key.clear();
        appendPathKey(key, table_.sourceFile(row));
        const size_t* found = byKey.find(key);
        if (!found) continue;
        const std::string& entry = moved[*found].second;
        table_.replaceRow(row, rowOfEntry(entry, false, fileNameOf(entry, false), extensionOf(entry)));
        const size_t i = static_cast<size_t>(row);
        if (i < pathTests_.size() && pathTests_[i] != PathTest::kDone) {
            pathTests_[i] = PathTest::kDone;
            explicitEntries_[i] = std::string();
            --pendingCount_;
        }
    }
    // Marked again once the undo is over (its handler refreshes the table),
    // not here as well: a marking of every row is the costly part.
    marksStale_ = true;
}

DistributionCells WorkbenchWindow::rowCells(int row) {
    resolvePathCell(row);
    return {table_.cellText(row, kPathColumn), table_.cellText(row, kNameColumn),
            table_.cellText(row, kNewNameColumn), table_.cellText(row, kExtensionColumn)};
}

// The only writer of the log box: the caret goes after the last character
// (positions count UTF-16 units), is scrolled into view, and the text with
// CR LF replaces the empty selection.
void WorkbenchWindow::appendLogLine(const std::string& text) { appendLogLines({text}); }

// Several lines go in with one replacement: each costs the box a few
// milliseconds under Wine, whatever its length.
void WorkbenchWindow::appendLogLines(const std::vector<std::string>& lines) {
    HWND box = control(kId编辑框24);
    if (!box || lines.empty()) return;
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    const LRESULT end = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    const std::wstring wide = wideOf(text);
    SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
}

}  // namespace qv
