/*
 * Wraps Win32 Unicode calls so the rest of the program works with its own byte strings. Text going
 * in is widened with wideOf or textToUtf16, and text coming out of a window or list box is turned
 * back with textOf or shownTextOf. The list box helpers read items by index, and listBoxReplace
 * rebuilds every item with redrawing held off and storage reserved up front. The window helpers
 * register classes with the program icon and pass an object pointer as the creation parameter.
 * copyCellText fills a list view's text buffer without splitting a character.
 */
#include "winui/ui_win.h"

#include <algorithm>
#include <cstring>

#include "base/text_codec.h"
#include "winfile/paths_win.h"
#include "winui/resource_ids.h"

namespace qv {

std::string windowText(HWND hwnd) {
    const int n = GetWindowTextLengthW(hwnd);
    // A zero length covers both an empty text and a failed call, so both give an empty string.
    if (n <= 0) return std::string();
    // The buffer holds n characters plus the terminator. Resizing to the count GetWindowTextW
    // reports drops the terminator, and any slack if the text got shorter between the two calls.
    std::wstring wide(static_cast<size_t>(n) + 1, L'\0');
    const int got = GetWindowTextW(hwnd, &wide[0], n + 1);
    wide.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return shownTextOf(wide);
}

void setWindowText(HWND hwnd, const std::string& text) {
    SetWindowTextW(hwnd, wideOf(text).c_str());
}

int listBoxCount(HWND listBox) {
    LRESULT n = SendMessageW(listBox, LB_GETCOUNT, 0, 0);
    // LB_ERR reads as no items, so a caller's loop over the items simply does nothing.
    return n == LB_ERR ? 0 : static_cast<int>(n);
}

std::string listBoxItem(HWND listBox, int index) {
    LRESULT n = SendMessageW(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n == LB_ERR || n <= 0) return std::string();
    std::wstring wide(static_cast<size_t>(n) + 1, L'\0');
    LRESULT got = SendMessageW(listBox, LB_GETTEXT, static_cast<WPARAM>(index),
                               reinterpret_cast<LPARAM>(&wide[0]));
    wide.resize(got == LB_ERR ? 0 : static_cast<size_t>(got));
    std::string text;
    // When textOf cannot convert the item back, shownTextOf gives a shown form instead of dropping
    // the item.
    if (!textOf(wide, text)) text = shownTextOf(wide);
    return text;
}

TextList listBoxItems(HWND listBox) {
    TextList items;
    int n = listBoxCount(listBox);
    items.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) items.push_back(listBoxItem(listBox, i));
    return items;
}

void listBoxReplace(HWND listBox, const TextList& items) {
    listBoxReplace(listBox, nullptr, items);
}

void listBoxReplace(HWND listBox, WNDPROC listBoxProc, const TextList& items) {
    const auto call = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
        return listBoxProc ? CallWindowProcW(listBoxProc, listBox, msg, wParam, lParam)
                           : SendMessageW(listBox, msg, wParam, lParam);
    };
    // Redraw is turned off through the window itself even when listBoxProc is given, so any
    // subclass still sees the two WM_SETREDRAW messages.
    SendMessageW(listBox, WM_SETREDRAW, FALSE, 0);
    call(LB_RESETCONTENT, 0, 0);
    size_t bytes = 0;
    for (const std::string& s : items) bytes += (s.size() + 1) * sizeof(wchar_t);
    // The count and the total UTF-16 bytes, terminators included, are estimated from each text's
    // byte length, so the list box can allocate once; for example, "ab" and "c" give (3+2)*2 = 10
    // bytes.
    call(LB_INITSTORAGE, items.size(), static_cast<LPARAM>(bytes));
    std::wstring wide;  // one buffer for every item: no allocation per item
    for (const std::string& s : items) {
        textToUtf16(s, wide, true);
        call(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    SendMessageW(listBox, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on does not repaint by itself, so the whole list is invalidated,
    // background included.
    InvalidateRect(listBox, nullptr, TRUE);
}

void appendMenuItem(HMENU menu, UINT flags, UINT_PTR id, const std::string& text) {
    AppendMenuW(menu, flags, id, wideOf(text).c_str());
}

void registerWindowClass(HINSTANCE instance, const char* className, WNDPROC proc) {
    const std::wstring name = wideOf(className);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The program's icon, in the sizes the caption (small) and the task
    // switcher (large) ask for; a module without it (a test program) gets the
    // standard one.
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QV_IDI_PROGRAM), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_SHARED));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QV_IDI_PROGRAM),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    // Only the large icon falls back; a null small icon leaves the system to derive the small one
    // from hIcon.
    if (!wc.hIcon) wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    // System colour brushes are given as the colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name.c_str();
    RegisterClassExW(&wc);
}

HWND createTopWindow(HINSTANCE instance, const char* className, const std::string& caption,
                     DWORD style, int x, int y, int width, int height, void* object) {
    return CreateWindowExW(0, wideOf(className).c_str(), wideOf(caption).c_str(), style, x, y,
                           width, height, nullptr, nullptr, instance, object);
}

HWND createControl(HWND parent, const char* className, const char* text, DWORD style, int x, int y,
                   int width, int height, int id, DWORD exStyle) {
    // The control's instance is taken from the parent window, so the control is created for the
    // same module as its parent.
    return CreateWindowExW(
        exStyle, wideOf(className).c_str(), wideOf(text).c_str(), WS_CHILD | WS_VISIBLE | style, x,
        y, width, height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

// Copies a cell into a list view's text buffer, cutting at a whole character.
void copyCellText(const std::string& text, char* out, int size) {
    if (!out || size <= 0) return;
    size_t n = text.size();
    // When the text does not fit, whole characters are kept while their end stays within size-1
    // bytes, leaving room for the terminator; for example, size 4 with two 2-byte characters keeps
    // 2 bytes, because the second would end at byte 4.
    if (n >= static_cast<size_t>(size)) {
        size_t i = 0;
        while (i < text.size()) {
            size_t next = i + charLengthAt(text, i);
            if (next > static_cast<size_t>(size) - 1) break;
            i = next;
        }
        n = i;
    }
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

void copyCellText(const std::string& text, wchar_t* out, int size) {
    if (!out || size <= 0) return;
    std::wstring wide = wideOf(text);
    // One unit is kept free for the terminator.
    size_t n = std::min(wide.size(), static_cast<size_t>(size) - 1);
    // A character beyond the BMP is not cut in half.
    if (n < wide.size() && n > 0 && wide[n - 1] >= 0xD800 && wide[n - 1] <= 0xDBFF) --n;
    std::memcpy(out, wide.data(), n * sizeof(wchar_t));
    out[n] = L'\0';
}

}  // namespace qv
