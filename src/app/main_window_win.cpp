/*
 * Drives the main window: it builds the controls and the right-click menu, routes window and
 * list-box messages to handlers, and runs the listing commands that refill the path list. The
 * target path lives in the label, the save directory and suffix filter in their edit boxes, and
 * the path list in the list box. A walk's file result is also kept in fileListing_ for as long as
 * the list box still shows it. Handlers read these controls afresh at each use, and secondary
 * windows get the list through appState's handed copy.
 */
#include "app/main_window_win.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>

#include "features/batch/batch_ops_win.h"
#include "features/dupes/filter_window_win.h"
#include "app/app_state_win.h"
#include "winui/inputbox_win.h"
#include "winui/left_out_names_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"
#include "winui/skin_win.h"
#include "features/workbench/workbench_window_win.h"

namespace qv {

namespace {

const char kStatusInfo[] = "拖放文件或文件夹到列表框，选中一项作为目标路径，再点击下方按钮";
const char kNotADirectory[] = "目标路径并非目录";
// How long showStatus keeps a message, in milliseconds. It is one file-level value, so
// setStatusDurationMs changes it for every later call from any window.
DWORD g_statusDurationMs = 2000;

// The caption after a listing; for example, 3 items give "Quorvane   [total：3]".
std::string countCaption(size_t count) {
    return "Quorvane   [total：" + std::to_string(count) + "]";
}

// Shows a text in a part of the status bar.
void setStatusText(HWND status, WPARAM part, const std::string& text) {
    // The temporary from wideOf lives until the end of the full expression, so the pointer stays
    // valid while SendMessageW runs.
    SendMessageW(status, SB_SETTEXTW, part, reinterpret_cast<LPARAM>(wideOf(text).c_str()));
}

// Does the text end with the character "\" (not with a trail byte 0x5C)?
bool endsWithBackslash(const std::string& s) { return endsWithChar(s, '\\'); }

}  // namespace

// A function-local static, built on the first call and shared by every caller. WinMain calls it
// early, which fixes when it is constructed.
AppState& appState() {
    static AppState state;
    return state;
}

void MainWindow::setStatusDurationMs(DWORD ms) { g_statusDurationMs = ms; }

bool MainWindow::sortByLetter() const { return appState().sortByLetter; }
// A copy is taken, so later changes to the list box do not touch what secondary windows read.
void MainWindow::handOverPathList() { appState().handedPathList = pathList(); }
const TextList& MainWindow::handedPathList() const { return appState().handedPathList; }
// Swapping hands the items over without copying them and leaves the shared copy empty.
TextList MainWindow::takeHandedPathList() {
    TextList taken;
    taken.swap(appState().handedPathList);
    return taken;
}

bool MainWindow::create(HINSTANCE instance, bool exitOnClose) {
    exitOnClose_ = exitOnClose;
    registerWindowClass(instance, kClassName, &MainWindow::windowProc);
    hwnd_ = createTopWindow(instance, kClassName, kInitialCaption,
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 50, 50, 631,
                            442, this);
    return hwnd_ != nullptr;
}

MainWindow* MainWindow::fromHandle(HWND hwnd) {
    wchar_t name[32] = {};
    // The class name is checked first because GWLP_USERDATA of any other window holds something
    // other than a MainWindow pointer.
    if (!hwnd || !GetClassNameW(hwnd, name, 32) || wideOf(kClassName) != name) return nullptr;
    return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK MainWindow::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MainWindow* self = windowObject<MainWindow>(hwnd, msg, lParam);
    // hwnd_ is set at WM_NCCREATE, before CreateWindow returns, so the handler for WM_CREATE
    // (attachTo, createControls) already uses the right handle.
    if (self && msg == WM_NCCREATE) self->hwnd_ = hwnd;
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return self->handleMessage(msg, wParam, lParam);
}

// The list box is subclassed for the two events it raises itself: files
// dropped onto it and the right button released over it; and to see every
// change of its items, which ends the file listing it showed.
LRESULT CALLBACK MainWindow::listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The main window keeps its object in GWLP_USERDATA, as fromHandle reads it, so the parent's
    // value gives the owning object.
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(GetParent(hwnd), GWLP_USERDATA));
    if (self) {
        switch (msg) {
            case LB_ADDSTRING:
            case LB_INSERTSTRING:
            case LB_DELETESTRING:
            case LB_RESETCONTENT:
            case LB_DIR:
            case LB_ADDFILE:
            case LB_SETCOUNT:
                // This is cleared before the message reaches the base procedure. fillPathList
                // bypasses this procedure, so showListing clears and sets the listing itself.
                self->showsFileListing_ = false;
                self->fileListing_ = TextList();
                break;
            default:
                break;
        }
        if (msg == WM_DROPFILES) {
            self->on文件列表框Drop(reinterpret_cast<HDROP>(wParam));
            return 0;
        }
        if (msg == WM_RBUTTONUP) {
            // The base procedure handles the release first; only then does the menu open.
            CallWindowProcW(self->listBoxBaseProc_, hwnd, msg, wParam, lParam);
            self->on文件列表框RightButtonUp();
            return 0;
        }
        return CallWindowProcW(self->listBoxBaseProc_, hwnd, msg, wParam, lParam);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT MainWindow::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            attachTo(hwnd_);
            createControls();
            onCreated();
            return 0;
        case WM_COMMAND:
            onCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_CLOSE:
            onClose();
            return 0;
        case WM_DESTROY:
            // The font and the menu belong to this object. DestroyMenu also frees the submenu
            // attached to 右键菜单_.
            detachFrom(hwnd_);
            if (uiFont_) DeleteObject(uiFont_);
            uiFont_ = nullptr;
            if (右键菜单_) DestroyMenu(右键菜单_);
            右键菜单_ = nullptr;
            return 0;
        default:
            return DefWindowProcW(hwnd_, msg, wParam, lParam);
    }
}

