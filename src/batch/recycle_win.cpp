/*
 * Sends one path to the recycle bin through the shell's file operation, with every visible,
 * enabled window of the calling thread disabled while it runs and re-enabled after. Opens a folder
 * through the shell's "open" action, or through a replacement held in one global.
 */
#include "batch/recycle_win.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

namespace qv {

namespace {

FolderOpener g_folderOpener = nullptr;

// Collects only windows already visible and enabled, so the later re-enabling leaves alone any
// window that was disabled before.
BOOL CALLBACK collectEnabledWindow(HWND hwnd, LPARAM param) {
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    }
    return TRUE;
}

}  // namespace

bool recycle(const std::string& path) {
    if (path.empty()) return false;
    // The shell wants a list of paths, each ended by a zero, the list by another.
    std::string from = path;
    from.push_back('\0');
    from.push_back('\0');

    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), collectEnabledWindow,
                      reinterpret_cast<LPARAM>(&disabled));
    for (HWND hwnd : disabled) EnableWindow(hwnd, FALSE);

    SHFILEOPSTRUCTA op = {};
    op.hwnd = nullptr;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING;
    int result = SHFileOperationA(&op);

    for (HWND hwnd : disabled) {
        // A window may have been destroyed while the shell worked.
        if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
    }
    // A cancelled warning gives a zero result with the abort flag set.
    return result == 0 && !op.fAnyOperationsAborted;
}

void openFolder(const std::string& path) {
    if (g_folderOpener) {
        g_folderOpener(path);
        return;
    }
    ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void setFolderOpener(FolderOpener opener) { g_folderOpener = opener; }

}  // namespace qv
