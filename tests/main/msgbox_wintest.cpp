// Message boxes and the search for a window of a process, under Wine: the
// boxes are answered from a helper thread as a user would answer them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "winfile/walker_win.h"
#include "support/dialog_answer_win.h"

using qvtest::Answer;
using qvtest::DialogAnswerer;

namespace {

// Class name registered once for every TopWindow; the class-name cases in FindProcessWindow search
// for parts of it, such as "MsgBoxTest" and "QvMsgBox".
constexpr const char* kTestClass = "QvMsgBoxTestWindow";
// Private message posted to a hidden window to show that findProcessWindow handles queued messages
// while it searches; testWindowProc counts each one into g_counted.
constexpr UINT kCountMe = WM_APP + 7;
// Global because the window procedure has no other place to keep state;
// HandlesWindowEventsWhileSearching sets it to zero before posting.
int g_counted = 0;

// Counts kCountMe and returns 0 for it; every other message gets default handling, so the test
// windows behave like ordinary top-level windows.
LRESULT CALLBACK testWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kCountMe) {
        ++g_counted;
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

// A top-level window of this process, destroyed with the object.
class TopWindow {
public:
    // A hidden window (visible false) lets tests check that searches and owner lookup pass over
    // windows that are not shown.
    TopWindow(const std::string& title, bool visible) {
        // The static lambda runs only on the first construction in the process, so the class is
        // registered once and later windows reuse it; the atom is not checked.
        static const ATOM atom = [] {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = testWindowProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
            wc.lpszClassName = kTestClass;
            return RegisterClassA(&wc);
        }();
        (void)atom;
        hwnd_ = CreateWindowExA(0, kTestClass, title.c_str(),
                                WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 100, 100, 400,
                                300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // Handles creation and activation messages now, so a test that looks at z-order right
        // after construction sees the new window in place.
        qv::pumpMessages();
    }
    // Destroying and then pumping takes the window out of the process's window list before the
    // next test searches that list.
    ~TopWindow() {
        DestroyWindow(hwnd_);
        qv::pumpMessages();
    }
    // Copying is deleted because two objects would destroy the same handle.
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    // Brings the window in front of every other window of the process. Again
    // until it is there (at most two seconds): under Wine the activation that
    // comes with it is settled with the X server afterwards, and a focus event
    // still on its way for the window active before could put that one back
    // in front.
    void raise() const {
        // The elapsed time is an unsigned difference, so it stays correct when the tick count
        // wraps past its maximum.
        const DWORD start = GetTickCount();
        do {
            // SWP_NOMOVE | SWP_NOSIZE leave position and size alone, so only the z-order changes.
            SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            qv::pumpMessages();
            if (frontmost() == hwnd_) return;
            // With a 20 ms pause, the loop makes at most about a hundred tries in the two seconds.
            Sleep(20);
        } while (GetTickCount() - start < 2000);
    }

private:
    // The first visible top-level window of this process in z-order.
    static HWND frontmost() {
        // Walks the z-order from the top across the windows of all processes and skips those of
        // other processes and hidden ones.
        for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == GetCurrentProcessId() && IsWindowVisible(w)) return w;
        }
        return nullptr;
    }

    HWND hwnd_ = nullptr;
};

DWORD self() { return GetCurrentProcessId(); }

// Keeps only the first member of each pair, in the order the answerer recorded them, so the
// comparison checks both which buttons were shown and their order.
std::vector<int> buttonIds(const qvtest::SeenDialog& seen) {
    std::vector<int> ids;
    for (const auto& b : seen.buttons) ids.push_back(b.first);
    return ids;
}

}  // namespace

