// Start-up: one copy of the program at a time, the recovery of an operation
// that was cut off, the shared state, the exit routine, the main window and
// the message loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fileops/operation_log.h"
#include "features/dupes/duplicate_actions_win.h"
#include "features/dupes/filter_window_win.h"
#include "app/app_state_win.h"
#include "app/main_window_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "winui/skin_win.h"
#include "winfile/worker_pool_win.h"
#include "fileops/operation_runner_win.h"
#include "features/workbench/workbench_window_win.h"

namespace {

// Another copy of the program is running: its window that the user sees comes
// to the front, and this copy ends. Two copies would share one operation
// journal, and one could empty it while the other's files still depend on it.
bool handOverToRunningCopy() {
    CreateMutexW(nullptr, TRUE, L"Local\\Quorvane.OneCopy");
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
    for (const char* className : {qv::WorkbenchWindow::kClassName, qv::FilterWindow::kClassName,
                                  qv::MainWindow::kClassName}) {
        HWND window = FindWindowW(qv::wideOf(className).c_str(), nullptr);
        if (!window || !IsWindowVisible(window)) continue;
        if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
        SetForegroundWindow(window);
        break;
    }
    return true;
}

// What the recovery at start-up did, shown in one message box.
class StartupRecovery : public qv::OperationHost {
  public:
    bool closed() const override { return false; }
    void pumpIfDue() override {}
    void logLine(const std::string& text) override {
        if (text != qv::kLogRuleLine) lines_.push_back(text);
    }
    void filesMoved(const std::vector<std::pair<std::string, std::string>>&) override {}
    void undoAvailabilityChanged(bool) override {}
    void report() const {
        if (lines_.empty()) return;
        std::string text;
        for (const std::string& line : lines_) text += (text.empty() ? "" : "\r\n") + line;
        qv::timedMessageBox(text, MB_OK, qv::kProgramTitle);
    }

  private:
    std::vector<std::string> lines_;
};

// Runs when the program ends: releases the memory module object, then the
// worker pool object; neither is stopped or unloaded, the process ends.
void exitRoutine() {
    qv::skinModule().release();
    qv::programWorkerPool().release();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    if (handOverToRunningCopy()) return 0;
    qv::appState();  // the initial list and the handed path list, both empty
    qv::skinModule();  // the memory module object, empty
    qv::programWorkerPool();  // the worker pool object, idle
    std::atexit(exitRoutine);
    // The skin library from the program's data; without it the standard look.
    qv::loadSkinLibrary(qv::skinModule());

    CoInitialize(nullptr);  // the shell's folder browser wants COM
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);

    // An operation cut off when the program last stopped is finished or
    // rolled back before anything else can start one; the features that end
    // their own operations say how first.
    qv::registerDuplicateRecovery();
    {
        StartupRecovery host;
        qv::OperationRunner runner(host);
        runner.recoverIfCutOff();
        host.report();
    }

    static qv::MainWindow mainWindow;
    if (!mainWindow.create(instance)) return 1;
    ShowWindow(mainWindow.hwnd(), showCommand);
    UpdateWindow(mainWindow.hwnd());

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
