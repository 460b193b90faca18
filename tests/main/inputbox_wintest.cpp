// The input box under Wine, answered from a helper thread as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "winui/inputbox_win.h"
#include "winfile/paths_win.h"
#include "winfile/walker_win.h"
#include "support/dialog_answer_win.h"

using qvtest::Answer;
using qvtest::DialogAnswerer;

namespace {

// The prompt and title of the box as the cases use them; the layout test repeats the prompt three
// times so that it has to wrap.
const std::string kPrompt =
    "输入你要进行遍历的文件后缀。若需要遍历多个后缀，则用空格隔开，例如：txt zip";
const std::string kTitle = "遍历文件";

// A visible top-level window to own the box.
class OwnerWindow {
public:
    // Pumps pending messages after creating the window so that its creation is handled before a
    // box is opened on it.
    OwnerWindow() {
        hwnd_ = CreateWindowExA(0, "STATIC", "输入框的主人", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50,
                                50, 500, 400, nullptr, nullptr, GetModuleHandleA(nullptr),
                                nullptr);
        qv::pumpMessages();
    }
    // Pumps after destroying the window so that its last messages are handled before the next case
    // makes a new owner.
    ~OwnerWindow() {
        DestroyWindow(hwnd_);
        qv::pumpMessages();
    }
    // Not copyable, so no two objects ever destroy the same handle.
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

// GetWindowRect gives screen coordinates; mapping both corners (the RECT read as two POINTs) from
// the screen into the dialog puts each control in the same frame as the dialog's GetClientRect.
RECT rectIn(HWND dialog, HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

// The answer is given on a helper thread because inputBox does not return until the box is
// answered.
TEST(InputBox, ReturnsTheTextOnOkAndFalseOnCancel) {
    struct Case {
        const char* what;
        Answer answer;
        bool expected;
        std::string text;  // `text` afterwards; it starts as "<before>"
    } cases[] = {
        {"typed, OK", Answer::button(IDOK).afterTyping("txt zip"), true, "txt zip"},
        {"typed Chinese, Enter", Answer::key(VK_RETURN).afterTyping("文档 表格|乗"), true,
         "文档 表格|乗"},
        {"nothing typed, OK", Answer::button(IDOK), true, ""},
        {"typed, Cancel", Answer::button(IDCANCEL).afterTyping("txt"), false, "<before>"},
        {"typed, Esc", Answer::key(VK_ESCAPE).afterTyping("txt"), false, "<before>"},
        {"typed, close box", Answer::close().afterTyping("txt"), false, "<before>"},
    };
    OwnerWindow owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogAnswerer answerer(c.answer, kTitle);
        // Only OK and Enter write the text: an empty field gives "" in place of "<before>", while
        // Cancel, Esc and the close box leave "<before>" as it was.
        std::string text = "<before>";
        EXPECT_EQ(qv::inputBox(owner.hwnd(), kPrompt, kTitle, text), c.expected);
        // finish() is checked after inputBox returns, so a box that never appeared or was never
        // answered fails the case.
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(text, c.text);
    }
}

TEST(InputBox, ShowsPromptTitleEmptyFieldAndButtonsWhileItsOwnerWaits) {
    OwnerWindow owner;
    DialogAnswerer answerer(Answer::button(IDCANCEL), kTitle);
    std::string text;
    EXPECT_FALSE(qv::inputBox(owner.hwnd(), kPrompt, kTitle, text));
    ASSERT_TRUE(answerer.finish());
    const qvtest::SeenDialog& seen = answerer.seen();
    EXPECT_EQ(seen.caption, kTitle);
    EXPECT_EQ(seen.text, kPrompt);
    EXPECT_EQ(seen.owner, owner.hwnd());
    // While the box is open its owner is disabled, and it is enabled again once inputBox has
    // returned.
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    EXPECT_TRUE(seen.hasEdit);
    EXPECT_EQ(seen.editId, qv::kInputBoxEditId);
    EXPECT_EQ(seen.editText, "");
    EXPECT_EQ(seen.buttons, (std::vector<std::pair<int, std::string>>{{IDOK, "确定"},
                                                                      {IDCANCEL, "取消"}}));
}

TEST(InputBox, LongPromptsGetRoomAndNothingOverlaps) {
    struct Case {
        const char* what;
        std::string prompt;
    } cases[] = {
        {"one line", "后缀："},
        {"wrapping", kPrompt + kPrompt + kPrompt},
        {"line breaks", "第一行\r\n第二行\r\n第三行\r\n第四行"},
    };
    OwnerWindow owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Looked at on the helper thread while the box is open.
        struct Layout {
            RECT client{}, prompt{}, edit{}, ok{}, cancel{};
            int neededHeight = 0;
        } layout;
        // The callback runs on the helper thread while the box is open, before the Cancel answer,
        // and measures every control in dialog coordinates.
        qvtest::DialogStep step{Answer::button(IDCANCEL), kTitle, [&](HWND dialog) {
            HWND prompt = GetDlgItem(dialog, qv::kInputBoxPromptId);
            GetClientRect(dialog, &layout.client);
            layout.prompt = rectIn(dialog, prompt);
            layout.edit = rectIn(dialog, GetDlgItem(dialog, qv::kInputBoxEditId));
            layout.ok = rectIn(dialog, GetDlgItem(dialog, IDOK));
            layout.cancel = rectIn(dialog, GetDlgItem(dialog, IDCANCEL));
            DWORD_PTR font = 0;
            // The dialog's own font is used so the prompt is measured as the box draws it; the
            // timeout keeps the helper thread from waiting more than 2 seconds on the dialog.
            SendMessageTimeoutA(dialog, WM_GETFONT, 0, 0, SMTO_NORMAL, 2000, &font);
            HDC dc = GetDC(prompt);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(font));
            // With DT_CALCRECT, DrawTextA wraps the prompt at the width of the prompt control and
            // sets bottom to the height that the wrapped text takes.
            RECT needed = {0, 0, layout.prompt.right - layout.prompt.left, 0};
            DrawTextA(dc, c.prompt.c_str(), static_cast<int>(c.prompt.size()), &needed,
                      DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(prompt, dc);
            layout.neededHeight = needed.bottom;
        }};
        DialogAnswerer answerer({step});
        std::string text;
        qv::inputBox(owner.hwnd(), c.prompt, kTitle, text);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen().text, c.prompt);
        // The prompt has room for its whole text, and the controls follow from the top down
        // without overlapping: prompt, then field, then OK and Cancel side by side on one row, all
        // inside the client area.
        EXPECT_GE(layout.prompt.bottom - layout.prompt.top, layout.neededHeight);
        EXPECT_LE(layout.prompt.bottom, layout.edit.top);
        EXPECT_LE(layout.edit.bottom, layout.ok.top);
        EXPECT_EQ(layout.ok.top, layout.cancel.top);
        EXPECT_LE(layout.ok.right, layout.cancel.left);
        EXPECT_LE(layout.cancel.bottom, layout.client.bottom);
        EXPECT_LE(layout.cancel.right, layout.client.right);
    }
}