// The result is the pressed button's id minus one. For example, IDOK (1) gives 0, IDCANCEL (2)
// gives 1, IDYES (6) gives 5 and IDNO (7) gives 6. Esc and the close box count as Cancel, and
// Enter presses the default button, which is No under MB_DEFBUTTON2.
TEST(MessageBoxes, ReturnsThePressedAnswerMinusOne) {
    struct Case {
        const char* what;
        UINT style;
        Answer answer;
        std::vector<int> buttons;
        int expected;
    } cases[] = {
        {"OK: OK", MB_OK, Answer::button(IDOK), {IDOK}, 0},
        {"OK: Enter", MB_OK, Answer::key(VK_RETURN), {IDOK}, 0},
        {"OK/Cancel: OK", MB_OKCANCEL, Answer::button(IDOK), {IDOK, IDCANCEL}, 0},
        {"OK/Cancel: Cancel", MB_OKCANCEL, Answer::button(IDCANCEL), {IDOK, IDCANCEL}, 1},
        {"OK/Cancel: Esc", MB_OKCANCEL, Answer::key(VK_ESCAPE), {IDOK, IDCANCEL}, 1},
        {"OK/Cancel: close box", MB_OKCANCEL, Answer::close(), {IDOK, IDCANCEL}, 1},
        {"Yes/No: Yes", MB_YESNO, Answer::button(IDYES), {IDYES, IDNO}, 5},
        {"Yes/No: No", MB_YESNO, Answer::button(IDNO), {IDYES, IDNO}, 6},
        {"Yes/No: Enter", MB_YESNO, Answer::key(VK_RETURN), {IDYES, IDNO}, 5},
        {"Yes/No, No default: Enter", MB_YESNO | MB_DEFBUTTON2, Answer::key(VK_RETURN),
         {IDYES, IDNO}, 6},
        {"Yes/No/Cancel: Cancel", MB_YESNOCANCEL | MB_ICONQUESTION, Answer::button(IDCANCEL),
         {IDYES, IDNO, IDCANCEL}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The answerer must exist before the call, because timedMessageBox does not return until
        // the box is answered; it looks for a box with this caption.
        DialogAnswerer answerer(c.answer, std::string(qv::kProgramTitle));
        const int result = qv::timedMessageBox("选择一个答案", c.style, qv::kProgramTitle, nullptr);
        // ASSERT makes a case that went unanswered end the test instead of running the remaining
        // cases.
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(buttonIds(answerer.seen()), c.buttons);
    }
}

// Both strings must reach the box unchanged, including characters whose trail byte equals an ASCII
// separator, line breaks, an empty line and an ampersand in the title.
TEST(MessageBoxes, ShowsTheTextAndTitleByteForByte) {
    struct Case {
        const char* what;
        std::string text;
        std::string title;
    } cases[] = {
        {"Chinese", "文件“甲.txt”已存在，是否覆盖？", qv::kDefaultBoxTitle},
        {"trail bytes 0x5C and 0x7C", "路径 C:\\乗\\億|東", qv::kProgramTitle},
        {"several lines", "第一行\n第二行\n\n第四行 (4)", "标题 & 说明"},
        {"ASCII", "Done: 3 files, 0 errors.", "Quorvane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogAnswerer answerer(Answer::button(IDOK), c.title);
        qv::timedMessageBox(c.text, MB_OK | MB_ICONINFORMATION, c.title, nullptr);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen().caption, c.title);
        EXPECT_EQ(answerer.seen().text, c.text);
    }
}

TEST(MessageBoxes, TitleLeftOutIsFriendlyReminder) {
    TopWindow window("Quorvane 主窗口", true);
    DialogAnswerer answerer(Answer::button(IDOK));
    // Called with the text alone; the 0 is IDOK minus one.
    EXPECT_EQ(qv::timedMessageBox("没有写标题"), 0);
    ASSERT_TRUE(answerer.finish());
    // The caption used when no title is passed.
    EXPECT_EQ(answerer.seen().caption, "友情提醒");
    EXPECT_EQ(answerer.seen().text, "没有写标题");
}

// Each window is raised in turn, so both take the place of the front window, and the box's owner
// must follow it.
TEST(MessageBoxes, OwnerLeftOutIsTheFrontmostVisibleWindowOfTheProcess) {
    TopWindow back("后面的窗口", true);
    TopWindow front("前面的窗口", true);
    for (const TopWindow* top : {&back, &front}) {
        top->raise();
        // With no title or class filter and the visibility test on, this is the front visible
        // window of the process; the check against hwnd() confirms that raise() worked.
        const HWND expected = qv::findProcessWindow(self(), nullptr, nullptr, 1000, true);
        EXPECT_EQ(expected, top->hwnd());

        DialogAnswerer answerer(Answer::button(IDOK));
        qv::timedMessageBox("谁是主人？", MB_OK, qv::kProgramTitle);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen().owner, expected);
        // A box with an owner keeps the owner from taking input while it is open.
        EXPECT_FALSE(answerer.seen().ownerEnabled);
        // Once the box has closed, the owner takes input again.
        EXPECT_TRUE(IsWindowEnabled(expected));
    }
}

