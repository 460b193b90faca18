// Waits on its own thread for the popup menu of this process, notes its items
// and whether each is grayed, then presses keys in it (down `downs` times and
// Enter, or Escape when downs is 0).
//
// Made on the thread that will run the menu, it keeps that menu to the keys
// until finish(), as if the user touched nothing else meanwhile:
// - The thread's windows do not take the order to cancel modes
//   (WM_CANCELMODE), which ends an open menu without a command. Wine gives it
//   to the foreground window whenever its X window reports a lost keyboard
//   focus, and on a loaded machine such a report of an earlier change of
//   focus (the test's windows coming and going) can arrive while the menu is
//   open.
// - The mouse is kept out of it: the menu opens at the pointer, and a pointer
//   event (a window appearing or going under it) would light the item under
//   the pointer or none, so that Enter chose another item or none.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text936.h"
#include "winfile/walker_win.h"

namespace qvtest {

class PopupMenuPicker {
public:
    explicit PopupMenuPicker(int downs = 0) : downs_(downs) {
        mouseFilter_ = SetWindowsHookExW(WH_MSGFILTER, &PopupMenuPicker::dropMouseInMenu, nullptr,
                                         GetCurrentThreadId());
        EnumThreadWindows(GetCurrentThreadId(), &PopupMenuPicker::keepMode,
                          reinterpret_cast<LPARAM>(this));
        thread_ = CreateThread(nullptr, 0, &PopupMenuPicker::run, this, 0, nullptr);
    }
    ~PopupMenuPicker() { finish(); }
    PopupMenuPicker(const PopupMenuPicker&) = delete;
    PopupMenuPicker& operator=(const PopupMenuPicker&) = delete;

    // Pumps this thread's messages until the helper is done; true when it found the menu.
    bool finish() {
        if (thread_) {
            const DWORD start = GetTickCount();
            do {
                qv::pumpMessages();
            } while (MsgWaitForMultipleObjects(1, &thread_, FALSE, 50, QS_ALLINPUT) !=
                         WAIT_OBJECT_0 &&
                     GetTickCount() - start < 2 * kWaitMs + 5000);
            WaitForSingleObject(thread_, 10000);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        if (mouseFilter_) {
            UnhookWindowsHookEx(mouseFilter_);
            mouseFilter_ = nullptr;
        }
        for (HWND w : kept_)
            if (IsWindow(w)) RemoveWindowSubclass(w, &PopupMenuPicker::dropCancelMode, 0);
        kept_.clear();
        return found_;
    }
    const qv::TextList& items() const { return items_; }
    // The items of an item's submenu (none when it has none).
    qv::TextList subItems(const std::string& item) const {
        for (const auto& [text, items] : subItems_)
            if (text == item) return items;
        return {};
    }
    // Each item's text with true when it was grayed.
    const std::vector<std::pair<std::string, bool>>& itemStates() const { return states_; }

private:
    // The menu's loop passes each message here first; true drops it.
    static LRESULT CALLBACK dropMouseInMenu(int code, WPARAM wParam, LPARAM lParam) {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (code == MSGF_MENU && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
            return TRUE;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static BOOL CALLBACK keepMode(HWND hwnd, LPARAM self) {
        if (SetWindowSubclass(hwnd, &PopupMenuPicker::dropCancelMode, 0, 0))
            reinterpret_cast<PopupMenuPicker*>(self)->kept_.push_back(hwnd);
        return TRUE;
    }
    static LRESULT CALLBACK dropCancelMode(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR) {
        if (msg == WM_CANCELMODE) return 0;
        return DefSubclassProc(hwnd, msg, wParam, lParam);
    }

    static DWORD WINAPI run(void* self) {
        static_cast<PopupMenuPicker*>(self)->pick();
        return 0;
    }
    void pick() {
        const DWORD start = GetTickCount();
        HWND menu = nullptr;
        while (!menu && GetTickCount() - start < kWaitMs) {
            for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w;
                 w = FindWindowExA(nullptr, w, "#32768", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == GetCurrentProcessId() && IsWindowVisible(w)) menu = w;
            }
            if (!menu) Sleep(10);
        }
        if (!menu) return;
        found_ = true;
        DWORD_PTR handle = 0;
        SendMessageTimeoutA(menu, MN_GETHMENU, 0, 0, SMTO_BLOCK, 2000, &handle);
        HMENU hmenu = reinterpret_cast<HMENU>(handle);
        for (int i = 0; hmenu && i < GetMenuItemCount(hmenu); ++i) {
            char text[128] = {};
            GetMenuStringA(hmenu, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
            const UINT state = GetMenuState(hmenu, static_cast<UINT>(i), MF_BYPOSITION);
            items_.push_back(text);
            states_.emplace_back(text, (state & (MF_GRAYED | MF_DISABLED)) != 0);
            if (HMENU sub = GetSubMenu(hmenu, i)) {
                qv::TextList subTexts;
                for (int k = 0; k < GetMenuItemCount(sub); ++k) {
                    char subText[128] = {};
                    GetMenuStringA(sub, static_cast<UINT>(k), subText, sizeof(subText),
                                   MF_BYPOSITION);
                    subTexts.push_back(subText);
                }
                subItems_.emplace_back(text, std::move(subTexts));
            }
        }
        if (downs_ == 0) {
            PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 0);
            return;
        }
        const int target = hmenu ? positionOfSelectable(hmenu, downs_) : -1;
        if (target < 0) {
            for (int i = 0; i < downs_; ++i) PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
        } else {
            // Down one key at a time, each once the menu shows the last one
            // taken, until the item is lit: keys posted all at once to a menu
            // still being set up (a loaded machine) could be lost, and Enter
            // then chose another item. Nor is a key posted while the last one
            // still waits in the queue: two keys taken together would light
            // the item after the one meant once Enter was already posted (and
            // where that item opens a submenu, the menu would stay open).
            // A key is taken once another item is lit: the menu puts out the
            // light of one item before it lights the next, and a look in
            // between sees none lit, which is not yet the key taken.
            const DWORD keysStart = GetTickCount();
            int lit = litItem(hmenu);
            while (lit != target && IsWindow(menu) && GetTickCount() - keysStart < kWaitMs) {
                const int before = lit;
                PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
                while (((lit = litItem(hmenu)) == before || lit < 0) && IsWindow(menu) &&
                       GetTickCount() - keysStart < kWaitMs)
                    Sleep(5);
            }
        }
        PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    }

    // The position of the n-th item a key down reaches (separators are passed by).
    static int positionOfSelectable(HMENU hmenu, int n) {
        for (int i = 0; i < GetMenuItemCount(hmenu); ++i) {
            if (GetMenuState(hmenu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) continue;
            if (--n == 0) return i;
        }
        return -1;
    }
    // The position of the item lit now, -1 when none is.
    static int litItem(HMENU hmenu) {
        for (int i = 0; i < GetMenuItemCount(hmenu); ++i)
            if (GetMenuState(hmenu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) return i;
        return -1;
    }

    // How long the menu may take to come up, and to light the item: each wait
    // ends as soon as it is done. A loaded machine (the tests beside
    // compilations) has taken more than 5 s for it.
    static constexpr DWORD kWaitMs = 20000;

    int downs_;
    HHOOK mouseFilter_ = nullptr;
    std::vector<HWND> kept_;  // the windows that keep their modes meanwhile
    HANDLE thread_ = nullptr;
    bool found_ = false;
    qv::TextList items_;
    std::vector<std::pair<std::string, bool>> states_;
    std::vector<std::pair<std::string, qv::TextList>> subItems_;
};

}  // namespace qvtest
