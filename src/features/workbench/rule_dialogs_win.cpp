/*
 * Builds each dialog's template in memory with DialogTemplate, runs it modally with
 * DialogBoxIndirectParamW and passes the dialog procedure a pointer to a local copy of the
 * caller's answer as lParam. The procedure keeps that pointer in DWLP_USER at WM_INITDIALOG, fills
 * the controls from it, centres the dialog and focuses the first edit box. The callback given to
 * endOnOkOrCancel copies the controls back into the copy. The caller's value is overwritten only
 * when the dialog returns IDOK.
 */
#include "features/workbench/rule_dialogs_win.h"

#include <algorithm>

#include "winui/dialog_template_win.h"
#include "winfile/paths_win.h"

namespace qv {

namespace {

// Layout in dialog units, as the input box's.
constexpr short kMargin = 7;
// Every position and size below is in dialog units; kInner is the control width between the
// margins, 260 - 2 * 7 = 246.
constexpr short kWidth = 260;
constexpr short kInner = kWidth - 2 * kMargin;
constexpr short kLabelHeight = 10;
constexpr short kEditHeight = 14;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr WORD kFontPoints = 9;
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// OK and Cancel sit right-aligned on one row with 6 units between them: Cancel starts at 260 - 7 -
// 50 = 203, and OK starts at 260 - 7 - 100 - 6 = 147 and ends at 197.
void addButtons(DialogTemplate& dialog, short top) {
    dialog.addControl(kButtonClass, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP,
                      kWidth - kMargin - 2 * kButtonWidth - 6, top, kButtonWidth, kButtonHeight,
                      L"确定");
    dialog.addControl(kButtonClass, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP,
                      kWidth - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight, L"取消");
}

std::wstring controlText(HWND control) {
    // The buffer has room for the length plus the terminating NUL that GetWindowTextW writes. The
    // string is then cut to the count actually copied, which drops the NUL, and a call that copies
    // nothing gives the empty text.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(
        std::max(GetWindowTextW(control, text.data(), static_cast<int>(text.size())), 0)));
    return text;
}

// shownTextOf converts the control's UTF-16 text into the program's text, the form the query
// fields store.
std::string itemText(HWND dialog, int id) {
    return shownTextOf(controlText(GetDlgItem(dialog, id)));
}

// Centres the dialog over its owner (or the work area), inside the work area.
void centre(HWND dialog) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(owner ? owner : dialog, MONITOR_DEFAULTTONEAREST), &info);
    const RECT work = info.rcWork;
    RECT around = work;
    // The owner's rectangle is used only when the owner is visible and not minimized; otherwise
    // the dialog centres on the work area of the nearest monitor.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
    RECT r;
    GetWindowRect(dialog, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    int x = around.left + ((around.right - around.left) - width) / 2;
    int y = around.top + ((around.bottom - around.top) - height) / 2;
    // Clamping keeps the dialog inside the work area, and the left and top edges win when the
    // dialog is larger. Example: with a work area of 0..1920, a dialog 400 wide and an owner at
    // 1700..2100, x = 1700, which min(1700, 1520) turns into 1520.
    x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - width));
    y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The first edit box takes the focus with its text selected, so typing
// replaces it.
void focusFirstEdit(HWND dialog, int id) {
    HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    // EM_SETSEL with 0 and -1 selects the whole text.
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

INT_PTR CALLBACK regexDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            // lParam is the address of the answer copy in regexReplaceDialog. It is stored in
            // DWLP_USER because later messages do not carry it.
            auto* query = reinterpret_cast<RegexQuery*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetWindowTextW(dialog, wideOf(kRegexDialogCaption).c_str());
            SetDlgItemTextW(dialog, kRegexPatternId, wideOf(query->pattern).c_str());
            SetDlgItemTextW(dialog, kRegexReplacementId, wideOf(query->replacement).c_str());
            CheckDlgButton(dialog, kRegexIgnoreCaseId,
                           query->ignoreCase ? BST_CHECKED : BST_UNCHECKED);
            centre(dialog);
            focusFirstEdit(dialog, kRegexPatternId);
            return FALSE;  // the focus is set
        }
    }
    // Every other message goes to endOnOkOrCancel, whose callback reads the pattern, the
    // replacement and the check box back into the stored query.
    return endOnOkOrCancel(dialog, msg, wParam, [dialog] {
        auto* query = reinterpret_cast<RegexQuery*>(GetWindowLongPtrW(dialog, DWLP_USER));
        query->pattern = itemText(dialog, kRegexPatternId);
        query->replacement = itemText(dialog, kRegexReplacementId);
        query->ignoreCase = IsDlgButtonChecked(dialog, kRegexIgnoreCaseId) == BST_CHECKED;
    });
}

