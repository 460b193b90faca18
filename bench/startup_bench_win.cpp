// Start-up time: from CreateProcess to the program's first visible top-level
// window, for the program and for a program that only opens an empty window
// (startup_empty_window_win.exe), taking turns, in the same Wine session.
//
//   startup_bench_win.exe <runs> <program.exe> <baseline.exe>
//
// Each run polls for the window every millisecond, then closes it (WM_CLOSE)
// and waits for the process to end before the next run starts.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_output_win.h"

namespace {

struct Finder {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK findVisibleWindow(HWND hwnd, LPARAM param) {
    auto* f = reinterpret_cast<Finder*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == f->pid && IsWindowVisible(hwnd)) {
        f->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from start to the first visible window, or -1.
double timeToWindow(const std::string& exe) {
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    std::string cmd = "\"" + exe + "\"";
    QueryPerformanceCounter(&t0);
    if (!CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return -1;
    Finder f = {pi.dwProcessId, nullptr};
    double ms = -1;
    for (int i = 0; i < 30000; ++i) {
        EnumWindows(findVisibleWindow, reinterpret_cast<LPARAM>(&f));
        if (f.found) {
            QueryPerformanceCounter(&t1);
            ms = (t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart;
            break;
        }
        if (WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) break;
    }
    if (f.found) PostMessageA(f.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ms;
}

void report(const char* label, std::vector<double> t) {
    std::sort(t.begin(), t.end());
    qvbench::print("%-34s median %7.1f ms   min %7.1f ms   max %7.1f ms   (%d runs)\n", label,
                   t[t.size() / 2], t.front(), t.back(), static_cast<int>(t.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        qvbench::printError("usage: startup_bench_win <runs> <program.exe> <baseline.exe>\n");
        return 2;
    }
    int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> program, baseline;
    // One start of each first, not counted: Wine loads its DLLs from disk once.
    timeToWindow(argv[2]);
    timeToWindow(argv[3]);
    for (int i = 0; i < runs; ++i) {
        double a = timeToWindow(argv[2]);
        double b = timeToWindow(argv[3]);
        if (a < 0 || b < 0) {
            qvbench::printError("startup: a program showed no window\n");
            return 1;
        }
        program.push_back(a);
        baseline.push_back(b);
    }
    report("quorvane.exe, main window shown", program);
    report("empty window (baseline)", baseline);
    return 0;
}