void MainWindow::onCommand(int id, int code) {
    switch (id) {
        case kId文件列表框:
            if (code == LBN_SELCHANGE) on文件列表框Selected();
            if (code == LBN_DBLCLK) on文件列表框DoubleClick();
            return;
        case kId保存路径框:
            if (code == EN_CHANGE) on保存路径框Changed();
            return;
        default:
            break;
    }
    // Menu commands arrive with code 0, which equals BN_CLICKED, so they pass this check and reach
    // the range check below.
    if (code != BN_CLICKED) return;  // also 0 for menu commands
    switch (id) {
        case kId遍历目录按钮: on遍历目录按钮Click(); return;
        case kId遍历全目录按钮: on遍历全目录按钮Click(); return;
        case kId指定遍历按钮: on指定遍历按钮Click(); return;
        case kId枚举目录按钮: on枚举目录按钮Click(); return;
        case kId枚举全目录按钮: on枚举全目录按钮Click(); return;
        case kId上级目录按钮: on上级目录按钮Click(); return;
        case kId初始按钮: on初始按钮Click(); return;
        case kId添加按钮: on添加按钮Click(); return;
        case kId清空按钮: on清空按钮Click(); return;
        case kId遍历排列选择: on遍历排列选择Click(); return;
        case kId储存按钮: on储存按钮Click(); return;
        default:
            // This range check relies on the menu ids running contiguously from kMenu清除空白目录 (200)
            // to kMenu统一子目录 (207).
            if (id >= kMenu清除空白目录 && id <= kMenu统一子目录) onMenuCommand(id);
            return;
    }
}

