// From the click on "遍历目录文件(全）" on a tree of 100,000 files to the list
// shown in the main window, against the bare walk of the same tree.
// Usage: listing_bench_win.exe <folder>  (the tree is made there on first use)
#include <windows.h>
#include <commctrl.h>

#include "bench_tree_win.h"
#include "main/main_window_win.h"
#include "main/ui_win.h"
#include "main/walker_win.h"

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

    double bare = 1e9, listing = 1e9;
    size_t n = 0, shown = 0;
    for (int r = 0; r < 3; ++r) {
        std::vector<std::string> list;
        double t0 = now();
        bareWalk(root + "\\", list);
        bare = std::min(bare, now() - t0);
        n = list.size();

        t0 = now();
        SendMessageA(window.control(qv::kId遍历全目录按钮), BM_CLICK, 0, 0);
        UpdateWindow(window.hwnd());
        qv::pumpMessages();
        listing = std::min(listing, now() - t0);
        shown = static_cast<size_t>(qv::listBoxCount(window.control(qv::kId文件列表框)));
    }
    qvbench::print("files: bare walk %zu, list box %zu (best of 3 runs)\n", n, shown);
    qvbench::print("bare FindFirstFileA loop            %8.3f s\n", bare);
    qvbench::print("click to list shown (whole tree)     %8.3f s  (%.2fx the bare loop)\n", listing,
                   listing / bare);
    DestroyWindow(window.hwnd());
    return 0;
}
