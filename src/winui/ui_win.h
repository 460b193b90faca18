// One-line helpers over Win32 controls, shared by the program's windows.
#pragma once

#include <windows.h>

#include <string>

#include "base/text936.h"

namespace qv {

// Every window of the program is a Unicode window: a text reaches a control
// as the UTF-16 of the program's text (wideOf), and what a control holds comes
// back as the program's text (textOf), so a name in any script is shown and
// read back as it is.

// The window's text as the program's text (a lone surrogate, which only
// typing can put there, as "?").
std::string windowText(HWND hwnd);
void setWindowText(HWND hwnd, const std::string& text);

// List box items. An item reads back byte for byte as it was added.
int listBoxCount(HWND listBox);
std::string listBoxItem(HWND listBox, int index);
TextList listBoxItems(HWND listBox);
// Replaces every item, without redrawing item by item.
void listBoxReplace(HWND listBox, const TextList& items);
// The same through the list box's own window procedure (past any subclass).
void listBoxReplace(HWND listBox, WNDPROC listBoxProc, const TextList& items);

// A menu item with the program's text.
void appendMenuItem(HMENU menu, UINT flags, UINT_PTR id, const std::string& text);

// Copies a cell's text into a virtual list view's text buffer (the ANSI or
// the wide form, which the program's Unicode windows get), cut at a whole
// character when the buffer is too small.
void copyCellText(const std::string& text, char* out, int size);
void copyCellText(const std::string& text, wchar_t* out, int size);

inline bool isChecked(HWND button) {
    return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Registers a top-level (Unicode) window class of the program: arrow cursor,
// the standard icon, the button-face background. Class names are ASCII.
void registerWindowClass(HINSTANCE instance, const char* className, WNDPROC proc);

// Creates a top-level window of a class registered above, with the object as
// its creation parameter (see windowObject).
HWND createTopWindow(HINSTANCE instance, const char* className, const std::string& caption,
                     DWORD style, int x, int y, int width, int height, void* object);

// The object behind a window created with the object as its creation
// parameter: stored with the window at WM_NCCREATE, looked up afterwards.
template <typename T>
T* windowObject(HWND hwnd, UINT msg, LPARAM lParam) {
    if (msg != WM_NCCREATE) return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    T* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    return self;
}

// Creates a child control (a Unicode window) at a place given in client
// pixels; the class name is ASCII, the text the program's text.
HWND createControl(HWND parent, const char* className, const char* text, DWORD style, int x, int y,
                   int width, int height, int id, DWORD exStyle = 0);

}  // namespace qv