// The back window is passed as owner although the front one is frontmost. An explicit nullptr
// gives no owner, unlike the left-out argument, which picks the front window.
TEST(MessageBoxes, ExplicitOwnerOrExplicitlyNone) {
    TopWindow back("后面的窗口", true);
    TopWindow front("前面的窗口", true);
    front.raise();
    struct Case {
        const char* what;
        HWND owner;
    } cases[] = {{"the window behind", back.hwnd()}, {"none", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogAnswerer answerer(Answer::button(IDOK));
        qv::timedMessageBox("指定的主人", MB_OK, qv::kProgramTitle, c.owner);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen().owner, c.owner);
    }
}

// The only window of the process is hidden, so no owner is found; the box still shows and returns
// 0.
TEST(MessageBoxes, WithOnlyHiddenWindowsTheBoxHasNoOwner) {
    TopWindow hidden("隐藏的窗口", false);
    DialogAnswerer answerer(Answer::button(IDOK));
    EXPECT_EQ(qv::timedMessageBox("没有可见的窗口", MB_OK, qv::kProgramTitle), 0);
    ASSERT_TRUE(answerer.finish());
    EXPECT_EQ(answerer.seen().owner, nullptr);
}

// Title and class are matched as case-sensitive parts of the front window's strings, and a window
// is found only when every part given matches. A null pointer means no filter.
TEST(FindProcessWindow, MatchesPartsOfTheTitleAndClassOfTheFrontWindow) {
    TopWindow window("Quorvane 测试窗口", true);
    window.raise();
    const std::string none = "<none>";
    struct Case {
        const char* text;
        const char* cls;
        bool found;
    } cases[] = {
        {nullptr, nullptr, true},
        {"测试", nullptr, true},
        {"Quorvane 测试窗口", nullptr, true},
        {nullptr, "MsgBoxTest", true},
        {"窗口", "QvMsgBox", true},
        {"不在", nullptr, false},
        {"quorvane", nullptr, false},          // case-sensitive
        {"\xE2\xCA", nullptr, false},           // bytes across two characters of "测试"
        {nullptr, "msgboxtest", false},
        {nullptr, "Other", false},
        {"测试", "Other", false},
        {"Other", "QvMsgBox", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : none) + " / " + (c.cls ? c.cls : none));
        // The strings are kept in locals so that the pointers passed below stay valid for the
        // whole call.
        const std::string text = c.text ? c.text : "";
        const std::string cls = c.cls ? c.cls : "";
        const HWND found = qv::findProcessWindow(self(), c.text ? &text : nullptr,
                                                 c.cls ? &cls : nullptr, 1000, true);
        EXPECT_EQ(found, c.found ? window.hwnd() : nullptr);
    }
}

// The back window is visible and its title matches, yet it is not found while the front window is
// in front; it is found after it has been raised.
TEST(FindProcessWindow, OnlyTheFrontWindowOfTheProcessDecides) {
    TopWindow back("后面的窗口", true);
    TopWindow front("前面的窗口", true);
    front.raise();
    const std::string backTitle = "后面";
    const std::string frontTitle = "前面";
    EXPECT_EQ(qv::findProcessWindow(self(), &frontTitle, nullptr, 1000), front.hwnd());
    EXPECT_EQ(qv::findProcessWindow(self(), &backTitle, nullptr, 1000), nullptr);
    back.raise();
    EXPECT_EQ(qv::findProcessWindow(self(), &backTitle, nullptr, 1000), back.hwnd());
}

