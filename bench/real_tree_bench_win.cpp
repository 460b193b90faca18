// The duplicate filter on a tree of real files (bench/real_tree.sh makes it
// from the machine's installed files): in one process, a bare FindFirstFileW
// walk of the tree, the walker's whole-tree walk, the main window's whole-tree
// listing ("遍历目录文件(全）"), the filter window opened on the list, and a
// click on "开始判定↑（过滤以上列表文件）" until the grouping's message (both
// messages answered at once). Processor time is the process's (all threads)
// and, when its process id is given, Wine's server's, read from /proc through
// drive Z: at the click and at the grouping's message.
// Usage: real_tree_bench_win.exe <folder> [wineserver pid, 0: none] [workers]
//   workers: the hashing run's workers (default: as the program chooses).
// Prints key=value pairs on one line.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_tree_win.h"
#include "box_answer_win.h"
#include "working_set_win.h"
#include "features/dupes/filter_window_win.h"
#include "app/main_window_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"

using namespace qvbench;

namespace {

// Processor seconds of a Linux process (user and system), from /proc; -1 when unknown.
double linuxProcessSeconds(const std::string& pid) {
    if (pid.empty() || pid == "0") return -1;
    const std::string path = "Z:\\proc\\" + pid + "\\stat";
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return -1;
    char buffer[2048] = {};
    DWORD got = 0;
    ReadFile(h, buffer, sizeof(buffer) - 1, &got, nullptr);
    CloseHandle(h);
    const char* p = std::strrchr(buffer, ')');
    if (!p) return -1;
    // Fields after the name: state (3), ... utime (14), stime (15).
    int field = 2;
    unsigned long long utime = 0, stime = 0;
    for (; *p; ++p) {
        if (*p != ' ') continue;
        ++field;
        if (field == 14) utime = std::strtoull(p + 1, nullptr, 10);
        if (field == 15) {
            stime = std::strtoull(p + 1, nullptr, 10);
            break;
        }
    }
    return static_cast<double>(utime + stime) / 100.0;  // USER_HZ
}

// The least a walker must do: enumerate every folder with FindFirstFileW and
// keep every full path. Folder links are not entered (they may lead back).
void bareWalk(const std::wstring& prefix, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW e;
    HANDLE h = FindFirstFileW((prefix + L"*").c_str(), &e);
    if (h == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> dirs;
    do {
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (std::wcscmp(e.cFileName, L".") && std::wcscmp(e.cFileName, L"..") &&
                !(e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                dirs.push_back(prefix + e.cFileName + L"\\");
        } else {
            out.push_back(prefix + e.cFileName);
        }
    } while (FindNextFileW(h, &e));
    FindClose(h);
    for (const std::wstring& d : dirs) bareWalk(d, out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        qvbench::printError("usage: %s <folder> [wineserver pid]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const std::string serverPid = argc > 2 ? argv[2] : "";
    if (argc > 3) qv::FilterWindow::setHashingOptions({true, std::atoi(argv[3])});
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    qv::MainWindow window;
    window.create(GetModuleHandleA(nullptr), false);
    ShowWindow(window.hwnd(), SW_SHOW);
    qv::pumpMessages();
    qv::MainWindow::setStatusDurationMs(0);

    // The walks, in turns, best of three each.
    const std::wstring wideRoot(root.begin(), root.end());
    double bare = 1e9, walker = 1e9;
    std::size_t bareFiles = 0, walkerFiles = 0;
    for (int r = 0; r < 3; ++r) {
        std::vector<std::wstring> list;
        double t0 = now();
        bareWalk(wideRoot + L"\\", list);
        bare = std::min(bare, now() - t0);
        bareFiles = list.size();
        qv::TextList paths;
        t0 = now();
        qv::walkFiles(root, "*.*", paths, true, false, true);
        walker = std::min(walker, now() - t0);
        walkerFiles = paths.size();
    }

    window.setTargetPath(root);
    double t0 = now();
    SendMessageA(window.control(qv::kId遍历全目录按钮), BM_CLICK, 0, 0);
    const double listing = now() - t0;
    qv::pumpMessages();
    t0 = now();
    SendMessageA(window.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu重复判定, 0), 0);
    qv::pumpMessages();
    const double opening = now() - t0;
    qv::FilterWindow* filter = qv::FilterWindow::current();
    if (!filter) {
        qvbench::printError("the filter window did not open\n");
        return 1;
    }
    const std::size_t rows = filter->listed().size();
    HHOOK hook = SetWindowsHookExA(WH_CBT, answerBoxes, nullptr, GetCurrentThreadId());

    const SIZE_T before = workingSet();
    g_peakWorkingSet.store(before);
    g_sampling.store(true);
    HANDLE sampling = CreateThread(nullptr, 0, sampler, nullptr, 0, nullptr);
    const double cpu0 = processSeconds();
    const double server0 = linuxProcessSeconds(serverPid);
    t0 = now();
    SendMessageA(filter->control(qv::FilterWindow::kId按钮1), BM_CLICK, 0, 0);
    while (qv::FilterWindow::current() && filter->groupedRun() == 0) {
        qv::pumpMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    const double cpu = processSeconds() - cpu0;
    const double server1 = linuxProcessSeconds(serverPid);
    g_sampling.store(false);
    WaitForSingleObject(sampling, INFINITE);
    CloseHandle(sampling);
    UnhookWindowsHookEx(hook);
    const double end = g_boxTimes.size() > 1 ? g_boxTimes[1] - t0 : -1;
    const double hashed = g_boxTimes.size() > 0 ? g_boxTimes[0] - t0 : -1;
    qvbench::print(
        "bare_files=%zu bare_s=%.3f walker_files=%zu walker_s=%.3f listing_s=%.3f "
        "open_s=%.3f rows=%zu hash_end_s=%.3f filter_s=%.3f duplicate_rows=%zu "
        "cpu_s=%.3f server_cpu_s=%.3f ws_before_mib=%.1f ws_run_peak_mib=%.1f "
        "ws_peak_mib=%.1f\n",
        bareFiles, bare, walkerFiles, walker, listing, opening, rows, hashed, end,
        filter->duplicates().size(), cpu, server0 < 0 || server1 < 0 ? -1.0 : server1 - server0,
        mib(before), mib(g_peakWorkingSet.load()), mib(peakWorkingSet()));
    DestroyWindow(filter->hwnd());
    DestroyWindow(window.hwnd());
    return 0;
}
