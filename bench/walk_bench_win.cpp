// Walks a tree of 100,000 files in 1,000 folders with walkFiles (recursive,
// unsorted and sorted, pumping messages as the program does) and with a bare
// FindFirstFileA/FindNextFileA loop in the same process, and prints the times.
// Usage: walk_bench_win.exe <folder>  (the tree is made there on first use)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_tree_win.h"
#include "common/text936.h"
#include "main/walker_win.h"

using namespace qvbench;


int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    makeTree(root);
    // A window, so that the thread has a message queue as the program's has.
    HWND hwnd = CreateWindowA("STATIC", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, GetModuleHandleA(nullptr), nullptr);

    const int rounds = 3;
    double bare = 1e9, unsorted = 1e9, sorted = 1e9, sortOnly = 1e9;
    size_t n1 = 0, n2 = 0, n3 = 0;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::string> list;
        double t0 = now();
        bareWalk(root + "\\", list);
        bare = std::min(bare, now() - t0);
        n1 = list.size();

        qv::TextList a;
        t0 = now();
        qv::walkFiles(root, "*.*", a, true, false, true);
        unsorted = std::min(unsorted, now() - t0);
        n2 = a.size();

        qv::TextList b;
        t0 = now();
        qv::walkFiles(root, "*.*", b, true, true, true);
        sorted = std::min(sorted, now() - t0);
        n3 = b.size();

        t0 = now();
        qv::sortTexts(a);
        sortOnly = std::min(sortOnly, now() - t0);
    }
    DestroyWindow(hwnd);
    std::printf("files: bare %zu, walkFiles %zu, walkFiles sorted %zu (best of %d runs)\n", n1, n2,
                n3, rounds);
    std::printf("bare FindFirstFileA loop      %8.3f s\n", bare);
    std::printf("walkFiles, unsorted, pumping  %8.3f s  (%.2fx the bare loop)\n", unsorted,
                unsorted / bare);
    std::printf("walkFiles, sorted, pumping    %8.3f s  (%.2fx the bare loop)\n", sorted,
                sorted / bare);
    std::printf("sortTexts of %zu paths        %8.3f s\n", n2, sortOnly);
    return 0;
}
