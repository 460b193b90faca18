// The rename workbench on 100,000 rows: from the menu command to the workbench
// shown, scrolling to the last row, the four sorts, a numbering command, a
// removal rule, a reload of the whole tree and closing, each until the table
// is painted again. The reload is set beside a bare walk of the same tree.
// Usage: workbench_bench_win.exe <folder>  (a tree of 100,000 files, made by
// bench/workbench.sh)
#include <windows.h>
#include <commctrl.h>

#include <map>

#include "bench_tree_win.h"
#include "main/main_window_win.h"
#include "main/ui_win.h"
#include "main/walker_win.h"
#include "workbench/workbench_window_win.h"

using namespace qvbench;
using W = qv::WorkbenchWindow;

namespace {

std::map<std::string, double> g_best;
std::vector<std::string> g_order;

void record(const std::string& what, double seconds) {
    auto it = g_best.find(what);
    if (it == g_best.end()) {
        g_best[what] = seconds;
        g_order.push_back(what);
    } else {
        it->second = std::min(it->second, seconds);
    }
}

// Runs a command and waits until the table shows its result.
template <typename F>
void timed(const std::string& what, HWND table, F command) {
    double t0 = now();
    command();
    UpdateWindow(table);
    record(what, now() - t0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        qvbench::printError("usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    qv::MainWindow main;
    main.create(GetModuleHandleA(nullptr), false);
    ShowWindow(main.hwnd(), SW_SHOW);
    qv::pumpMessages();
    qv::MainWindow::setStatusDurationMs(0);
    main.setTargetPath(root);
    SendMessageA(main.control(qv::kId遍历全目录按钮), BM_CLICK, 0, 0);
    const int listed = qv::listBoxCount(main.control(qv::kId文件列表框));

    int rows = 0;
    size_t walkedFiles = 0;
    const char* const kOpen = "open (批量重命名路径列表文件_副窗口), shown";
    const char* const kReload = "reload (刷新列表^全)";
    const char* const kBare = "bare FindFirstFileA walk";
    for (int round = 0; round < 3; ++round) {
        // The baseline in every round, beside the figures it is set against.
        std::vector<std::string> walked;
        double t0 = now();
        bareWalk(root + "\\", walked);
        record(kBare, now() - t0);
        walkedFiles = walked.size();

        t0 = now();
        SendMessageA(main.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu批量重命名, 0), 0);
        W* bench = W::current();
        if (!bench) {
            qvbench::printError("the workbench did not open on %s\n", root.c_str());
            return 1;
        }
        UpdateWindow(bench->hwnd());
        qv::pumpMessages();
        record(kOpen, now() - t0);
        HWND table = bench->control(W::kId超级列表框1);
        rows = static_cast<int>(SendMessageA(table, LVM_GETITEMCOUNT, 0, 0));
        auto click = [&](int id) { SendMessageA(bench->control(id), BM_CLICK, 0, 0); };
        auto command = [&](int id) {
            SendMessageA(bench->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
        };

        timed("scroll to the last row", table, [&] {
            SendMessageA(table, LVM_ENSUREVISIBLE, static_cast<WPARAM>(rows - 1), FALSE);
        });
        timed("text sort (按文本排列)", table, [&] { command(W::kMenu按文本排列); });
        click(W::kId初始按钮);
        timed("number sort (按数字排列)", table, [&] { command(W::kMenu按数字排列); });
        timed("date sort (按日期排列)", table, [&] { command(W::kMenu按日期排列); });
        timed("logical sort (按逻辑排列)", table, [&] { command(W::kMenu按逻辑排列); });
        timed("numbering, scheme III (N 文件名)", table, [&] { click(W::kIdN文件名按钮); });
        timed("removal (去除文件名左边N位), 1 byte", table, [&] { click(W::kId去除按钮1); });
        timed("text sort of numbered names", table, [&] { command(W::kMenu按文本排列); });
        timed(kReload, table, [&] { command(W::kMenu刷新列表全); });
        t0 = now();
        SendMessageA(bench->hwnd(), WM_CLOSE, 0, 0);
        qv::pumpMessages();
        record("close", now() - t0);
    }
    qvbench::print("rows: main list %d, workbench table %d, bare walk %zu (best of 3 rounds)\n",
                   listed, rows, walkedFiles);
    const double bare = g_best[kBare];
    for (const std::string& what : g_order) {
        if (what == kOpen || what == kReload) {
            qvbench::print("%-44s %8.3f s  (%.2fx the bare walk)\n", what.c_str(), g_best[what],
                           g_best[what] / bare);
        } else {
            qvbench::print("%-44s %8.3f s\n", what.c_str(), g_best[what]);
        }
    }
    DestroyWindow(main.hwnd());
    return 0;
}