TEST(FindProcessWindow, TimeLimitEndsASearchThatFindsNothing) {
    TopWindow hidden("隐藏的窗口", false);
    const std::string cls = kTestClass;
    // Hidden windows are passed over, another process's id matches nothing.
    EXPECT_EQ(qv::findProcessWindow(self(), nullptr, nullptr, 300, true), nullptr);
    EXPECT_EQ(qv::findProcessWindow(self(), nullptr, &cls, 300, true), nullptr);
    EXPECT_EQ(qv::findProcessWindow(0xFFFFFFF0u, nullptr, nullptr, 300, true), nullptr);
    // With a limit of zero, nothing is found even without the visibility test, which with a limit
    // of 1000 finds a window below.
    EXPECT_EQ(qv::findProcessWindow(self(), nullptr, nullptr, 0, false), nullptr);
    // Without the visibility test the first window of the process decides,
    // whichever it is; it belongs to this process.
    const HWND any = qv::findProcessWindow(self(), nullptr, nullptr, 1000, false);
    ASSERT_NE(any, nullptr);
    DWORD process = 0;
    GetWindowThreadProcessId(any, &process);
    EXPECT_EQ(process, self());
}

// The two posted messages are dispatched during the 300 ms search that finds nothing, so the count
// is exactly 2.
TEST(FindProcessWindow, HandlesWindowEventsWhileSearching) {
    TopWindow hidden("隐藏的窗口", false);
    g_counted = 0;
    PostMessageA(hidden.hwnd(), kCountMe, 0, 0);
    PostMessageA(hidden.hwnd(), kCountMe, 0, 0);
    EXPECT_EQ(qv::findProcessWindow(self(), nullptr, nullptr, 300, true), nullptr);
    EXPECT_EQ(g_counted, 2);
}

// A message box shows a name in any script as it is on disk, characters
// beyond the BMP included: the text goes to the box in UTF-16.
TEST(MessageBoxes, ShowsNamesCodePage936CannotSpell) {
    const std::wstring names[] = {
        L"\uD55C\uAD6D\uC5B4.txt",              // 한국어.txt
        L"smile\U0001F600.txt",                 // smile😀.txt
        L"\U00020BB7\u91CE\u5BB6.txt",          // 𠮷野家.txt
        L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt",  // Ωμέγα.txt
        L"\u4E2D\u6587 \u20AC.txt",             // 中文 €.txt: code page 936 as before
    };
    for (const std::wstring& name : names) {
        std::string text;
        // Every name here has a byte spelling, so the conversion must succeed; the box then gets
        // these bytes, not the wide string.
        ASSERT_TRUE(qv::textOf(L"无法处理：\r\nC:\\" + name, text));
        SCOPED_TRACE(qv::shownTextOf(name));
        std::wstring shown;
        // The step's callback gets the box's handle and reads the text of one of its items in
        // UTF-16, so the check does not depend on any code page.
        std::vector<qvtest::DialogStep> steps{
            {Answer::button(IDOK), std::string(qv::kProgramTitle), [&shown](HWND box) {
                 wchar_t buffer[512] = {};
                 GetWindowTextW(GetDlgItem(box, 0xFFFF), buffer, 512);
                 shown = buffer;
             }}};
        DialogAnswerer answerer(steps);
        qv::timedMessageBox(text, MB_OK, qv::kProgramTitle, nullptr);
        ASSERT_TRUE(answerer.finish());
        // The comparison is with the original wide string, so characters beyond the BMP must
        // arrive as their surrogate pairs.
        EXPECT_EQ(shown, L"无法处理：\r\nC:\\" + name);
    }
}
