// The duplicate filter as a user runs it: the main window lists a folder's
// whole tree, the filter window opens on the list, and a click on
// "开始判定↑（过滤以上列表文件）" starts the run. The clock stops when the end
// message of the hashing appears and again when the grouping's message
// appears (both are answered at once, as a quick user would). A sampler
// thread notes the process's working set meanwhile.
// Usage: filter_window_bench_win.exe <folder> [plain]
//   plain: one worker digesting every file whole (the run without shortcuts).
// Prints one line: listed rows, seconds to each message, duplicate rows,
// working set before the click and its peak during the run (MiB), and the
// processor time the window thread took until the end message.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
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

int main(int argc, char** argv) {
    if (argc < 2) {
        qvbench::printError("usage: %s <folder> [plain]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const bool plain = argc > 2 && std::strcmp(argv[2], "plain") == 0;
    if (plain) qv::FilterWindow::setHashingOptions({false, 1});

    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    qv::MainWindow window;
    window.create(GetModuleHandleA(nullptr), false);
    ShowWindow(window.hwnd(), SW_SHOW);
    qv::pumpMessages();
    qv::MainWindow::setStatusDurationMs(0);
    window.setTargetPath(root);
    SendMessageA(window.control(qv::kId遍历全目录按钮), BM_CLICK, 0, 0);
    qv::pumpMessages();
    SendMessageA(window.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu重复判定, 0), 0);
    qv::pumpMessages();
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

    const double t0 = now();
    const double cpu0 = threadSeconds();
    SendMessageA(filter->control(qv::FilterWindow::kId按钮1), BM_CLICK, 0, 0);
    while (qv::FilterWindow::current() && filter->groupedRun() == 0) {
        qv::pumpMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    g_sampling.store(false);
    WaitForSingleObject(sampling, INFINITE);
    CloseHandle(sampling);
    UnhookWindowsHookEx(hook);

    const double first = g_boxTimes.size() > 0 ? g_boxTimes[0] - t0 : -1;
    const double second = g_boxTimes.size() > 1 ? g_boxTimes[1] - t0 : -1;
    // The window thread's own work while the workers hashed: the timer's
    // updates, their painting and the message loop.
    const double windowCpu = g_boxCpu.empty() ? -1 : g_boxCpu[0] - cpu0;
    qvbench::print(
        "rows %zu  end message %.3f s  grouping message %.3f s  duplicate rows %zu  "
        "working set %.1f MiB, peak %.1f MiB  window thread %.3f s of processor\n",
        rows, first, second, filter->duplicates().size(), mib(before), mib(g_peakWorkingSet.load()),
        windowCpu);
    DestroyWindow(filter->hwnd());
    DestroyWindow(window.hwnd());
    return 0;
}
