// Message boxes: every message box of the program goes through timedMessageBox,
// which finds an owner window of this process by itself when none is named.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace qv {

// The title the program's own message boxes carry.
inline constexpr const char* kProgramTitle = "Quorvane";
// The title of a message box whose caller names none.
inline constexpr const char* kDefaultBoxTitle = "友情提醒";

// What the platform's box returns when its time-out closed it (32000), as
// timedMessageBox reports it.
inline constexpr int kBoxTimedOut = 31999;

// Shows a message box and waits for the answer. `style` is the platform's
// MB_* style; `timeoutMs` 0 means the box waits for the user. With `owner`
// left out (std::nullopt) the owner is the frontmost visible window of this
// process (findProcessWindow with a one-second limit), or none when that finds
// no window; an explicit nullptr shows the box without an owner at once.
// Returns the platform's answer minus 1: OK 0, Cancel 1, Abort 2, Retry 3,
// Ignore 4, Yes 5, No 6; kBoxTimedOut when the time-out closed it; -1 when the
// box could not be shown.
int timedMessageBox(const std::string& text, UINT style = 0,
                    const std::string& title = kDefaultBoxTitle,
                    std::optional<HWND> owner = std::nullopt, DWORD timeoutMs = 0);

// Looks for a top-level window of process `processId`, walking the top-level
// windows front to back and starting over after the last one, until one is
// found or `timeLimitMs` has passed (-1: no practical limit, a year). Windows
// of other processes are stepped over after the pending window events of this
// thread have been handled; with `visibleOnly` hidden windows are stepped over
// without that. The first window of the process that is not stepped over
// decides: it is returned when `windowText` (when given) is part of its title
// and `className` (when given) is part of its class name, case-sensitive, one
// character at a time; otherwise the result is 0 and no other window is tried.
// 0 also when the time limit passes first. nullptr leaves a condition out.
HWND findProcessWindow(DWORD processId, const std::string* windowText = nullptr,
                       const std::string* className = nullptr, int timeLimitMs = -1,
                       bool visibleOnly = true);

}  // namespace qv
