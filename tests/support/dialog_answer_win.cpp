#include "support/dialog_answer_win.h"

#include <cstring>

namespace qvtest {

namespace {

constexpr DWORD kPollMs = 15;
constexpr UINT kSendTimeoutMs = 2000;
constexpr int kMessageTextId = 0xFFFF;

bool isClass(HWND hwnd, const char* name) {
    return lstrcmpiA(windowClassOf(hwnd).c_str(), name) == 0;
}

struct Search {
    const std::optional<std::string>* caption;
    HWND skip;
    HWND found;
};

BOOL CALLBACK findDialog(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != GetCurrentProcessId() || hwnd == search->skip || !IsWindowVisible(hwnd) ||
        !isClass(hwnd, "#32770")) {
        return TRUE;
    }
    if (*search->caption && windowTextOf(hwnd) != **search->caption) return TRUE;
    search->found = hwnd;
    return FALSE;
}

BOOL CALLBACK collectChild(HWND child, LPARAM param) {
    auto* seen = reinterpret_cast<SeenDialog*>(param);
    if (GetParent(child) != seen->hwnd) return TRUE;  // controls of the box itself only
    const int id = GetDlgCtrlID(child);
    if (isClass(child, "Button")) {
        seen->buttons.emplace_back(id, windowTextOf(child));
    } else if (isClass(child, "Static")) {
        std::string text = windowTextOf(child);
        if (!text.empty()) seen->staticTexts.push_back(text);
    } else if (isClass(child, "Edit") && !seen->hasEdit) {
        seen->hasEdit = true;
        seen->editId = id;
        seen->editText = windowTextOf(child);
    }
    return TRUE;
}

HWND focusOf(HWND dialog) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    if (GetGUIThreadInfo(thread, &info) && info.hwndFocus &&
        (info.hwndFocus == dialog || IsChild(dialog, info.hwndFocus))) {
        return info.hwndFocus;
    }
    return dialog;
}

// True when the focus is on a control of the box, and, when that control is a
// push button, it is drawn as the box's default button (Enter on it presses it).
bool focusSettled(HWND dialog, HWND focus) {
    if (focus == dialog) return false;
    if (!isClass(focus, "Button")) return true;
    DWORD_PTR code = 0;
    if (!SendMessageTimeoutA(focus, WM_GETDLGCODE, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &code))
        return false;
    return !(code & DLGC_UNDEFPUSHBUTTON) || (code & DLGC_DEFPUSHBUTTON);
}

void answer(const SeenDialog& seen, const Answer& a) {
    HWND dialog = seen.hwnd;
    if (a.typed && seen.hasEdit) {
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(GetDlgItem(dialog, seen.editId), WM_SETTEXT, 0,
                            reinterpret_cast<LPARAM>(a.typed->c_str()), SMTO_NORMAL,
                            kSendTimeoutMs, &ignored);
    }
    switch (a.action) {
        case Answer::Action::Button: {
            HWND button = GetDlgItem(dialog, a.value);
            if (button) {
                PostMessageA(button, BM_CLICK, 0, 0);
            } else {
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(a.value, BN_CLICKED), 0);
            }
            break;
        }
        case Answer::Action::Key: {
            // A key goes where a user's key would go: to the control that has
            // the focus. A box that has just appeared may not yet have given
            // the focus to its default button (the window is activated a little
            // later, more so on a busy machine); Enter on the box itself or on
            // a button that is not yet the default would then mean OK whatever
            // its buttons are, so wait until the focus has settled (on a
            // machine busy with other tests that has taken over two seconds).
            // The focus counts as settled when it has stayed on the same
            // settled control for two looks 50 ms apart.
            HWND target = nullptr;
            for (const DWORD start = GetTickCount(); GetTickCount() - start < 15000;) {
                HWND now = focusOf(dialog);
                if (focusSettled(dialog, now)) {
                    if (now == target) break;
                    target = now;
                } else {
                    target = nullptr;
                }
                Sleep(50);
            }
            if (!target) target = focusOf(dialog);
            if (a.value == VK_RETURN) {
                // Enter presses what the dialog manager gives it to: the
                // focused button when it is drawn as the default, else the
                // box's default id, else OK. A posted key is carried there
                // by the box's own loop, which on a busy machine was seen to
                // take it before the box had named its default; pressing the
                // button the rule picks tests the same choice without that race.
                DWORD_PTR code = 0;
                int id = IDOK;
                DWORD_PTR defId = 0;
                if (target != dialog && isClass(target, "Button") &&
                    SendMessageTimeoutA(target, WM_GETDLGCODE, 0, 0, SMTO_NORMAL, kSendTimeoutMs,
                                        &code) &&
                    (code & DLGC_DEFPUSHBUTTON)) {
                    id = GetDlgCtrlID(target);
                } else if (SendMessageTimeoutA(dialog, DM_GETDEFID, 0, 0, SMTO_NORMAL,
                                               kSendTimeoutMs, &defId) &&
                           HIWORD(defId) == DC_HASDEFID) {
                    id = LOWORD(defId);
                }
                HWND button = GetDlgItem(dialog, id);
                if (button) {
                    PostMessageA(button, BM_CLICK, 0, 0);
                } else {
                    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
                }
                break;
            }
            const UINT scan = MapVirtualKeyA(static_cast<UINT>(a.value), MAPVK_VK_TO_VSC);
            PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(a.value),
                         static_cast<LPARAM>(1 | (scan << 16)));
            PostMessageA(target, WM_KEYUP, static_cast<WPARAM>(a.value),
                         static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)));
            break;
        }
        case Answer::Action::Close:
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Answer::Action::Nothing:
            break;
    }
}

}  // namespace

