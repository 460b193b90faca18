// A guard in every Windows test program against a test that waits forever.
//
// A test that opens a modal box or a popup menu sits in that window's loop
// until a helper thread answers it. When the helper has given up before the
// window came (a machine so loaded that the window took longer than the
// helper's wait), or a key it sent was lost, nothing ever ends the loop, and
// the program would hold its CTest slot until CTest's limit, saying nothing of
// where it stood. Instead, once one test has run for kLimitMs, the guard fails
// the test with every window this process shows (class, caption, texts of its
// controls, a menu's items), and closes those windows as a user would (Escape
// to a menu, Cancel to a box), so the test goes on to its end. Should the test
// still not end within kExitAfterMs, the guard says so on the error output and
// the program ends with exit code 3.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/dialog_answer_win.h"

namespace qvtest {

namespace {

// No test of these programs takes a minute on a loaded 2-core machine; the
// limit leaves room for one several times slower.
constexpr DWORD kLimitMs = 240000;
constexpr DWORD kDismissEveryMs = 10000;
constexpr DWORD kExitAfterMs = 60000;

// A window's text as UTF-8 (the error output is read in a UTF-8 terminal),
// with a bounded wait for its thread.
std::string textOf(HWND hwnd) {
    wchar_t buffer[512] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        return "?";
    char out[2048] = {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, buffer, -1, out, sizeof(out), nullptr, nullptr);
    return n > 0 ? std::string(out) : std::string();
}

struct Shown {
    HWND hwnd;
    std::string className;
};

BOOL CALLBACK collectShown(HWND hwnd, LPARAM param) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<Shown>*>(param)->push_back({hwnd, windowClassOf(hwnd)});
    return TRUE;
}

BOOL CALLBACK describeChild(HWND child, LPARAM param) {
    const std::string text = textOf(child);
    if (!text.empty() && IsWindowVisible(child)) {
        auto* out = reinterpret_cast<std::string*>(param);
        *out += "    " + windowClassOf(child) + " " + std::to_string(GetDlgCtrlID(child)) + ": " +
                text + "\n";
    }
    return TRUE;
}

std::vector<Shown> shownWindows() {
    std::vector<Shown> shown;
    EnumWindows(collectShown, reinterpret_cast<LPARAM>(&shown));
    return shown;
}

std::string describe(const std::vector<Shown>& shown) {
    std::string out;
    for (const Shown& w : shown) {
        out += "  " + w.className + " \"" + textOf(w.hwnd) + "\"" +
               (IsWindowEnabled(w.hwnd) ? "" : " (disabled)") + "\n";
        if (w.className == "#32768") {
            // A menu's items are no child windows: its items, the lit one marked.
            DWORD_PTR handle = 0;
            SendMessageTimeoutA(w.hwnd, MN_GETHMENU, 0, 0, SMTO_ABORTIFHUNG, 2000, &handle);
            const HMENU menu = reinterpret_cast<HMENU>(handle);
            for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
                wchar_t item[256] = {};
                GetMenuStringW(menu, static_cast<UINT>(i), item, 256, MF_BYPOSITION);
                char text[1024] = {};
                WideCharToMultiByte(CP_UTF8, 0, item, -1, text, sizeof(text), nullptr, nullptr);
                const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
                out += std::string("    ") + ((state & MF_HILITE) ? "> " : "  ") + text + "\n";
            }
            continue;
        }
        EnumChildWindows(w.hwnd, describeChild, reinterpret_cast<LPARAM>(&out));
    }
    return out.empty() ? "  (none)\n" : out;
}

// Ends what a user would end with Escape: an open popup menu and every box.
void dismiss(const std::vector<Shown>& shown) {
    EndMenu();
    for (const Shown& w : shown) {
        if (w.className == "#32768") {
            PostMessageA(w.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        } else if (w.className == "#32770") {
            PostMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
}

// The guard's state and its thread. It is never destroyed: the thread runs
// until the process ends, after gtest has deleted its listeners.
class HangGuard {
public:
    HangGuard() {
        InitializeCriticalSection(&lock_);
        if (HANDLE thread = CreateThread(nullptr, 0, &HangGuard::watch, this, 0, nullptr))
            CloseHandle(thread);
    }

    void testStarted(const testing::TestInfo& info) {
        EnterCriticalSection(&lock_);
        name_ = std::string(info.test_suite_name()) + "." + info.name();
        started_ = GetTickCount();
        running_ = true;
        reported_ = false;
        LeaveCriticalSection(&lock_);
    }
    void testEnded() {
        EnterCriticalSection(&lock_);
        running_ = false;
        LeaveCriticalSection(&lock_);
    }

private:
    static DWORD WINAPI watch(void* self) {
        static_cast<HangGuard*>(self)->watchLoop();
        return 0;
    }

    void watchLoop() {
        for (;;) {
            Sleep(1000);
            EnterCriticalSection(&lock_);
            const bool running = running_;
            const DWORD ran = GetTickCount() - started_;
            const std::string name = name_;
            const bool reported = reported_;
            LeaveCriticalSection(&lock_);
            if (!running || ran < kLimitMs) continue;
            const std::vector<Shown> shown = shownWindows();
            if (!reported) {
                const std::string windows = describe(shown);
                EnterCriticalSection(&lock_);
                if (running_ && name_ == name) {
                    reported_ = true;
                    ADD_FAILURE() << "hang guard: the test has run for " << ran / 1000
                                  << " s; this program's windows:\n"
                                  << windows << "They are closed, and the test goes on.";
                }
                LeaveCriticalSection(&lock_);
                lastDismiss_ = GetTickCount();
                dismiss(shown);
            } else if (ran >= kLimitMs + kExitAfterMs) {
                const std::string text = "hang guard: " + name +
                                         " did not end after its windows were closed; "
                                         "this program's windows:\n" +
                                         describe(shown) + "The program ends here.\n";
                std::fputs(text.c_str(), stderr);
                std::fflush(stderr);
                std::fflush(stdout);
                TerminateProcess(GetCurrentProcess(), 3);
            } else if (GetTickCount() - lastDismiss_ >= kDismissEveryMs) {
                lastDismiss_ = GetTickCount();
                dismiss(shown);
            }
        }
    }

    CRITICAL_SECTION lock_;
    std::string name_;
    DWORD started_ = 0;
    DWORD lastDismiss_ = 0;
    bool running_ = false;
    bool reported_ = false;
};

// What gtest tells its listeners of each test, passed on to the guard.
class HangGuardListener : public testing::EmptyTestEventListener {
public:
    explicit HangGuardListener(HangGuard* guard) : guard_(guard) {}
    void OnTestStart(const testing::TestInfo& info) override { guard_->testStarted(info); }
    void OnTestEnd(const testing::TestInfo&) override { guard_->testEnded(); }

private:
    HangGuard* guard_;
};

// gtest's main runs the tests; the guard joins as a listener before it does
// (gtest owns the listener from then on).
const bool g_guarded = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new HangGuardListener(new HangGuard));
    return true;
}();

}  // namespace

}  // namespace qvtest