void MainWindow::createControls() {
    HWND h = hwnd_;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    const DWORD check = WS_TABSTOP | BS_AUTOCHECKBOX;
    const DWORD edit = WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    createControl(h, "STATIC", "", SS_ETCHEDFRAME, 16, 0, 592, 32, kId外形框1);
    // The label lies inside the frame, at the frame's own place.
    createControl(h, "STATIC", "操作功能是针对此框内（被选中）显示的路径", SS_LEFT | SS_NOPREFIX,
                  18, 2, 588, 28, kId提示标签);
    HWND list = createControl(h, "LISTBOX", "",
                              WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                                  LBS_NOINTEGRALHEIGHT | WS_BORDER,
                              0, 32, 624, 224, kId文件列表框);
    createControl(h, "BUTTON", "枚举下级目录", button, 0, 256, 96, 40, kId枚举目录按钮);
    createControl(h, "BUTTON", "枚举下级目录(全）", button, 96, 256, 112, 40, kId枚举全目录按钮);
    createControl(h, "BUTTON", "指定遍历目录：", button, 216, 256, 96, 40, kId指定遍历按钮);
    createControl(h, "EDIT", "", edit, 328, 264, 192, 24, kId指定后缀框);
    createControl(h, "BUTTON", "返回初始目录", button, 536, 256, 88, 24, kId初始按钮);
    createControl(h, "BUTTON", "＋", button, 328, 288, 96, 24, kId添加按钮);
    createControl(h, "BUTTON", "×", button, 424, 288, 96, 24, kId清空按钮);
    createControl(h, "BUTTON", "返回上级目录", button, 536, 288, 88, 24, kId上级目录按钮);
    createControl(h, "BUTTON", "↑包含子目录", check, 224, 296, 96, 24, kId遍历子目录选择);
    createControl(h, "BUTTON", "遍历目录文件", button, 0, 304, 96, 40, kId遍历目录按钮);
    createControl(h, "BUTTON", "遍历目录文件(全）", button, 96, 304, 112, 40, kId遍历全目录按钮);
    createControl(h, "BUTTON", "↑按字母排列", check, 224, 320, 96, 24, kId遍历排列选择);
    createControl(h, "EDIT", "", edit, 328, 344, 192, 24, kId保存路径框);
    createControl(h, "BUTTON", "←储存目录", button, 536, 344, 88, 24, kId储存按钮);
    HWND status = createControl(h, "msctls_statusbar32", "", CCS_NOPARENTALIGN | CCS_NORESIZE, 0,
                                393, 625, 20, kId状态条1);
    // Part 0 ends at x = 90 and part 1 at x = 610.
    int edges[2] = {90, 90 + 520};
    SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
    setStatusText(status, 0 | SBT_NOBORDERS, "目前操作状态：");
    setStatusText(status, 1, kStatusInfo);

    // Fonts: the path texts in 微软雅黑 12 px, the rest in the system's GUI font.
    HFONT guiFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // A negative height asks for a character height of 12 pixels. The font is deleted at
    // WM_DESTROY.
    uiFont_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, L"微软雅黑");
    // Every child first gets the stock GUI font; the four path controls below are then switched to
    // uiFont_.
    for (HWND child = GetWindow(h, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont), FALSE);
    }
    for (int id : {kId提示标签, kId文件列表框, kId指定后缀框, kId保存路径框}) {
        SendMessageW(control(id), WM_SETFONT, reinterpret_cast<WPARAM>(uiFont_), FALSE);
    }

    // The old procedure is kept so that listBoxProc and fillPathList can call it directly.
    listBoxBaseProc_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainWindow::listBoxProc)));

    右键菜单_ = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    appendMenuItem(sub, MF_STRING, kMenu清除空白目录, "清除路径列表内的空白目录");
    appendMenuItem(sub, MF_STRING, kMenu批量移动, "批量移动路径列表文件_储存目录");
    appendMenuItem(sub, MF_STRING, kMenu批量复制, "批量复制路径列表文件_储存目录");
    appendMenuItem(sub, MF_STRING, kMenu批量重命名, "批量重命名路径列表文件_副窗口");
    appendMenuItem(sub, MF_STRING, kMenu按字母分配, "按字母分配路径列表文件_副窗口");
    appendMenuItem(sub, MF_STRING, kMenu按数字分配, "按数字分配路径列表文件_副窗口");
    appendMenuItem(sub, MF_STRING, kMenu重复判定, "将路径列表进行重复判定_次窗口");
    // The submenu becomes item 0 of 右键菜单_ and is owned by it from here on.
    appendMenuItem(右键菜单_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "路径列表操作");
    appendMenuItem(右键菜单_, MF_STRING, kMenu统一子目录, "统一目标目录内所有子目录");
}

void MainWindow::onCreated() {
    // Only the list box accepts drops.
    DragAcceptFiles(control(kId文件列表框), TRUE);
    attachSkin(skinModule());
    // Setting the text raises EN_CHANGE. on保存路径框Changed leaves the text as it is, since it already
    // ends with "\".
    setWindowText(control(kId保存路径框), desktopDirectory());
}

