// One-line helpers over Win32 controls, shared by the program's windows.
#pragma once

#include <windows.h>

#include <string>

#include "common/text936.h"

namespace qv {

// The window's text as code-page-936 bytes.
std::string windowText(HWND hwnd);
inline void setWindowText(HWND hwnd, const std::string& text) { SetWindowTextA(hwnd, text.c_str()); }

// List box items.
int listBoxCount(HWND listBox);
std::string listBoxItem(HWND listBox, int index);
TextList listBoxItems(HWND listBox);
// Replaces every item, without redrawing item by item.
void listBoxReplace(HWND listBox, const TextList& items);

// Copies a cell's text into a virtual list view's text buffer (the ANSI or
// the wide form), cut at a whole character when the buffer is too small.
void copyCellText(const std::string& text, char* out, int size);
void copyCellText(const std::string& text, wchar_t* out, int size);

inline bool isChecked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Registers a top-level window class of the program: arrow cursor, the
// standard icon, the button-face background.
void registerWindowClass(HINSTANCE instance, const char* className, WNDPROC proc);

// The object behind a window created with the object as its creation
// parameter: stored with the window at WM_NCCREATE, looked up afterwards.
template <typename T>
T* windowObject(HWND hwnd, UINT msg, LPARAM lParam) {
    if (msg != WM_NCCREATE) return reinterpret_cast<T*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    T* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    return self;
}

// Creates a child control at a place given in client pixels.
HWND createControl(HWND parent, const char* className, const char* text, DWORD style, int x, int y,
                   int width, int height, int id, DWORD exStyle = 0);

}  // namespace qv
