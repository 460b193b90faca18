/*
 * Registers the main window's class and creates the window, sending every message through a static
 * procedure to the object passed as the creation parameter. Closing the window destroys it and
 * ends the message loop.
 */
#include "main/main_window_win.h"

namespace qv {

namespace {
const char kInitialCaption[] = "Quorvane   [请先将文件or文件夹拖放到框内进行读取]";
}

bool MainWindow::create(HINSTANCE instance) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &MainWindow::windowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc);
    // A fixed 631×442 frame at (50,50), with no sizing border or maximize box; `this` travels in
    // lpCreateParams so that windowProc can find the object.
    hwnd_ = CreateWindowExA(0, kClassName, kInitialCaption,
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 50, 50, 631,
                            442, nullptr, nullptr, instance, this);
    return hwnd_ != nullptr;
}

LRESULT CALLBACK MainWindow::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MainWindow* self = nullptr;
    // WM_NCCREATE carries the CREATESTRUCT, so the object is stored in GWLP_USERDATA here and read
    // back for every later message.
    if (msg == WM_NCCREATE) {
        self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    }
    // Messages that arrive before WM_NCCREATE find no object and get default handling.
    if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
    return self->handleMessage(msg, wParam, lParam);
}

LRESULT MainWindow::handleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            onCreated();
            return 0;
        case WM_CLOSE:
            onClose();
            return 0;
        default:
            return DefWindowProcA(hwnd_, msg, wParam, lParam);
    }
}

void MainWindow::onCreated() {}

void MainWindow::onClose() {
    DestroyWindow(hwnd_);
    PostQuitMessage(0);
}

}  // namespace qv