void MainWindow::onClose() {
    if (exitOnClose_) std::exit(0);  // the exit routines registered at start-up run
    DestroyWindow(hwnd_);
}

std::string MainWindow::desktopDirectory() {
    wchar_t path[MAX_PATH] = {};
    // If the call fails, path stays empty and the result is a lone "\".
    SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE);
    std::string dir = shownTextOf(path);
    if (!endsWithBackslash(dir)) dir += '\\';
    return dir;
}

std::string MainWindow::targetPath() const { return windowText(control(kId提示标签)); }
void MainWindow::setTargetPath(const std::string& path) { setWindowText(control(kId提示标签), path); }
std::string MainWindow::saveDirectory() const { return windowText(control(kId保存路径框)); }
std::string MainWindow::suffixFilter() const { return windowText(control(kId指定后缀框)); }
TextList MainWindow::pathList() const {
    // Returns the kept copy instead of reading every item back from the list box.
    if (showsFileListing_) return fileListing_;
    return listBoxItems(control(kId文件列表框));
}

bool MainWindow::showsFileListing(const TextList& list) const {
    // The whole list is compared, so a list that differs from the kept one in any item or in order
    // counts as no file listing.
    return showsFileListing_ && list == fileListing_;
}

void MainWindow::showStatus(const std::string& text) {
    HWND status = control(kId状态条1);
    setStatusText(status, 1, text);
    const DWORD start = GetTickCount();
    for (;;) {
        // Unsigned subtraction keeps the elapsed time right across a wrap of GetTickCount.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= g_statusDurationMs) break;
        // Waits only for what remains, for example 1500 ms once 500 ms have passed, and wakes
        // early on input. Any handler may therefore run inside this loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, g_statusDurationMs - elapsed, QS_ALLINPUT);
        pumpMessages();
    }
    setStatusText(status, 1, "");
}

