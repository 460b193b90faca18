// The main window: the path list, the target path and the commands on them.
#pragma once

#include <windows.h>

namespace qv {

class MainWindow {
public:
    static constexpr const char* kClassName = "QuorvaneMain";

    // Registers the class and creates the window (not yet shown).
    bool create(HINSTANCE instance);
    HWND hwnd() const { return hwnd_; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void onCreated();
    void onClose();

    HWND hwnd_ = nullptr;
};

}  // namespace qv
