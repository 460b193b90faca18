// A main window for window tests: created and shown for each test, destroyed
// after it, with helpers that raise real events and read what a user sees.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "app/app_state_win.h"
#include "app/main_window_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"

namespace qvtest {

using qv::MainWindow;
using qv::TextList;

// Records every text that part 1 of the status bar shows, as it is set: the
// bar's window procedure is replaced while the recorder lives, and each text
// set is read back from the bar. (A timer that read the bar missed a message
// shown for 60 ms when the machine was too busy to run it in that time.)
class StatusRecorder {
public:
    explicit StatusRecorder(HWND statusBar) {
        current_ = this;
        bar_ = statusBar;
        // What the bar shows already (the fixed information text) is no message.
        initial_ = partText();
        previous_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            bar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StatusRecorder::barProc)));
    }
    ~StatusRecorder() {
        SetWindowLongPtrW(bar_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        current_ = nullptr;
    }
    StatusRecorder(const StatusRecorder&) = delete;
    StatusRecorder& operator=(const StatusRecorder&) = delete;
    const TextList& seen() const { return seen_; }
    std::string last() const { return seen_.empty() ? std::string() : seen_.back(); }

private:
    std::string partText() const {
        char text[512] = {};
        SendMessageA(bar_, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
        return text;
    }
    static LRESULT CALLBACK barProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        StatusRecorder* self = current_;
        const LRESULT result = CallWindowProcW(self->previous_, hwnd, msg, wp, lp);
        if ((msg == SB_SETTEXTW || msg == SB_SETTEXTA) && LOBYTE(LOWORD(wp)) == 1) {
            const std::string text = self->partText();
            if (!text.empty() && text != self->initial_ &&
                (self->seen_.empty() || self->seen_.back() != text))
                self->seen_.push_back(text);
        }
        return result;
    }
    static inline StatusRecorder* current_ = nullptr;
    HWND bar_;
    WNDPROC previous_ = nullptr;
    std::string initial_;
    TextList seen_;
};

// A real HDROP as the shell hands it over, ANSI paths.
inline HDROP makeDrop(const TextList& paths) {
    size_t bytes = sizeof(DROPFILES) + 1;
    for (const std::string& p : paths) bytes += p.size() + 1;
    HGLOBAL mem = GlobalAlloc(GHND, bytes);
    auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
    df->pFiles = sizeof(DROPFILES);
    df->fWide = FALSE;
    char* out = reinterpret_cast<char*>(df) + sizeof(DROPFILES);
    for (const std::string& p : paths) {
        memcpy(out, p.c_str(), p.size() + 1);
        out += p.size() + 1;
    }
    *out = '\0';
    GlobalUnlock(mem);
    return static_cast<HDROP>(mem);
}

inline TextList sorted(TextList list) {
    std::sort(list.begin(), list.end());
    return list;
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        qv::appState() = qv::AppState();
        MainWindow::setStatusDurationMs(60);
        ASSERT_TRUE(window_.create(GetModuleHandleA(nullptr), false));
        ShowWindow(window_.hwnd(), SW_SHOWNOACTIVATE);
        qv::pumpMessages();
    }
    void TearDown() override {
        DestroyWindow(window_.hwnd());
        qv::pumpMessages();
        MainWindow::setStatusDurationMs(2000);
    }

    HWND control(int id) { return window_.control(id); }
    void click(int id) { SendMessageA(control(id), BM_CLICK, 0, 0); }
    // Clicks a button and returns the status message that the command showed.
    std::string clickAndReadStatus(int id) {
        StatusRecorder recorder(control(qv::kId状态条1));
        click(id);
        return recorder.last();
    }
    std::string caption() { return qv::windowText(window_.hwnd()); }
    // The path list as the list box shows it.
    TextList items() { return qv::listBoxItems(control(qv::kId文件列表框)); }
    void select(int index) {
        SendMessageA(control(qv::kId文件列表框), LB_SETCURSEL, index, 0);
        SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kId文件列表框, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(control(qv::kId文件列表框)));
    }

    MainWindow window_;
};


}  // namespace qvtest
