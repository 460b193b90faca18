// Walks a tree of 100,000 files in 1,000 folders with walkFiles (recursive,
// unsorted and sorted, pumping messages as the program does) and with a bare
// FindFirstFileA/FindNextFileA loop in the same process, and prints the times.
// The walker enumerates with the wide calls and converts every name to the
// program's text; a second tree of 20,000 files with Chinese names measures
// that conversion where no name is plain ASCII, and a third, the same tree
// with a four-byte character (𠮷) in every name, is walked against it.
// Usage: walk_bench_win.exe <folder>  (the tree is made there on first use)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_tree_win.h"
#include "base/text936.h"
#include "winfile/paths_win.h"
#include "winfile/walker_win.h"

using namespace qvbench;

namespace {

// 200 folders of 100 files, every name Chinese: 目录N\文件N号.dat, each name
// after `mark` (nothing, or a character beyond code page 936 such as 𠮷, so
// that every name carries a four-byte code).
void makeChineseTree(const std::string& root, const std::wstring& mark) {
    const std::wstring wideRoot = qv::longPathOf(root);
    const std::wstring stamp = wideRoot + L"\\.complete";
    if (GetFileAttributesW(stamp.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    qvbench::print("making the tree in %s ...\n", root.c_str());
    CreateDirectoryW(wideRoot.c_str(), nullptr);
    for (int d = 0; d < 200; ++d) {
        const std::wstring folder =
            wideRoot + L"\\" + mark + L"\u76EE\u5F55" + std::to_wstring(d);  // 目录
        CreateDirectoryW(folder.c_str(), nullptr);
        for (int f = 0; f < 100; ++f) {
            const std::wstring file = folder + L"\\" + mark + L"\u6587\u4EF6" +  // 文件
                                      std::to_wstring(f) + L"\u53F7.dat";          // 号
            HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    }
    HANDLE h = CreateFileW(stamp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(h);
}

// The best of `rounds` walks of a tree by walkFiles, with the count of files.
double bestWalk(const std::string& root, int rounds, size_t& files) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
        qv::TextList a;
        const double t0 = now();
        qv::walkFiles(root, "*.*", a, true, false, true);
        best = std::min(best, now() - t0);
        files = a.size();
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        qvbench::printError("usage: %s <folder>\n", argv[0]);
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
    const std::string chineseRoot = root + "-中文";
    makeChineseTree(chineseRoot, L"");
    const std::string fourByteRoot = root + "-four-byte";
    makeChineseTree(fourByteRoot, L"\U00020BB7");  // 𠮷
    double bareChinese = 1e9, walkChinese = 1e9;
    size_t c1 = 0, c2 = 0;
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::string> list;
        double t0 = now();
        bareWalk(chineseRoot + "\\", list);
        bareChinese = std::min(bareChinese, now() - t0);
        c1 = list.size();
        qv::TextList a;
        t0 = now();
        qv::walkFiles(chineseRoot, "*.*", a, true, false, true);
        walkChinese = std::min(walkChinese, now() - t0);
        c2 = a.size();
    }
    // The same tree with a four-byte character in every name, against the
    // Chinese tree walked again beside it.
    size_t f1 = 0, f2 = 0;
    const double walkFour = bestWalk(fourByteRoot, rounds, f1);
    const double walkChineseAgain = bestWalk(chineseRoot, rounds, f2);
    DestroyWindow(hwnd);
    qvbench::print("files: bare %zu, walkFiles %zu, walkFiles sorted %zu (best of %d runs)\n", n1,
                   n2, n3, rounds);
    qvbench::print("bare FindFirstFileA loop      %8.3f s\n", bare);
    qvbench::print("walkFiles, unsorted, pumping  %8.3f s  (%.2fx the bare loop)\n", unsorted,
                   unsorted / bare);
    qvbench::print("walkFiles, sorted, pumping    %8.3f s  (%.2fx the bare loop)\n", sorted,
                   sorted / bare);
    qvbench::print("sortTexts of %zu paths        %8.3f s\n", n2, sortOnly);
    qvbench::print("Chinese names: bare %zu, walkFiles %zu (best of %d runs)\n", c1, c2, rounds);
    qvbench::print("bare FindFirstFileA loop      %8.3f s\n", bareChinese);
    qvbench::print("walkFiles, unsorted, pumping  %8.3f s  (%.2fx the bare loop)\n", walkChinese,
                   walkChinese / bareChinese);
    qvbench::print("Four-byte names: walkFiles %zu files %8.3f s, the Chinese tree %zu files "
                   "%8.3f s (%.2fx)\n",
                   f1, walkFour, f2, walkChineseAgain, walkFour / walkChineseAgain);
    return 0;
}
