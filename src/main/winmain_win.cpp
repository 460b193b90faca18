// Start-up: the shared state, the exit routine, the main window and the
// message loop.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>

#include "main/app_state_win.h"
#include "main/main_window_win.h"

namespace {

// Runs when the program ends. The memory module and the worker pool are
// released here once they exist; neither is stopped or unloaded, the process ends.
void exitRoutine() {}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    qv::appState();  // the initial list and the handed path list, both empty
    std::atexit(exitRoutine);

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