TEST(InputBox, WorksWithoutAnOwner) {
    DialogAnswerer answerer(Answer::button(IDOK).afterTyping("zip"), kTitle);
    std::string text;
    EXPECT_TRUE(qv::inputBox(nullptr, kPrompt, kTitle, text));
    ASSERT_TRUE(answerer.finish());
    EXPECT_EQ(text, "zip");
    EXPECT_EQ(answerer.seen().owner, nullptr);
}

// The box shows a prompt and a title in any script as they are, and gives
// back what was typed, a Korean word or an emoji, as the text that spells it.
TEST(InputBox, ShowsAndTakesTextCodePage936CannotSpell) {
    // The prompt, the title and the typed text hold characters that code page 936 cannot spell.
    const std::wstring prompt = L"\uD655\uC7A5\uC790 \U0001F600\uFF1A";  // 확장자 😀：
    const std::wstring title = L"\u03A9 \U00020BB7";                     // Ω 𠮷
    const std::wstring typed = L"\uD55C\uAD6D \U0001F600 \u4E2D";        // 한국 😀 中
    std::string promptText, titleText, typedText;
    // qv::textOf turns each of them into the program's text, and the test compares in UTF-16 what
    // the box shows and gives back.
    ASSERT_TRUE(qv::textOf(prompt, promptText));
    ASSERT_TRUE(qv::textOf(title, titleText));
    ASSERT_TRUE(qv::textOf(typed, typedText));
    std::wstring shownPrompt, shownTitle;
    std::vector<qvtest::DialogStep> steps{
        {Answer::button(IDOK), std::nullopt, [&](HWND box) {
             wchar_t buffer[256] = {};
             GetWindowTextW(GetDlgItem(box, qv::kInputBoxPromptId), buffer, 256);
             shownPrompt = buffer;
             GetWindowTextW(box, buffer, 256);
             shownTitle = buffer;
             // The field is filled in UTF-16 with WM_SETTEXT, so characters outside code page 936
             // reach it as they are.
             SendMessageW(GetDlgItem(box, qv::kInputBoxEditId), WM_SETTEXT, 0,
                          reinterpret_cast<LPARAM>(typed.c_str()));
         }}};
    OwnerWindow owner;
    DialogAnswerer answerer(steps);
    std::string text;
    EXPECT_TRUE(qv::inputBox(owner.hwnd(), promptText, titleText, text));
    ASSERT_TRUE(answerer.finish());
    EXPECT_EQ(shownPrompt, prompt);
    EXPECT_EQ(shownTitle, title);
    EXPECT_EQ(text, typedText);
}
