#include "features/batch/batch_ops_win.h"

#include <windows.h>

#include "winfile/recycle_win.h"
#include "base/failure_report.h"
#include "winui/failure_report_win.h"
#include "winui/left_out_names_win.h"
#include "winui/path_list_host_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"

namespace qv {

namespace {

const char kUnifyQuestion[] =
    "请确认你的统一操作（本操作将会对目标目录进行一个枚举，包含目标目录下的子目录，随后将所有的文件统一到目标"
    "目录，并清除所有已空的子目录";

// Runs `step` on every item of the path list: the count is read once, each
// item by its index when the loop reaches it, window events in between.
template <typename Step>
void forEachListedItem(PathListHost& window, Step step) {
    HWND list = window.pathListBox();
    const int count = listBoxCount(list);
    for (int i = 0; i < count; ++i) {
        pumpMessagesIfDue();
        step(listBoxItem(list, i));
    }
}

// Does a find-first query on the path find an entry?
bool stillThere(const std::string& path) {
    WIN32_FIND_DATAW entry;
    HANDLE h = FindFirstFileExW(longPathOf(path).c_str(), FindExInfoBasic, &entry,
                                FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
}

// Moves or copies every listed item into the save directory; an item that
// fails is noted with its reason, an empty item (read beyond the end of a list
// that shrank meanwhile) is passed over. After the run the save directory is
// opened and, when items failed, one box says which.
template <typename Transfer>
void transferListed(PathListHost& window, Transfer transfer, const char* verb) {
    FailureList failures;
    forEachListedItem(window, [&](const std::string& item) {
        if (item.empty()) return;
        if (!pathExists(item)) {
            failures.add(item, kReasonSourceGone);
            return;
        }
        if (transfer(item, window.saveDirectory() + fileNameOf(item, true))) return;
        const DWORD error = GetLastError();
        failures.add(item, failureReasonOf(error, pathExists(item)));
    });
    openFolder(window.saveDirectory());
    showFailureReport(failures, std::string("批量") + verb + "完毕，但有 " +
                                    std::to_string(failures.count()) + " 项未能" + verb + "：");
}

}  // namespace

void batchMove(PathListHost& window) { transferListed(window, tryMoveFile, "移动"); }

void batchCopy(PathListHost& window) {
    // A file already in the save directory is the user's: never replaced.
    transferListed(
        window,
        [](const std::string& source, const std::string& destination) {
            return tryCopyFile(source, destination, true);
        },
        "复制");
}

// Sends an empty folder to the recycle bin: counted when it went, noted with
// the reason when the recycle bin could not take it (it then stays).
void recycleEmptyFolder(const std::string& folder, int& count, FailureList& failures) {
    std::string reason;
    if (recycle(folder, &reason)) {
        ++count;
    } else {
        failures.add(folder, reason);
    }
}

void clearEmptyDirectories(PathListHost& window) {
    int count = 0;
    FailureList failures;
    forEachListedItem(window, [&](const std::string& item) {
        if (!isDirectoryEmpty(item)) return;
        recycleEmptyFolder(item, count, failures);
    });
    window.showStatus("空白目录已清除完毕，清除数量(" + std::to_string(count) + ")");
    showFailureReport(failures, "有 " + std::to_string(failures.count()) +
                                    " 个空白目录未能放入回收站，仍在原处：");
}

void unifySubdirectories(PathListHost& window) {
    if (!isDirectory(window.targetPath())) {
        window.showStatus("目标路径并非是目录文件");
        return;
    }
    if (timedMessageBox(kUnifyQuestion, MB_OKCANCEL, kProgramTitle) != 0) return;

    // Entries whose names no text spells (a lone surrogate) stay where they
    // are (and keep their folders from being recycled); the user is told of them.
    LeftOutNames leftOut;
    TextList files;
    walkFiles(window.targetPath(), "*.*", files, true, window.sortByLetter(), true, &leftOut);
    for (const std::string& file : files) {
        pumpMessagesIfDue();
        if (!stillThere(file)) continue;
        moveFile(file, window.targetPath() + "\\" + fileNameOf(file, true));
    }

    TextList dirs;
    listSubdirectories(window.targetPath(), dirs, true, true);
    showLeftOutNames(leftOut);
    int count = 0;
    FailureList failures;
    for (const std::string& dir : dirs) {
        pumpMessagesIfDue();
        if (!isDirectoryEmpty(dir)) continue;
        recycleEmptyFolder(dir, count, failures);
    }
    window.showStatus("已对所有子目录统一完毕，已自动清除已空子目录，清除数量(" + std::to_string(count) +
                      ")");
    showFailureReport(failures, "有 " + std::to_string(failures.count()) +
                                    " 个已空的子目录未能放入回收站，仍在原处：");
}

}  // namespace qv
