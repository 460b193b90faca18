// The rename workbench on 100,000 rows: from the menu command to the workbench
// shown, scrolling to the last row, the four sorts, a numbering command, a
// removal rule, the rules of the context menu (regular-expression replace and
// the template through their dialogs, answered as a user answers them, and
// the letter cases), a reload of the whole tree and closing, each until the
// table is painted again, the marking of the rows included; the marking
// alone is printed too (in the reload as after the rules). The reload is set
// beside a bare walk of the same tree, and so is its walk alone (walkFiles, as
// the reload calls it).
// With a folder of photos, the template's photo dates of every photo are set
// beside reading the first 64 KiB of each.
// Usage: workbench_bench_win.exe <folder> [<photo folder>]  (a tree of
// 100,000 files and a folder of 10,000 JPEGs, made by bench/workbench.sh)
#include <windows.h>
#include <commctrl.h>

#include <map>

#include "bench_tree_win.h"
#include "app/main_window_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"
#include "winfile/paths_win.h"
#include "features/workbench/exif_date.h"
#include "features/workbench/rule_dialogs_win.h"
#include "features/workbench/workbench_window_win.h"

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

// Answers the next dialog with this caption on a thread of its own, as a user
// does: the texts typed into their boxes, then OK.
struct DialogTyping {
    std::wstring caption;
    std::vector<std::pair<int, std::wstring>> texts;
};

DWORD WINAPI answerDialog(void* param) {
    auto* typing = static_cast<DialogTyping*>(param);
    HWND dialog = nullptr;
    for (const double start = now(); !dialog && now() - start < 10;) {
        dialog = FindWindowW(L"#32770", typing->caption.c_str());
        if (!dialog) Sleep(0);
    }
    if (!dialog) return 1;
    for (const auto& [id, text] : typing->texts)
        SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    return 0;
}

