// The benchmarks' measure of memory: this process's working set now and at its
// peak, and a thread that samples it every 10 ms while a measured step runs
// (the system's own peak counts the whole run, set-up included).
#pragma once

#include <windows.h>
#include <psapi.h>

#include <atomic>

namespace qvbench {

inline SIZE_T workingSet() {
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof(c);
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c));
    return c.WorkingSetSize;
}

inline SIZE_T peakWorkingSet() {
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof(c);
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof(c));
    return c.PeakWorkingSetSize;
}

inline double mib(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// The sampler: set g_sampling, start sampler on a thread, clear g_sampling and
// wait for the thread; g_peakWorkingSet holds the highest sample (set it to
// the working set before the step first).
inline std::atomic<bool> g_sampling{false};
inline std::atomic<SIZE_T> g_peakWorkingSet{0};

inline DWORD WINAPI sampler(void*) {
    while (g_sampling.load()) {
        const SIZE_T ws = workingSet();
        if (ws > g_peakWorkingSet.load()) g_peakWorkingSet.store(ws);
        Sleep(10);
    }
    return 0;
}

}  // namespace qvbench
