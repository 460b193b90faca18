// Test support for windows that open modal boxes: a helper thread waits for a
// visible dialog box (class "#32770") of this process, notes what it shows and
// answers it as a user would, while the test's own thread sits in the box.
//
//     qvtest::DialogAnswerer answerer(qvtest::Answer::button(IDYES), "Quorvane");
//     int result = qv::timedMessageBox("...", MB_YESNO, "Quorvane");
//     ASSERT_TRUE(answerer.finish());
//     EXPECT_EQ(answerer.seen().text, "...");
//
// Several boxes that one call opens one after the other are answered with a
// list of steps, each waiting for a box that was not there for the step before.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

// How a box is answered.
struct Answer {
    enum class Action { Button, Key, Close, Nothing };
    Action action = Action::Nothing;
    int value = 0;  // the button id or the virtual key
    std::optional<std::string> typed;

    // Presses the button with this id (IDOK, IDCANCEL, IDYES, IDNO, ...) by a
    // click message to the button.
    static Answer button(int id) { return {Action::Button, id, std::nullopt}; }
    // Presses a key (VK_ESCAPE, VK_RETURN, ...) in the control that has the
    // focus, through the box's own message loop.
    static Answer key(UINT virtualKey) {
        return {Action::Key, static_cast<int>(virtualKey), std::nullopt};
    }
    // Clicks the close box of the caption.
    static Answer close() { return {Action::Close, 0, std::nullopt}; }
    // Only looks: the box is left to close by itself.
    static Answer nothing() { return {}; }
    // The same answer after replacing the text of the box's edit control.
    Answer afterTyping(std::string text) const {
        Answer a = *this;
        a.typed = std::move(text);
        return a;
    }
};

// What a box showed when it was found (texts as code-page-936 bytes).
struct SeenDialog {
    bool found = false;
    HWND hwnd = nullptr;
    HWND owner = nullptr;        // GetWindow(hwnd, GW_OWNER)
    bool ownerEnabled = false;   // whether the owner took input while the box was open
    std::string caption;
    std::string text;            // the message: static 0xFFFF, else the first static with text
    std::vector<std::string> staticTexts;             // every static with text, in child order
    std::vector<std::pair<int, std::string>> buttons;  // id and caption, in child order
    bool hasEdit = false;
    int editId = 0;
    std::string editText;        // the edit control's text before anything was typed
};

// One box to wait for: its caption (left out: any caption), the answer, and
// optionally a look at the box itself, run on the helper thread before the
// answer (the box's own thread is then inside the box's message loop).
struct DialogStep {
    Answer answer;
    std::optional<std::string> caption;
    std::function<void(HWND)> inspect;
    // How long this step waits for its box (0: the answerer's wait); a short
    // one for a box that may rightly not come.
    DWORD waitMs = 0;
};

class DialogAnswerer {
public:
    // Long enough for a box that a loaded machine is slow to show (the tests
    // beside compilations have taken over 5 s): a box that comes after its
    // answerer has given up is never answered, and its test would wait in it.
    // A step that expects no box gives a short wait of its own.
    static constexpr DWORD kDefaultWaitMs = 20000;

    // Starts the helper thread; it waits up to `waitMs` for each box.
    explicit DialogAnswerer(Answer answer, std::optional<std::string> caption = std::nullopt,
                            DWORD waitMs = kDefaultWaitMs);
    explicit DialogAnswerer(std::vector<DialogStep> steps, DWORD waitMs = kDefaultWaitMs);
    // Finishes (see finish()).
    ~DialogAnswerer();
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // Waits for the helper thread, handling meanwhile the messages it sends to
    // this thread's windows. True when every step found its box.
    bool finish();
    // What step `i` saw; finishes first.
    const SeenDialog& seen(size_t i = 0);

private:
    static DWORD WINAPI threadMain(void* self);
    void run();

    std::vector<DialogStep> steps_;
    std::vector<SeenDialog> seen_;
    DWORD waitMs_;
    HANDLE thread_ = nullptr;
};

// The text of a window read from another thread of this process, with a
// bounded wait; empty when its thread does not answer.
std::string windowTextOf(HWND hwnd);
// A window's class name ("#32770" for a dialog box, "#32768" for a menu).
std::string windowClassOf(HWND hwnd);

}  // namespace qvtest
