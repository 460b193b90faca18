// From the click on "遍历目录文件(全）" on a tree of 100,000 files to the list
// shown in the main window, against the bare walk of the same tree; and the
// command's walk alone, so that the rest is the list shown.
// Usage: listing_bench_win.exe <folder>  (the tree is made there on first use)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "bench_tree_win.h"
#include "app/main_window_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"

using namespace qvbench;

int main(int argc, char** argv) {
    if (argc < 2) {
        qvbench::printError("usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    makeTree(root);
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    qv::MainWindow window;
    window.create(GetModuleHandleA(nullptr), false);
    ShowWindow(window.hwnd(), SW_SHOW);
    qv::pumpMessages();
    // The status message's two seconds are not part of showing the list.
    qv::MainWindow::setStatusDurationMs(0);
    window.setTargetPath(root);

    // Rounds of a bare walk and then the listing; the machine's load changes
    // from minute to minute, so each listing is also set beside the bare walk
    // just before it.
    constexpr int kRounds = 5;
    double bare = 1e9, listing = 1e9, walk = 1e9;
    std::vector<double> ratios;
    size_t n = 0, shown = 0;
    for (int r = 0; r < kRounds; ++r) {
        std::vector<std::string> list;
        double t0 = now();
        bareWalk(root + "\\", list);
        const double bareRound = now() - t0;
        bare = std::min(bare, bareRound);
        n = list.size();

        t0 = now();
        SendMessageA(window.control(qv::kId遍历全目录按钮), BM_CLICK, 0, 0);
        UpdateWindow(window.hwnd());
        qv::pumpMessages();
        const double listingRound = now() - t0;
        listing = std::min(listing, listingRound);
        ratios.push_back(listingRound / bareRound);
        shown = static_cast<size_t>(qv::listBoxCount(window.control(qv::kId文件列表框)));

        // The walk the command makes, alone: what the listing costs beyond
        // it is the list shown (the list box filled, caption and status).
        qv::TextList walked;
        t0 = now();
        qv::walkFiles(root, "*.*", walked, true, false, true);
        walk = std::min(walk, now() - t0);
    }
    std::sort(ratios.begin(), ratios.end());
    qvbench::print("files: bare walk %zu, list box %zu (best of %d rounds)\n", n, shown, kRounds);
    qvbench::print("%-44s %8.3f s\n", "bare FindFirstFileA loop", bare);
    qvbench::print("%-44s %8.3f s  (%.2fx the bare loop)\n",
                   "click on 遍历目录文件(全） to the list shown", listing, listing / bare);
    qvbench::print("%-44s %8.2fx (of %d rounds, each beside its bare loop)\n",
                   "median of the rounds", ratios[ratios.size() / 2], kRounds);
    qvbench::print("%-44s %8.3f s  (%.2fx the bare loop)\n", "  its walk alone (walkFiles)", walk,
                   walk / bare);
    DestroyWindow(window.hwnd());
    return 0;
}
