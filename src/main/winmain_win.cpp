// Start-up: the main window and the message loop.
#include <windows.h>
#include <commctrl.h>

#include "main/main_window_win.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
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
