#include "winui/msgbox_win.h"

#include <vector>

#include "base/text936.h"
#include "winfile/paths_win.h"
#include "winfile/walker_win.h"

// user32 exports the timed message box, but the mingw headers do not declare it.
extern "C" int WINAPI MessageBoxTimeoutW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style,
                                         WORD language, DWORD milliseconds);

namespace qv {

namespace {

// "No time limit" stands for a year.
constexpr DWORD kNoTimeLimitMs = 31536000;
// How long a box looks for its owner when the caller names none.
constexpr int kOwnerSearchMs = 1000;
// Class names are read into a buffer of this many units.
constexpr int kClassNameBytes = 50;

std::string windowTitle(HWND hwnd) {
    const int size = GetWindowTextLengthW(hwnd) + 1;
    std::vector<wchar_t> buffer(static_cast<size_t>(size), L'\0');
    const int n = GetWindowTextW(hwnd, buffer.data(), size);
    return shownTextOf(std::wstring_view(buffer.data(), n > 0 ? static_cast<size_t>(n) : 0));
}

std::string windowClass(HWND hwnd) {
    wchar_t buffer[kClassNameBytes] = {};
    const int n = GetClassNameW(hwnd, buffer, kClassNameBytes);
    return shownTextOf(std::wstring_view(buffer, n > 0 ? static_cast<size_t>(n) : 0));
}

bool contains(const std::string& text, const std::string& part) {
    return findText(text, part) > 0;
}

}  // namespace

HWND findProcessWindow(DWORD processId, const std::string* windowText,
                       const std::string* className, int timeLimitMs, bool visibleOnly) {
    const DWORD start = GetTickCount();
    const DWORD limit = (timeLimitMs != -1) ? static_cast<DWORD>(timeLimitMs) : kNoTimeLimitMs;
    HWND previous = nullptr;
    for (;;) {
        if (GetTickCount() - start >= limit) return nullptr;
        // After the last window comes none, and after none the first again.
        HWND next = FindWindowExW(nullptr, previous, nullptr, nullptr);
        previous = next;
        if (IsWindow(next)) {
            if (visibleOnly && !IsWindowVisible(next)) continue;
            DWORD owner = 0;
            GetWindowThreadProcessId(next, &owner);
            if (owner == processId) {
                const std::string title = windowTitle(next);
                const std::string cls = windowClass(next);
                if (!windowText && !className) return next;
                const bool textMatches = !windowText || contains(title, *windowText);
                const bool classMatches = !className || contains(cls, *className);
                return (textMatches && classMatches) ? next : nullptr;
            }
        }
        pumpMessages();
    }
}

int timedMessageBox(const std::string& text, UINT style, const std::string& title,
                    std::optional<HWND> owner, DWORD timeoutMs) {
    HWND ownerWindow = owner ? *owner
                             : findProcessWindow(GetCurrentProcessId(), nullptr, nullptr,
                                                 kOwnerSearchMs, true);
    return MessageBoxTimeoutW(ownerWindow, wideOf(text).c_str(), wideOf(title).c_str(), style, 0,
                              timeoutMs) -
           1;
}

}  // namespace qv