// Sends a menu command whose dialog the thread answers.
void commandWithDialog(HWND window, int id, DialogTyping typing) {
    HANDLE thread = CreateThread(nullptr, 0, answerDialog, &typing, 0, nullptr);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

// The first 64 KiB of every file of a folder, read as the template reads them.
size_t readPhotoHeads(const std::string& folder) {
    std::vector<unsigned char> buffer(qv::kExifHeadBytes);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((qv::wideOf(folder) + L"\\*").c_str(), &found);
    size_t files = 0;
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        std::string name;
        if (!qv::textOf(found.cFileName, name)) continue;
        HANDLE h = CreateFileW(qv::longPathOf(folder + "\\" + name).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        DWORD got = 0;
        ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr);
        CloseHandle(h);
        ++files;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return files;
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
    const char* const kReloadWalk = "  its walk alone (walkFiles)";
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
        record("  conflict marking alone, after the removal", bench->lastMarkingSeconds());
        timed("text sort of numbered names", table, [&] { command(W::kMenu按文本排列); });
        timed("正则替换… (^(\\d+) (.)(.*)$ -> $3_$2$1)", table, [&] {
            commandWithDialog(bench->hwnd(), W::kMenu正则替换,
                              {L"正则替换",
                               {{qv::kRegexPatternId, L"^(\\d+) (.)(.*)$"},
                                {qv::kRegexReplacementId, L"$3_$2$1"}}});
        });
        record("  conflict marking alone, after the regex", bench->lastMarkingSeconds());
        timed("全部大写", table, [&] { command(W::kMenu全部大写); });
        timed("每词首字母大写", table, [&] { command(W::kMenu每词首字母大写); });
        timed("按模板命名… ({文件名}_{序号:1,6})", table, [&] {
            commandWithDialog(bench->hwnd(), W::kMenu按模板命名,
                              {L"按模板命名", {{qv::kTemplateEditId, L"{文件名}_{序号:1,6}"}}});
        });
        record("  conflict marking alone, after the template", bench->lastMarkingSeconds());
        {
            // Where the marking's time goes: the rows read, the names judged
            // and the moves planned (with the folders listed before).
            const qv::FileTable& cells = bench->table();
            double t = now();
            std::vector<qv::RenameRow> renameRows;
            renameRows.reserve(static_cast<size_t>(cells.rowCount()));
            for (int row = 0; row < cells.rowCount(); ++row)
                renameRows.push_back(qv::renameRowOf(cells, row));
            record("    reading the rows (as the run does)", now() - t);
            const qv::FolderListingProbe listed(nullptr);
            qv::checkRenameRows(renameRows, listed, "1", qv::RenameCheckDepth::kMarks);
            t = now();
            const qv::RenameCheck check =
                qv::checkRenameRows(renameRows, listed, "1", qv::RenameCheckDepth::kMarksAndPlan);
            record("    judging and the run's whole plan", now() - t);
            t = now();
            qv::planMoves(check.requests, listed, qv::TemporaryNames::kCyclesOnly, "1");
            record("      of which the plan", now() - t);
        }
        timed(kReload, table, [&] { command(W::kMenu刷新列表全); });
        record("  conflict marking alone, in the reload", bench->lastMarkingSeconds());
        {
            // The reload's walk alone, the same walk the command makes.
            qv::TextList paths;
            const double t = now();
            qv::walkFiles(root, "*.*", paths, true, false, true);
            record(kReloadWalk, now() - t);
        }
        t0 = now();
        SendMessageA(bench->hwnd(), WM_CLOSE, 0, 0);
        qv::pumpMessages();
        record("close", now() - t0);
    }
    // Photo dates: the template on a folder of photos, beside reading the
    // first 64 KiB of each.
    size_t photos = 0;
    if (argc >= 3) {
        const std::string photoFolder = argv[2];
        const char* const kHeads = "read the first 64 KiB of each photo (bare)";
        const char* const kTaken = "按模板命名… ({拍摄日期:yyyyMMdd_HHmmss}) on the photos";
        main.setTargetPath(photoFolder);
        SendMessageA(main.control(qv::kId遍历目录按钮), BM_CLICK, 0, 0);
        for (int round = 0; round < 3; ++round) {
            double t0 = now();
            photos = readPhotoHeads(photoFolder);
            record(kHeads, now() - t0);
            SendMessageA(main.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu批量重命名, 0), 0);
            W* bench = W::current();
            if (!bench) break;
            UpdateWindow(bench->hwnd());
            qv::pumpMessages();
            HWND table = bench->control(W::kId超级列表框1);
            timed(kTaken, table, [&] {
                commandWithDialog(
                    bench->hwnd(), W::kMenu按模板命名,
                    {L"按模板命名", {{qv::kTemplateEditId, L"{拍摄日期:yyyyMMdd_HHmmss}"}}});
            });
            SendMessageA(bench->hwnd(), WM_CLOSE, 0, 0);
            qv::pumpMessages();
        }
    }
    qvbench::print("rows: main list %d, workbench table %d, bare walk %zu (best of 3 rounds)\n",
                   listed, rows, walkedFiles);
    if (photos > 0) qvbench::print("photos: %zu JPEGs\n", photos);
    const double bare = g_best[kBare];
    for (const std::string& what : g_order) {
        if (what.find("on the photos") != std::string::npos) {
            const double heads = g_best["read the first 64 KiB of each photo (bare)"];
            qvbench::print("%-44s %8.3f s  (%.2fx reading their heads)\n", what.c_str(),
                           g_best[what], g_best[what] / heads);
        } else if (what == kOpen || what == kReload || what == kReloadWalk) {
            qvbench::print("%-44s %8.3f s  (%.2fx the bare walk)\n", what.c_str(), g_best[what],
                           g_best[what] / bare);
        } else {
            qvbench::print("%-44s %8.3f s\n", what.c_str(), g_best[what]);
        }
    }
    DestroyWindow(main.hwnd());
    return 0;
}
