#include "batch/batch_ops_win.h"

#include <windows.h>

#include "batch/recycle_win.h"
#include "main/app_state_win.h"
#include "main/main_window_win.h"
#include "main/msgbox_win.h"
#include "main/paths_win.h"
#include "main/ui_win.h"
#include "main/walker_win.h"

namespace qv {

namespace {

const char kUnifyQuestion[] =
    "请确认你的统一操作（本操作将会对目标目录进行一个枚举，包含目标目录下的子目录，随后将所有的文件统一到目标"
    "目录，并清除所有已空的子目录";

// Runs `step` on every item of the path list: the count is read once, each
// item by its index when the loop reaches it, window events in between.
template <typename Step>
void forEachListedItem(MainWindow& window, Step step) {
    HWND list = window.control(kId文件列表框);
    const int count = listBoxCount(list);
    for (int i = 0; i < count; ++i) {
        pumpMessagesIfDue();
        step(listBoxItem(list, i));
    }
}

// Does a find-first query on the path find an entry?
bool stillThere(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE h = FindFirstFileA(path.c_str(), &entry);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
}

}  // namespace

void batchMove(MainWindow& window) {
    forEachListedItem(window, [&](const std::string& item) {
        if (!pathExists(item)) return;
        moveFile(item, window.saveDirectory() + fileNameOf(item, true));
    });
    openFolder(window.saveDirectory());
}

void batchCopy(MainWindow& window) {
    forEachListedItem(window, [&](const std::string& item) {
        if (!pathExists(item)) return;
        // A file already in the save directory is the user's: never replaced.
        copyFile(item, window.saveDirectory() + fileNameOf(item, true), true);
    });
    openFolder(window.saveDirectory());
}

void clearEmptyDirectories(MainWindow& window) {
    int count = 0;
    forEachListedItem(window, [&](const std::string& item) {
        if (!isDirectoryEmpty(item)) return;
        recycle(item);
        ++count;
    });
    window.showStatus("空白目录已清除完毕，清除数量(" + std::to_string(count) + ")");
}

void unifySubdirectories(MainWindow& window) {
    if (!isDirectory(window.targetPath())) {
        window.showStatus("目标路径并非是目录文件");
        return;
    }
    if (timedMessageBox(kUnifyQuestion, MB_OKCANCEL, kProgramTitle) != 0) return;

    TextList files;
    walkFiles(window.targetPath(), "*.*", files, true, appState().sortByLetter, true);
    for (const std::string& file : files) {
        pumpMessagesIfDue();
        if (!stillThere(file)) continue;
        moveFile(file, window.targetPath() + "\\" + fileNameOf(file, true));
    }

    TextList dirs;
    listSubdirectories(window.targetPath(), dirs, true, true);
    int count = 0;
    for (const std::string& dir : dirs) {
        pumpMessagesIfDue();
        if (!isDirectoryEmpty(dir)) continue;
        recycle(dir);
        ++count;
    }
    window.showStatus("已对所有子目录统一完毕，已自动清除已空子目录，清除数量(" + std::to_string(count) +
                      ")");
}

}  // namespace qv