// The dropped paths are read in UTF-16, whatever their length, and become texts;
// only a path that no text spells (a lone surrogate in a name made elsewhere)
// is left out and reported.
void MainWindow::on文件列表框Drop(HDROP drop) {
    // An index of 0xFFFFFFFF makes DragQueryFileW return the number of dropped items.
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::string text;
    LeftOutNames leftOut;
    std::string path;
    for (UINT i = 0; i < count; ++i) {
        UINT n = DragQueryFileW(drop, i, nullptr, 0);
        // One unit more is reserved for the terminating null that DragQueryFileW writes.
        std::wstring wide(n + 1, L'\0');
        n = DragQueryFileW(drop, i, &wide[0], n + 1);
        wide.resize(n);
        if (!textOf(wide, path)) {
            const DWORD attributes = GetFileAttributesW((L"\\\\?\\" + wide).c_str());
            const bool folder = attributes != INVALID_FILE_ATTRIBUTES &&
                                (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const std::string shown = shownTextOf(wide);
            if (folder) {
                leftOut.addFolder(shown);
            } else {
                leftOut.addFile(shown);
            }
            continue;
        }
        text += path;
        text += "\r\n";
    }
    DragFinish(drop);
    on拖放对象_文件FilesDropped(text);
    // The report follows the refill, so it appears over the new list.
    showLeftOutNames(leftOut);
}

void MainWindow::on拖放对象_文件FilesDropped(const std::string& paths) {
    AppState& state = appState();
    state.initialList = splitLines(paths);
    listBoxReplace(control(kId文件列表框), state.initialList);
    // Only a single dropped item becomes the target path; with several items, the target path
    // stays as it was.
    if (state.initialList.size() == 1) setTargetPath(state.initialList[0]);
}

void MainWindow::on文件列表框Selected() {
    HWND list = control(kId文件列表框);
    LRESULT sel = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (sel == LB_ERR) return;
    setTargetPath(listBoxItem(list, static_cast<int>(sel)));
}

void MainWindow::on文件列表框DoubleClick() {
    // Without a selection, a double-click does nothing. Otherwise it lists the subdirectories of
    // the target path that the selection has just set.
    if (SendMessageW(control(kId文件列表框), LB_GETCURSEL, 0, 0) == LB_ERR) return;
    on枚举目录按钮Click();
}

void MainWindow::on文件列表框RightButtonUp() {
    POINT at;
    GetCursorPos(&at);
    HMENU sub = GetSubMenu(右键菜单_, 0);
    (void)sub;
    // Bringing the window to the foreground, and posting WM_NULL after TrackPopupMenu returns,
    // lets the menu close when the user clicks elsewhere.
    SetForegroundWindow(hwnd_);
    TrackPopupMenu(右键菜单_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
    PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void MainWindow::on遍历排列选择Click() {
    // The checkbox state is stored at each click, so later walks and secondary windows read it
    // through sortByLetter.
    appState().sortByLetter = isChecked(control(kId遍历排列选择));
}

void MainWindow::on储存按钮Click() {
    // The dialog belongs to whichever window is active, so it can open over a secondary window.
    HWND owner = GetActiveWindow();
    if (!owner) owner = hwnd_;
    wchar_t display[MAX_PATH] = {};
    const std::wstring title = wideOf("选择一个目录作为你的储存目录");
    BROWSEINFOW bi = {};
    bi.hwndOwner = owner;
    bi.pszDisplayName = display;
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX;
    std::string chosen;
    std::wstring unspellable;
    if (LPITEMIDLIST item = SHBrowseForFolderW(&bi)) {
        // A folder deeper than MAX_PATH units is a folder like any other.
        std::wstring path(32768, L'\0');
        if (SHGetPathFromIDListEx(item, &path[0], static_cast<DWORD>(path.size()),
                                  GPFIDL_DEFAULT)) {
            path.resize(wcslen(path.c_str()));
            // A path that no text can spell is kept aside for the message, and chosen is left
            // empty.
            if (!textOf(path, chosen)) {
                unspellable = path;
                chosen.clear();
            }
        }
        // The item list is freed whether or not a path came out of it.
        CoTaskMemFree(item);
    }
    if (!unspellable.empty()) {
        // The save directory stays as it was.
        timedMessageBox("所选目录的名称含有本程序无法显示的字符，不能作为储存目录：\r\n" +
                            shownTextOf(unspellable),
                        0, kProgramTitle);
        return;
    }
    // A cancelled dialog gives an empty text. The EN_CHANGE handler and the next line then both
    // put the desktop directory back.
    setWindowText(control(kId保存路径框), chosen);
    if (saveDirectory().empty()) setWindowText(control(kId保存路径框), desktopDirectory());
}

void MainWindow::on保存路径框Changed() {
    HWND box = control(kId保存路径框);
    std::string text = windowText(box);
    if (text.empty()) {
        setWindowText(box, desktopDirectory());
        // Puts the caret at the end of the restored text.
        int end = GetWindowTextLengthW(box);
        SendMessageW(box, EM_SETSEL, end, end);
    } else if (!endsWithBackslash(text)) {
        // This raises EN_CHANGE again, but the new text ends with "\", so the nested call changes
        // nothing. For example, typing "D:\a" gives "D:\a\" with the caret at 4.
        setWindowText(box, text + '\\');
        // Typing goes on in front of the appended "\" (positions count UTF-16 units).
        int at = static_cast<int>(wideOf(text).size());
        SendMessageW(box, EM_SETSEL, at, at);
    }
}

bool MainWindow::targetIsDirectory() {
    // When the check fails, the status message blocks for the status duration before this returns
    // false.
    if (isDirectory(targetPath())) return true;
    showStatus(kNotADirectory);
    return false;
}

void MainWindow::fillPathList(const TextList& items) {
    // The list box's own procedure takes the items straight: a SendMessage per
    // item, through this window's subclass and the skin's, costs a quarter of
    // the fill under Wine.
    listBoxReplace(control(kId文件列表框), listBoxBaseProc_, items);
}

void MainWindow::showListing(TextList list, const std::string& message, const LeftOutNames& leftOut,
                             bool filesListed) {
    fillPathList(list);
    // Cleared explicitly because the fill above bypassed listBoxProc.
    showsFileListing_ = false;
    fileListing_ = TextList();
    // The count and caption are taken before the list may be moved into fileListing_.
    const std::string count = std::to_string(list.size());
    setWindowText(hwnd_, countCaption(list.size()));
    if (filesListed) {
        fileListing_ = std::move(list);
        showsFileListing_ = true;
    }
    showLeftOutNames(leftOut);
    showStatus(message + count);
}

void MainWindow::listFiles(const std::string& patterns, bool recursive,
                           const std::string& message) {
    TextList list;
    LeftOutNames leftOut;
    // Sorting follows the checkbox state stored in appState at its last click.
    walkFiles(targetPath(), patterns, list, true, appState().sortByLetter, recursive, &leftOut);
    showListing(std::move(list), message, leftOut, true);
}

void MainWindow::on遍历目录按钮Click() {
    if (!targetIsDirectory()) return;
    listFiles("*.*", false, "目标目录文件遍历完毕，total：");
}

void MainWindow::on遍历全目录按钮Click() {
    if (!targetIsDirectory()) return;
    listFiles("*.*", true, "目标目录全文件遍历完毕，total：");
}

void MainWindow::on指定遍历按钮Click() {
    if (!targetIsDirectory()) return;
    std::string filter = suffixFilter();
    if (filter.empty()) {
        showStatus("在进行指定遍历前请添加指定后缀");
        return;
    }
    // Recursion follows the checkbox as read now. The filter text goes in as the pattern list, for
    // example "*.txt|*.zip".
    listFiles(filter, isChecked(control(kId遍历子目录选择)), "指定后缀文件遍历完毕，total：");
}

void MainWindow::on枚举目录按钮Click() {
    if (!targetIsDirectory()) return;
    TextList list;
    LeftOutNames leftOut;
    listSubdirectories(targetPath(), list, true, false, &leftOut);
    showListing(std::move(list), "目标子目录枚举完毕，total：", leftOut);
}

void MainWindow::on枚举全目录按钮Click() {
    if (!targetIsDirectory()) return;
    TextList list;
    LeftOutNames leftOut;
    listSubdirectories(targetPath(), list, true, true, &leftOut);
    showListing(std::move(list), "所有子目录枚举完毕，total：", leftOut);
}

std::string MainWindow::parentPath(const std::string& path) {
    std::string p = path;
    // A trailing "\" is dropped first, so "C:\a\b\" and "C:\a\b" give the same parent.
    if (endsWithBackslash(p)) p.pop_back();
    int64_t cut = findLastText(p, "\\");
    // When no usable separator is found, the result is an empty text.
    if (cut < 1) return std::string();
    return p.substr(0, static_cast<size_t>(cut - 1));
}

void MainWindow::on上级目录按钮Click() {
    // There is no directory check here: the parent is set as the target path and listed even when
    // it is empty.
    std::string parent = parentPath(targetPath());
    setTargetPath(parent);
    TextList list;
    LeftOutNames leftOut;
    listSubdirectories(parent, list, true, false, &leftOut);
    showListing(std::move(list), "返回完毕，total：", leftOut);
}

void MainWindow::on初始按钮Click() {
    // This goes through the subclassed procedure, so the kept file listing ends. The caption is
    // left as it was.
    listBoxReplace(control(kId文件列表框), appState().initialList);
    showStatus("已返回到初始目录");
}

void MainWindow::on添加按钮Click() {
    std::string words;
    if (!inputBox(hwnd_, "输入你要进行遍历的文件后缀。若需要遍历多个后缀，则用空格隔开，例如：txt zip",
                  "Quorvane", words) ||
        words.empty()) {
        return;
    }
    // Each space becomes a pattern separator; for example, "txt zip" becomes "*.txt|*.zip".
    setWindowText(control(kId指定后缀框), "*." + replaceAll(words, " ", "|*."));
}

void MainWindow::on清空按钮Click() {
    setWindowText(control(kId指定后缀框), "");
    showStatus("已清空当前遍历指定后缀");
}

void MainWindow::onMenuCommand(int id) {
    switch (id) {
        case kMenu清除空白目录: clearEmptyDirectories(*this); return;
        case kMenu批量移动: batchMove(*this); return;
        case kMenu批量复制: batchCopy(*this); return;
        case kMenu统一子目录: unifySubdirectories(*this); return;
        case kMenu批量重命名:
        case kMenu按字母分配:
        // All three commands open the same window.
        case kMenu按数字分配: WorkbenchWindow::openFrom(*this); return;
        case kMenu重复判定: FilterWindow::openFrom(*this); return;
        default: return;
    }
}

}  // namespace qv
