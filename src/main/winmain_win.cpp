// Start-up: the shared state, the exit routine, the main window and the
// message loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>

#include "main/app_state_win.h"
#include "main/main_window_win.h"
#include "support/skin_win.h"
#include "support/worker_pool_win.h"

namespace {

// Runs when the program ends: releases the memory module object, then the
// worker pool object; neither is stopped or unloaded, the process ends.
void exitRoutine() {
    qv::skinModule().release();
    qv::programWorkerPool().release();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    qv::appState();  // the initial list and the handed path list, both empty
    qv::skinModule();  // the memory module object, empty
    qv::programWorkerPool();  // the worker pool object, idle
    std::atexit(exitRoutine);
    // The skin library from the program's data; without it the standard look.
    qv::loadSkinLibrary(qv::skinModule());

    CoInitialize(nullptr);  // the shell's folder browser wants COM
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);

    static qv::MainWindow mainWindow;
    if (!mainWindow.create(instance)) return 1;
    ShowWindow(mainWindow.hwnd(), showCommand);
    UpdateWindow(mainWindow.hwnd());

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
