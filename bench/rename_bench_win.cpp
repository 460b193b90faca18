// The rename run on 10,000 real files (100 folders of 100) against a bare
// MoveFileW loop over the same moves (wide paths made before the clock
// starts): the workbench lists the tree, numbers every row, and the moves its
// rows describe are taken as the bare loop's. The rename run plans its moves,
// writes its journal first and moves each file once, straight to its new
// name; the undo ("撤销上次操作") moves each file straight back. Five rounds: the bare loop (its files moved back
// untimed), then the rename run and its undo, which order alternates; the
// figures are the best and the median round of each, and the median of each
// round's ratio to that round's bare loop. The journal goes to a
// folder beside the tree.
// Usage: rename_bench_win.exe <folder>  (the tree is made there on first use)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "bench_tree_win.h"
#include "app/main_window_win.h"
#include "winfile/paths_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"
#include "features/workbench/path_test.h"
#include "features/workbench/workbench_window_win.h"

using namespace qvbench;
using W = qv::WorkbenchWindow;

namespace {

constexpr int kRenameFolders = 100;
constexpr int kRenameFilesPerFolder = 100;

using Moves = std::vector<std::pair<std::string, std::string>>;

void makeRenameTree(const std::string& root) {
    const std::string stamp = root + ".complete";
    if (GetFileAttributesA(stamp.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    qvbench::print("making the tree in %s ...\n", root.c_str());
    CreateDirectoryA(root.c_str(), nullptr);
    for (int d = 0; d < kRenameFolders; ++d) {
        const std::string folder = root + "\\d" + std::to_string(d);
        CreateDirectoryA(folder.c_str(), nullptr);
        for (int f = 0; f < kRenameFilesPerFolder; ++f) {
            const std::string file = folder + "\\f" + std::to_string(f) + ".dat";
            HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    }
    HANDLE h = CreateFileA(stamp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// How many moves have happened: target there, source gone.
int movedCount(const Moves& moves) {
    int n = 0;
    for (const auto& [source, target] : moves) n += exists(target) && !exists(source);
    return n;
}

// Puts every moved file back (not timed).
void moveBack(const Moves& moves) {
    for (const auto& [source, target] : moves) MoveFileA(target.c_str(), source.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        qvbench::printError("usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    makeRenameTree(root);
    const std::string data = root + ".data";
    CreateDirectoryA(data.c_str(), nullptr);
    SetEnvironmentVariableA("QUORVANE_DATA_DIR", data.c_str());
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    qv::MainWindow main;
    main.create(GetModuleHandleA(nullptr), false);
    ShowWindow(main.hwnd(), SW_SHOW);
    qv::pumpMessages();
    qv::MainWindow::setStatusDurationMs(0);
    main.setTargetPath(root);
    SendMessageA(main.control(qv::kId遍历全目录按钮), BM_CLICK, 0, 0);
    SendMessageA(main.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu批量重命名, 0), 0);
    W* bench = W::current();
    if (!bench) {
        qvbench::printError("the workbench did not open on %s\n", root.c_str());
        return 1;
    }
    qv::pumpMessages();
    SendMessageA(bench->control(W::kIdN文件名按钮), BM_CLICK, 0, 0);
    UpdateWindow(bench->hwnd());

    Moves moves;
    for (int row = 0; row < bench->table().rowCount(); ++row) {
        qv::RenameMove move = qv::renameMoveOf(bench->table(), row);
        if (move.passes) moves.emplace_back(move.source, move.target);
    }
    if (movedCount(moves) != 0) moveBack(moves);  // an earlier run that did not finish

    std::vector<std::pair<std::wstring, std::wstring>> wideMoves;
    for (const auto& [source, target] : moves)
        wideMoves.emplace_back(qv::wideOf(source), qv::wideOf(target));

    constexpr int kRounds = 5;
    std::vector<double> bare, run, undo;
    int bareMoved = 0, runMoved = 0, undoneBack = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Which goes first alternates from round to round.
            const bool bareTurn = (turn == 0) == (round % 2 == 0);
            if (bareTurn) {
                double t0 = now();
                for (const auto& [source, target] : wideMoves)
                    MoveFileW(source.c_str(), target.c_str());
                const double seconds = now() - t0;
                bareMoved = movedCount(moves);
                qvbench::print("round %d: %-28s %8.3f s, %d files moved\n", round + 1,
                               "bare MoveFileW loop", seconds, bareMoved);
                bare.push_back(seconds);
                moveBack(moves);
                continue;
            }
            double t0 = now();
            SendMessageA(bench->control(W::kId重命名按钮), BM_CLICK, 0, 0);
            const double runSeconds = now() - t0;
            runMoved = movedCount(moves);
            t0 = now();
            SendMessageA(bench->hwnd(), WM_COMMAND, MAKEWPARAM(W::kMenu撤销上次操作, 0), 0);
            const double undoSeconds = now() - t0;
            undoneBack = static_cast<int>(moves.size()) - movedCount(moves);
            qvbench::print("round %d: %-28s %8.3f s, %d files moved\n", round + 1,
                           "rename run (Rename click)", runSeconds, runMoved);
            qvbench::print("round %d: %-28s %8.3f s, %d files back\n", round + 1,
                           "undo (撤销上次操作)", undoSeconds, undoneBack);
            run.push_back(runSeconds);
            undo.push_back(undoSeconds);
            moveBack(moves);  // only if the undo left any
            // The workbench lists the folders again in the background after
            // the undo: let that end before the next timing.
            Sleep(1000);
        }
    }
    // The same round's bare loop as the measure of each run and undo: the
    // machine's speed drifts over a run of the bench more than it does
    // within one round.
    std::vector<double> runPerRound, undoPerRound;
    for (int round = 0; round < kRounds; ++round) {
        runPerRound.push_back(run[round] / bare[round]);
        undoPerRound.push_back(undo[round] / bare[round]);
    }
    std::sort(runPerRound.begin(), runPerRound.end());
    std::sort(undoPerRound.begin(), undoPerRound.end());
    std::sort(bare.begin(), bare.end());
    std::sort(run.begin(), run.end());
    std::sort(undo.begin(), undo.end());
    const double bareMedian = bare[kRounds / 2], runMedian = run[kRounds / 2],
                 undoMedian = undo[kRounds / 2];
    qvbench::print("rows %d, moves %zu (%d rounds)\n", bench->table().rowCount(), moves.size(),
                   kRounds);
    qvbench::print("bare MoveFileW loop   best %7.3f s  median %7.3f s  (%d moved)\n", bare[0],
                   bareMedian, bareMoved);
    qvbench::print("rename run            best %7.3f s  median %7.3f s  (%d moved)\n", run[0],
                   runMedian, runMoved);
    qvbench::print("undo                  best %7.3f s  median %7.3f s  (%d back)\n", undo[0],
                   undoMedian, undoneBack);
    qvbench::print("rename run / bare loop: best %.2fx, median %.2fx\n",
                   run[0] / bare[0], runMedian / bareMedian);
    qvbench::print("undo / bare loop:       best %.2fx, median %.2fx\n", undo[0] / bare[0],
                   undoMedian / bareMedian);
    qvbench::print("against the same round's bare loop: rename run median %.2fx, undo median %.2fx\n",
                   runPerRound[kRounds / 2], undoPerRound[kRounds / 2]);
    SendMessageA(bench->hwnd(), WM_CLOSE, 0, 0);
    qv::pumpMessages();
    DestroyWindow(main.hwnd());
    return 0;
}