std::string windowClassOf(HWND hwnd) {
    char buffer[64] = {};
    const int n = GetClassNameA(hwnd, buffer, sizeof(buffer));
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string windowTextOf(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kSendTimeoutMs, &length)) {
        return {};
    }
    std::string buffer(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, buffer.size(),
                             reinterpret_cast<LPARAM>(&buffer[0]), SMTO_NORMAL, kSendTimeoutMs,
                             &copied)) {
        return {};
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

DialogAnswerer::DialogAnswerer(Answer answer, std::optional<std::string> caption, DWORD waitMs)
    : DialogAnswerer(std::vector<DialogStep>{{std::move(answer), std::move(caption), nullptr}}, waitMs) {}

DialogAnswerer::DialogAnswerer(std::vector<DialogStep> steps, DWORD waitMs)
    : steps_(std::move(steps)), seen_(steps_.size()), waitMs_(waitMs) {
    thread_ = CreateThread(nullptr, 0, threadMain, this, 0, nullptr);
}

DialogAnswerer::~DialogAnswerer() { finish(); }

DWORD WINAPI DialogAnswerer::threadMain(void* self) {
    static_cast<DialogAnswerer*>(self)->run();
    return 0;
}

void DialogAnswerer::run() {
    HWND previous = nullptr;
    for (size_t i = 0; i < steps_.size(); ++i) {
        // A later step waits for a box that is not the one just answered.
        Search search{&steps_[i].caption, previous, nullptr};
        const DWORD start = GetTickCount();
        for (;;) {
            if (previous && !IsWindow(previous)) search.skip = nullptr;
            EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
            const DWORD waitMs = steps_[i].waitMs ? steps_[i].waitMs : waitMs_;
            if (search.found || GetTickCount() - start >= waitMs) break;
            Sleep(kPollMs);
        }
        if (!search.found) return;

        SeenDialog& seen = seen_[i];
        seen.found = true;
        seen.hwnd = search.found;
        seen.owner = GetWindow(seen.hwnd, GW_OWNER);
        seen.ownerEnabled = seen.owner && IsWindowEnabled(seen.owner);
        seen.caption = windowTextOf(seen.hwnd);
        EnumChildWindows(seen.hwnd, collectChild, reinterpret_cast<LPARAM>(&seen));
        HWND message = GetDlgItem(seen.hwnd, kMessageTextId);
        if (message && isClass(message, "Static")) {
            seen.text = windowTextOf(message);
        } else if (!seen.staticTexts.empty()) {
            seen.text = seen.staticTexts.front();
        }
        if (steps_[i].inspect) steps_[i].inspect(seen.hwnd);
        answer(seen, steps_[i].answer);
        previous = seen.hwnd;
    }
}

bool DialogAnswerer::finish() {
    if (thread_) {
        // The helper sends messages to the box, which this thread owns, so
        // sent messages are handled while waiting; posted ones stay queued.
        while (MsgWaitForMultipleObjects(1, &thread_, FALSE, INFINITE, QS_SENDMESSAGE) ==
               WAIT_OBJECT_0 + 1) {
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    for (const SeenDialog& s : seen_) {
        if (!s.found) return false;
    }
    return true;
}

const SeenDialog& DialogAnswerer::seen(size_t i) {
    finish();
    return seen_.at(i);
}

}  // namespace qvtest
