// The benchmarks' answer to the filter window's closing messages: a CBT hook
// of the window thread that notes when each message box becomes active (the
// time, and the thread's processor time then) and answers it at once, as a
// quick user would; and processor time in seconds.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_tree_win.h"

namespace qvbench {

// Kernel and user time together, in seconds.
inline double processorSeconds(const FILETIME& kernel, const FILETIME& user) {
    const auto ticks = [](const FILETIME& t) {
        return static_cast<double>(std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 1e7;
}

// Seconds of processor time the calling thread has used.
inline double threadSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    return processorSeconds(kernel, user);
}

// Seconds of processor time the whole process has used.
inline double processSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return processorSeconds(kernel, user);
}

inline std::vector<double> g_boxTimes;  // now() when each box became active
inline std::vector<double> g_boxCpu;    // the window thread's processor time then

// Install with SetWindowsHookExA(WH_CBT, answerBoxes, nullptr, GetCurrentThreadId()).
inline LRESULT CALLBACK answerBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char cls[16] = {};
        GetClassNameA(box, cls, sizeof(cls));
        if (std::strcmp(cls, "#32770") == 0) {
            g_boxTimes.push_back(now());
            g_boxCpu.push_back(threadSeconds());
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace qvbench