INT_PTR CALLBACK templateDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            // Here lParam is the std::string answer of nameTemplateDialog, kept in DWLP_USER the
            // same way.
            auto* text = reinterpret_cast<std::string*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetWindowTextW(dialog, wideOf(kTemplateDialogCaption).c_str());
            SetDlgItemTextW(dialog, kTemplateEditId, wideOf(*text).c_str());
            centre(dialog);
            focusFirstEdit(dialog, kTemplateEditId);
            return FALSE;
        }
    }
    return endOnOkOrCancel(dialog, msg, wParam, [dialog] {
        auto* text = reinterpret_cast<std::string*>(GetWindowLongPtrW(dialog, DWLP_USER));
        *text = itemText(dialog, kTemplateEditId);
    });
}

}  // namespace

bool regexReplaceDialog(HWND owner, RegexQuery& query) {
    // Rows stack downward, with each label 2 units above its edit box and 6 units between groups.
    // The pattern edit is at 19, the replacement label at 39, its edit at 51 and the check box at
    // 71. The buttons are at 71 + 12 + 7 = 90, and the height is 90 + 14 + 7 = 111.
    constexpr short kPatternTop = kMargin + kLabelHeight + 2;
    constexpr short kReplacementLabelTop = kPatternTop + kEditHeight + 6;
    constexpr short kReplacementTop = kReplacementLabelTop + kLabelHeight + 2;
    constexpr short kCheckTop = kReplacementTop + kEditHeight + 6;
    constexpr short kButtonTop = kCheckTop + 12 + 7;
    constexpr short kHeight = kButtonTop + kButtonHeight + kMargin;
    DialogTemplate dialog(kDialogStyle, kWidth, kHeight, L"微软雅黑", kFontPoints);
    dialog.addControl(kStaticClass, -1, SS_LEFT | SS_NOPREFIX, kMargin, kMargin, kInner,
                      kLabelHeight, L"查找（正则表达式）：");
    dialog.addControl(kEditClass, kRegexPatternId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kMargin,
                      kPatternTop, kInner, kEditHeight, L"");
    dialog.addControl(kStaticClass, -1, SS_LEFT | SS_NOPREFIX, kMargin, kReplacementLabelTop,
                      kInner, kLabelHeight, L"替换为（$1-$99 为分组，$& 为整个匹配，$$ 为 $）：");
    dialog.addControl(kEditClass, kRegexReplacementId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                      kMargin, kReplacementTop, kInner, kEditHeight, L"");
    dialog.addControl(kButtonClass, kRegexIgnoreCaseId, BS_AUTOCHECKBOX | WS_TABSTOP, kMargin,
                      kCheckTop, 120, 12, L"忽略大小写");
    addButtons(dialog, kButtonTop);
    // The dialog edits a copy, so any result other than IDOK leaves the caller's query untouched.
    RegexQuery answer = query;
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner, regexDialogProc,
                                reinterpret_cast<LPARAM>(&answer));
    if (result != IDOK) return false;
    query = answer;
    return true;
}

bool nameTemplateDialog(HWND owner, std::string& text) {
    // The prompt gets four label heights (40 units). The edit box is at 7 + 40 + 4 = 51, the
    // buttons at 72, and the height is 93.
    constexpr short kPromptHeight = 4 * kLabelHeight;
    constexpr short kEditTop = kMargin + kPromptHeight + 4;
    constexpr short kButtonTop = kEditTop + kEditHeight + 7;
    constexpr short kHeight = kButtonTop + kButtonHeight + kMargin;
    DialogTemplate dialog(kDialogStyle, kWidth, kHeight, L"微软雅黑", kFontPoints);
    dialog.addControl(kStaticClass, kTemplatePromptId, SS_LEFT | SS_NOPREFIX, kMargin, kMargin,
                      kInner, kPromptHeight,
                      L"新文件名的模板：{文件名} {新文件名} {序号} {序号:起始,位数}\r\n"
                      L"{修改日期:格式} {创建日期:格式} {拍摄日期:格式}，"
                      L"格式中 yyyy MM dd HH mm ss 为年月日时分秒\r\n"
                      L"例：{拍摄日期:yyyyMMdd_HHmmss}_{序号:1,3}");
    dialog.addControl(kEditClass, kTemplateEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kMargin,
                      kEditTop, kInner, kEditHeight, L"");
    addButtons(dialog, kButtonTop);
    std::string answer = text;
    const INT_PTR result =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner, templateDialogProc,
                                reinterpret_cast<LPARAM>(&answer));
    if (result != IDOK) return false;
    text = answer;
    return true;
}

}  // namespace qv
