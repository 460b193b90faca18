#include "winui/inputbox_win.h"

#include <algorithm>
#include <vector>

#include "winui/dialog_template_win.h"
#include "winfile/paths_win.h"

namespace qv {

namespace {

// The dialog's layout, in dialog units. The prompt starts one line high; the
// dialog grows when the prompt needs more lines.
constexpr short kMargin = 7;
constexpr short kWidth = 260;
constexpr short kPromptHeight = 10;
constexpr short kEditTop = kMargin + kPromptHeight + 5;
constexpr short kEditHeight = 14;
constexpr short kButtonTop = kEditTop + kEditHeight + 7;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kHeight = kButtonTop + kButtonHeight + kMargin;
constexpr WORD kFontPoints = 9;

struct InputState {
    std::wstring prompt;
    std::wstring title;
    std::string text;
};

std::wstring controlText(HWND control) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<size_t>(
        std::max(GetWindowTextW(control, text.data(), static_cast<int>(text.size())), 0)));
    return text;
}

// A control's rectangle in its dialog's client coordinates.
RECT controlRect(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Grows the prompt to the height its text needs, moves the controls below it
// down by as much and centres the dialog over its owner (or the screen).
void layOut(HWND dialog, const std::wstring& prompt) {
    HWND promptWindow = GetDlgItem(dialog, kInputBoxPromptId);
    const RECT promptRect = controlRect(dialog, promptWindow);

    HMONITOR monitor = MonitorFromWindow(GetWindow(dialog, GW_OWNER) ? GetWindow(dialog, GW_OWNER)
                                                                      : dialog,
                                         MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(monitor, &info);
    const RECT work = info.rcWork;

    RECT needed = {0, 0, promptRect.right - promptRect.left, 0};
    HDC dc = GetDC(promptWindow);
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    DrawTextW(dc, prompt.c_str(), static_cast<int>(prompt.size()), &needed,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    ReleaseDC(promptWindow, dc);

    RECT dialogRect;
    GetWindowRect(dialog, &dialogRect);
    int width = dialogRect.right - dialogRect.left;
    int height = dialogRect.bottom - dialogRect.top;
    int grow = std::max(0, static_cast<int>(needed.bottom - (promptRect.bottom - promptRect.top)));
    // Never taller than the screen's work area; a longer prompt is cut.
    grow = std::max(0, std::min(grow, static_cast<int>(work.bottom - work.top) - height));
    if (grow > 0) {
        SetWindowPos(promptWindow, nullptr, 0, 0, promptRect.right - promptRect.left,
                     promptRect.bottom - promptRect.top + grow, SWP_NOMOVE | SWP_NOZORDER);
        for (int id : {kInputBoxEditId, IDOK, IDCANCEL}) {
            HWND control = GetDlgItem(dialog, id);
            const RECT r = controlRect(dialog, control);
            SetWindowPos(control, nullptr, r.left, r.top + grow, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        height += grow;
    }

    RECT around = work;
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
    int x = around.left + ((around.right - around.left) - width) / 2;
    int y = around.top + ((around.bottom - around.top) - height) / 2;
    x = std::max(static_cast<int>(work.left), std::min(x, static_cast<int>(work.right) - width));
    y = std::max(static_cast<int>(work.top), std::min(y, static_cast<int>(work.bottom) - height));
    SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK inputBoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: {
            auto* state = reinterpret_cast<InputState*>(lParam);
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            SetWindowTextW(dialog, state->title.c_str());
            SetDlgItemTextW(dialog, kInputBoxPromptId, state->prompt.c_str());
            layOut(dialog, state->prompt);
            SetFocus(GetDlgItem(dialog, kInputBoxEditId));
            return FALSE;  // the focus is set
        }
    }
    return endOnOkOrCancel(dialog, msg, wParam, [dialog] {
        auto* state = reinterpret_cast<InputState*>(GetWindowLongPtrW(dialog, DWLP_USER));
        state->text = shownTextOf(controlText(GetDlgItem(dialog, kInputBoxEditId)));
    });
}

}  // namespace

bool inputBox(HWND owner, const std::string& prompt, const std::string& title, std::string& text) {
    DialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                          kWidth, kHeight, L"微软雅黑", kFontPoints);
    const short inner = kWidth - 2 * kMargin;
    dialog.addControl(kStaticClass, kInputBoxPromptId, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
                      kMargin, kMargin, inner, kPromptHeight, L"");
    dialog.addControl(kEditClass, kInputBoxEditId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                      kMargin, kEditTop, inner, kEditHeight, L"");
    dialog.addControl(kButtonClass, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP,
                      kWidth - kMargin - 2 * kButtonWidth - 6, kButtonTop, kButtonWidth,
                      kButtonHeight, L"确定");
    dialog.addControl(kButtonClass, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP,
                      kWidth - kMargin - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight,
                      L"取消");

    InputState state{wideOf(prompt), wideOf(title), {}};
    const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.get(), owner,
                                                   inputBoxProc, reinterpret_cast<LPARAM>(&state));
    if (answer != IDOK) return false;
    text = state.text;
    return true;
}

}  // namespace qv
