// The skin library the program carries, mapped from the program's data by the
// memory module and attached through SkinH_AttachRes: what the windows that
// exist and the windows created afterwards look like and still do, a second
// attach, refused data, and unloading, which gives the windows back what they
// had.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "winui/skin/skin_format.h"
#include "winui/memory_module.h"
#include "winui/skin_data.h"
#include "winui/skin_win.h"

namespace {

// Parses the skin data built into the program with the format's own parser. The expected colours
// and font size in every test come from here, so the tests follow whatever the carried file says.
QvSkin programSkin() {
    QvSkin skin;
    EXPECT_EQ(qvskin_parse(qv::kSkinData, static_cast<long>(qv::kSkinDataSize), &skin), 1);
    return skin;
}

// Counts the BN_CLICKED notifications that reach a panel. expectClicksStillWork resets it before
// each check.
int g_clicks = 0;

// Counts button clicks and passes every message to the default procedure of the window's own
// character set. That lets one procedure serve both the ANSI and the wide panel class.
LRESULT CALLBACK panelProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_COMMAND && HIWORD(w) == BN_CLICKED) ++g_clicks;
    return IsWindowUnicode(hwnd) ? DefWindowProcW(hwnd, msg, w, l)
                                 : DefWindowProcA(hwnd, msg, w, l);
}

// A window with one control of every kind the skin knows.
struct Panel {
    HWND window, push, defaultPush, check, edit, list, listView, status, progress;
};

HFONT listFont() {
    // Created once and never deleted, so the same handle can be compared after skinning and after
    // unloading to show that a font the program chose is kept.
    static HFONT font =
        CreateFontA(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    return font;
}

Panel makePanel(bool unicode) {
    // Both classes and the common controls are set up on the first call only; later panels reuse
    // them.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA a = {};
        a.lpfnWndProc = panelProc;
        a.hInstance = GetModuleHandleA(nullptr);
        a.lpszClassName = "QvSkinPanelA";
        a.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassA(&a);
        WNDCLASSW w = {};
        w.lpfnWndProc = panelProc;
        w.hInstance = GetModuleHandleA(nullptr);
        w.lpszClassName = L"QvSkinPanelW";
        w.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassW(&w);
        // The list view, progress bar and status bar classes must be initialised before
        // CreateWindowExA can create them.
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
        InitCommonControlsEx(&icc);
        registered = true;
    }
    Panel p = {};
    const DWORD top = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    p.window = unicode ? CreateWindowExW(0, L"QvSkinPanelW", L"Skin", top, 40, 40, 420, 300,
                                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)
                       : CreateWindowExA(0, "QvSkinPanelA", "Skin", top, 40, 40, 420, 300, nullptr,
                                         nullptr, GetModuleHandleA(nullptr), nullptr);
    // Makes a visible child of the panel with the ANSI call and gives it the stock GUI font. The
    // unloading test later expects that font back on the push button.
    auto child = [&](const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
                     DWORD ex = 0) {
        HWND c = CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, p.window,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                     FALSE);
        return c;
    };
    p.push = child("BUTTON", "Push", BS_PUSHBUTTON, 10, 10, 96, 32);
    p.defaultPush = child("BUTTON", "Default", BS_DEFPUSHBUTTON, 110, 10, 96, 32);
    p.check = child("BUTTON", "Check", BS_AUTOCHECKBOX, 210, 10, 96, 24);
    p.edit = child("EDIT", "text", WS_BORDER | ES_AUTOHSCROLL, 10, 50, 190, 24);
    p.list = child("LISTBOX", "", WS_BORDER | LBS_NOTIFY, 210, 50, 190, 80);
    // The list box gets listFont instead, the one font the skin must leave in place.
    SendMessageA(p.list, WM_SETFONT, reinterpret_cast<WPARAM>(listFont()), FALSE);
    p.listView = child(WC_LISTVIEWA, "", LVS_REPORT, 10, 140, 390, 80, WS_EX_CLIENTEDGE);
    p.progress = child(PROGRESS_CLASSA, "", 0, 10, 228, 390, 12);
    p.status = child(STATUSCLASSNAMEA, "", CCS_NOPARENTALIGN | CCS_NORESIZE, 0, 250, 410, 20);
    return p;
}

// Dispatches everything already queued for this thread without waiting, so creation and attach
// messages are handled before the checks run.
void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Returns only the BS_TYPEMASK bits of the style. Skinned push buttons show BS_OWNERDRAW here, and
// their first type comes back after unloading.
LONG buttonType(HWND button) { return GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK; }

// The brush colour and text colour the parent answers a WM_CTLCOLOR* message with.
struct Answer {
    COLORREF brush, text;
};
Answer colorAnswer(HWND parent, UINT msg, HWND control) {
    // A memory DC stands in for the control's DC. The parent's handler may set its text colour and
    // returns a brush, and both are read back here.
    HDC dc = CreateCompatibleDC(nullptr);
    const HBRUSH brush = reinterpret_cast<HBRUSH>(
        SendMessageA(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    LOGBRUSH lb = {};
    // brush stays CLR_INVALID when the parent returns no brush or GetObjectA cannot fill a
    // LOGBRUSH from it.
    Answer a = {CLR_INVALID, GetTextColor(dc)};
    if (brush && GetObjectA(brush, sizeof(lb), &lb) == sizeof(lb)) a.brush = lb.lbColor;
    DeleteDC(dc);
    return a;
}

// The colour the window's background erase leaves.
COLORREF erasedColor(HWND window) {
    // The erase is sent into a 16 by 16 bitmap compatible with the screen. Pixel (5, 5) is read
    // from well inside it, clear of any edge.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const COLORREF c = GetPixel(dc, 5, 5);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c;
}

// Returns the face name of the control's current font, and its height when asked. It returns an
// empty string when the control has no font or GetObjectW cannot describe it.
std::wstring fontFace(HWND control, LONG* height = nullptr) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    LOGFONTW lf = {};
    if (!font || GetObjectW(font, sizeof(lf), &lf) != sizeof(lf)) return L"";
    if (height) *height = lf.lfHeight;
    return lf.lfFaceName;
}

// True when each channel of c lies between the same channels of a and b, in either order. With a =
// RGB(16,16,16) and b = RGB(48,48,48), RGB(32,32,32) passes and RGB(32,32,64) fails on blue.
bool between(COLORREF c, COLORREF a, COLORREF b) {
    auto in = [](int v, int x, int y) { return v >= std::min(x, y) && v <= std::max(x, y); };
    return in(GetRValue(c), GetRValue(a), GetRValue(b)) &&
           in(GetGValue(c), GetGValue(a), GetGValue(b)) &&
           in(GetBValue(c), GetBValue(a), GetBValue(b));
}

class Skin : public ::testing::Test {
  protected:
    // Each test starts from the parsed program skin and a freshly loaded library with nothing
    // attached, so each test decides when attachSkin runs.
    void SetUp() override {
        skin_ = programSkin();
        ASSERT_TRUE(qv::loadSkinLibrary(module_));
    }
    void TearDown() override {
        // Panels are destroyed before the library is unloaded, and anything those steps queued is
        // dispatched before the next test.
        for (HWND w : windows_) DestroyWindow(w);
        module_.unload();
        pump();
    }
    Panel panel(bool unicode) {
        Panel p = makePanel(unicode);
        windows_.push_back(p.window);
        return p;
    }

    // Everything the skin sets on a panel.
    void expectSkinned(const Panel& p, const std::string& what) {
        // Push buttons become owner-drawn, while the check box keeps its own type.
        EXPECT_EQ(buttonType(p.push), BS_OWNERDRAW) << what;
        EXPECT_EQ(buttonType(p.defaultPush), BS_OWNERDRAW) << what;
        EXPECT_EQ(buttonType(p.check), BS_AUTOCHECKBOX) << what;
        // Still push buttons to the dialog manager.
        EXPECT_TRUE(SendMessageA(p.push, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON) << what;
        EXPECT_TRUE(SendMessageA(p.defaultPush, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) << what;

        // The list view and progress bar take their colours through their own messages, so they
        // are read back with the matching getters and not through WM_CTLCOLOR*.
        EXPECT_EQ(static_cast<COLORREF>(SendMessageA(p.listView, LVM_GETBKCOLOR, 0, 0)),
                  skin_.color[QVSKIN_LIST])
            << what;
        EXPECT_EQ(static_cast<COLORREF>(SendMessageA(p.listView, LVM_GETTEXTCOLOR, 0, 0)),
                  skin_.color[QVSKIN_LIST_TEXT])
            << what;
        EXPECT_EQ(static_cast<COLORREF>(SendMessageA(p.progress, PBM_GETBARCOLOR, 0, 0)),
                  skin_.color[QVSKIN_PROGRESS])
            << what;

        // Each row pairs a WM_CTLCOLOR* message and control with the skin slots expected for the
        // brush and the text. The edit appears twice because a read-only edit sends
        // WM_CTLCOLORSTATIC, and it must still get the edit colours and not the window's.
        const struct {
            UINT msg;
            HWND control;
            int back, text;
        } answers[] = {
            {WM_CTLCOLOREDIT, p.edit, QVSKIN_EDIT, QVSKIN_EDIT_TEXT},
            {WM_CTLCOLORLISTBOX, p.list, QVSKIN_LIST, QVSKIN_LIST_TEXT},
            {WM_CTLCOLORSTATIC, p.check, QVSKIN_WINDOW, QVSKIN_WINDOW_TEXT},
            {WM_CTLCOLORSTATIC, p.edit, QVSKIN_EDIT, QVSKIN_EDIT_TEXT},  // a read-only edit box
            {WM_CTLCOLORBTN, p.push, QVSKIN_WINDOW, QVSKIN_WINDOW_TEXT},
        };
        // Every answer is asked of p.window, the parent that handles WM_CTLCOLOR* for its
        // controls.
        for (const auto& a : answers) {
            const Answer got = colorAnswer(p.window, a.msg, a.control);
            EXPECT_EQ(got.brush, skin_.color[a.back]) << what << ": message " << std::hex << a.msg;
            EXPECT_EQ(got.text, skin_.color[a.text]) << what << ": message " << std::hex << a.msg;
        }
        // The parent's own erase must paint the window colour too, not only the brushes it hands
        // to controls.
        EXPECT_EQ(erasedColor(p.window), skin_.color[QVSKIN_WINDOW]) << what;

        LONG height = 0;
        // The height is the skin size negated: a font.size of 12 must come back as -12.
        EXPECT_EQ(fontFace(p.push, &height), L"\x5FAE\x8F6F\x96C5\x9ED1") << what;  // 微软雅黑
        EXPECT_EQ(height, -skin_.fontSize) << what;
        EXPECT_EQ(fontFace(p.edit), L"\x5FAE\x8F6F\x96C5\x9ED1") << what;
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(p.list, WM_GETFONT, 0, 0)), listFont())
            << what << ": a font the program chose stays";

        // The drawn face of a push button: the skin's shading.
        RedrawWindow(p.window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        RECT r;
        GetClientRect(p.push, &r);
        HDC dc = GetDC(p.push);
        // Six pixels in from the left and halfway down lies inside the face and clear of the
        // border. The colour must fall between the two shading colours, not equal a fixed one.
        const COLORREF face = GetPixel(dc, 6, r.bottom / 2);
        ReleaseDC(p.push, dc);
        EXPECT_TRUE(
            between(face, skin_.color[QVSKIN_BUTTON_TOP], skin_.color[QVSKIN_BUTTON_BOTTOM]))
            << what << ": pixel " << std::hex << face;
    }

    // Clicks on an owner-drawn button: one click, and a quick double click that counts twice.
    void expectClicksStillWork(const Panel& p, const std::string& what) {
        // One BM_CLICK must give exactly one notification.
        g_clicks = 0;
        SendMessageA(p.push, BM_CLICK, 0, 0);
        EXPECT_EQ(g_clicks, 1) << what;
        const LPARAM at = MAKELPARAM(5, 5);
        // Down, up, double click, up. The owner-drawn button must treat the double click as a
        // second press, so these add two clicks for a total of three.
        SendMessageA(p.push, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(p.push, WM_LBUTTONUP, 0, at);
        SendMessageA(p.push, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageA(p.push, WM_LBUTTONUP, 0, at);
        EXPECT_EQ(g_clicks, 3) << what;
    }

    // The expected values parsed from the program's skin data.
    QvSkin skin_;
    // The loaded library, attached by the tests and unloaded in TearDown.
    qv::MemoryModule module_;
    // Every panel a test makes, destroyed in TearDown.
    std::vector<HWND> windows_;
};

TEST_F(Skin, TheLibraryImportsOnlySystemLibrariesAndExportsItsEntry) {
    // A second MemoryModule maps the built-in image into a plain buffer only to read its import
    // table; this copy is never run.
    qv::MemoryModule headers;
    ASSERT_TRUE(headers.parseHeaders(qv::kSkinLibraryImage, qv::kSkinLibraryImageSize));
    std::vector<unsigned char> image(headers.imageSize(), 0);
    ASSERT_TRUE(headers.mapImage(image.data(), image.size(), qv::kSkinLibraryImage,
                                 qv::kSkinLibraryImageSize));
    // Records each imported library name in lower case. It returns itself as the library and a
    // dummy address of 1 for every symbol, so binding succeeds without loading anything.
    struct Names : qv::ImportBinder {
        std::set<std::string> libraries;
        void* library(const char* name) override {
            std::string n = name;
            std::transform(n.begin(), n.end(), n.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            libraries.insert(n);
            return this;
        }
        std::uint64_t symbol(void*, const char*, std::uint16_t) override { return 1; }
    } names;
    ASSERT_TRUE(headers.bindImports(image.data(), image.size(), names));
    // Any library outside the four system ones fails the test.
    for (const std::string& n : names.libraries) {
        EXPECT_TRUE(n == "kernel32.dll" || n == "user32.dll" || n == "gdi32.dll" ||
                    n == "comctl32.dll")
            << n;
    }
    EXPECT_TRUE(headers.isDll());
    // The export is looked up in the loaded module_, and the lookup must match case.
    EXPECT_NE(module_.findExport("SkinH_AttachRes"), 0u);
    EXPECT_EQ(module_.findExport("skinh_attachres"), 0u);
}

TEST_F(Skin, WindowsThatExistWearTheSkinAndStillWork) {
    // The panel exists and its creation messages are handled before the skin is attached.
    const Panel p = panel(false);
    pump();
    ASSERT_TRUE(qv::attachSkin(module_));
    expectSkinned(p, "existing window");
    expectClicksStillWork(p, "existing window");
}

TEST_F(Skin, WindowsCreatedAfterwardsWearTheSkin) {
    ASSERT_TRUE(qv::attachSkin(module_));
    // Attaches first, then makes an ANSI panel and a wide-character panel, so windows created
    // later are checked with both kinds of class.
    for (bool unicode : {false, true}) {
        const Panel p = panel(unicode);
        pump();
        const std::string what = unicode ? "new wide-character window" : "new window";
        expectSkinned(p, what);
        expectClicksStillWork(p, what);
        // Text still passes through the skin unchanged.
        char text[64] = {};
        // A non-ASCII ANSI text must read back byte for byte.
        SetWindowTextA(p.edit, "\xD5\xC5\xC8\xFD");  // 张三 in code page 936
        GetWindowTextA(p.edit, text, sizeof(text));
        EXPECT_STREQ(text, "\xD5\xC5\xC8\xFD") << what;
    }
}

TEST_F(Skin, RefusedDataChangesNothingAndASecondSkinReplacesTheFirst) {
    const Panel p = panel(false);
    // The list view colour before any skin, kept to show that a refused attach leaves it alone.
    const COLORREF plainList =
        static_cast<COLORREF>(SendMessageA(p.listView, LVM_GETBKCOLOR, 0, 0));
    const std::string junk = "not a skin\nwindow = #FF0000\n";
    // Data without the header is refused, and the panel keeps plain push buttons and its list
    // colour.
    EXPECT_FALSE(
        qv::attachSkin(module_, reinterpret_cast<const unsigned char*>(junk.data()), junk.size()));
    EXPECT_EQ(buttonType(p.push), BS_PUSHBUTTON);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(p.listView, LVM_GETBKCOLOR, 0, 0)), plainList);

    ASSERT_TRUE(qv::attachSkin(module_));
    // A refusal after a good attach leaves the first skin in place.
    EXPECT_FALSE(
        qv::attachSkin(module_, reinterpret_cast<const unsigned char*>(junk.data()), junk.size()));
    expectSkinned(p, "after refused data");

    // The program's skin followed by three more lines. Later lines win, so this skin differs from
    // the first only in window colour, list colour and font size.
    std::string other(reinterpret_cast<const char*>(qv::kSkinData), qv::kSkinDataSize);
    other += "\nwindow = #102030\nlist = #405060\nfont.size = 15\n";
    ASSERT_TRUE(qv::attachSkin(module_, reinterpret_cast<const unsigned char*>(other.data()),
                               other.size()));
    // Windows that already exist take the new colours and font without being recreated.
    EXPECT_EQ(colorAnswer(p.window, WM_CTLCOLORSTATIC, p.check).brush, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(erasedColor(p.window), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(p.listView, LVM_GETBKCOLOR, 0, 0)),
              RGB(0x40, 0x50, 0x60));
    LONG height = 0;
    fontFace(p.push, &height);
    EXPECT_EQ(height, -15);
    expectClicksStillWork(p, "second skin");
}

TEST_F(Skin, UnloadingGivesTheWindowsBackWhatTheyHad) {
    const Panel p = panel(false);
    // The window procedures before attaching; after unloading they must be the same values again.
    const LONG_PTR windowProc = GetWindowLongPtrA(p.window, GWLP_WNDPROC);
    const LONG_PTR pushProc = GetWindowLongPtrA(p.push, GWLP_WNDPROC);
    ASSERT_TRUE(qv::attachSkin(module_));
    // A panel made while the skin is on must be restored on unload just like one that existed
    // before.
    const Panel later = panel(true);
    ASSERT_EQ(buttonType(later.push), BS_OWNERDRAW);
    module_.unload();

    // Both panels must get back their button types, the system list colour, the stock font and the
    // platform's edit brush. listFont stays throughout.
    for (const Panel* q : {&p, &later}) {
        EXPECT_EQ(buttonType(q->push), BS_PUSHBUTTON);
        EXPECT_EQ(buttonType(q->defaultPush), BS_DEFPUSHBUTTON);
        EXPECT_EQ(static_cast<COLORREF>(SendMessageA(q->listView, LVM_GETBKCOLOR, 0, 0)),
                  GetSysColor(COLOR_WINDOW));
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageA(q->push, WM_GETFONT, 0, 0)),
                  GetStockObject(DEFAULT_GUI_FONT));
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(q->list, WM_GETFONT, 0, 0)), listFont());
        EXPECT_EQ(colorAnswer(q->window, WM_CTLCOLOREDIT, q->edit).brush, GetSysColor(COLOR_WINDOW))
            << "the platform's answer again";
    }
    EXPECT_EQ(GetWindowLongPtrA(p.window, GWLP_WNDPROC), windowProc);
    EXPECT_EQ(GetWindowLongPtrA(p.push, GWLP_WNDPROC), pushProc);
    // Clicks must still be counted once the first procedures are back.
    expectClicksStillWork(p, "after unloading");
    // Windows made now are left alone.
    const Panel after = panel(false);
    EXPECT_EQ(buttonType(after.push), BS_PUSHBUTTON);
    // Paints the restored panel and all its children right away, while it still exists.
    RedrawWindow(p.window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// A window that attaches the skin from its own created event, as the main
// window does, after making its controls.
qv::MemoryModule* g_attachingModule = nullptr;
// Set by attachOnCreateProc to attachSkin's result and read by the test after CreateWindowExA
// returns.
bool g_attachedOnCreate = false;

// Makes a push button with id 1 during WM_CREATE and then attaches. The parent is still inside its
// own creation when the skin goes on.
LRESULT CALLBACK attachOnCreateProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_CREATE) {
        CreateWindowExA(0, "BUTTON", "Push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 96, 32,
                        hwnd, reinterpret_cast<HMENU>(1), GetModuleHandleA(nullptr), nullptr);
        g_attachedOnCreate = qv::attachSkin(*g_attachingModule);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, w, l);
}

TEST_F(Skin, AttachingFromTheCreatedEventSkinsTheWindowBeingCreated) {
    WNDCLASSA c = {};
    c.lpfnWndProc = attachOnCreateProc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "QvSkinAttachOnCreate";
    RegisterClassA(&c);
    // Must be set before CreateWindowExA, because WM_CREATE reaches attachOnCreateProc during that
    // call.
    g_attachingModule = &module_;
    HWND window =
        CreateWindowExA(0, "QvSkinAttachOnCreate", "Skin", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                        300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    windows_.push_back(window);
    EXPECT_TRUE(g_attachedOnCreate);
    // The button made in WM_CREATE is found by its id 1 and must already be owner-drawn.
    EXPECT_EQ(buttonType(GetDlgItem(window, 1)), BS_OWNERDRAW);
    EXPECT_EQ(erasedColor(window), skin_.color[QVSKIN_WINDOW]);
}

TEST(SkinStartUp, AttachingWithoutALoadedLibraryCallsNothing) {
    // A default MemoryModule with nothing loaded into it.
    qv::MemoryModule empty;
    EXPECT_FALSE(qv::attachSkin(empty));
    // skinModule returns the same object on every call, and its image base of 0 shows nothing is
    // loaded in it.
    EXPECT_EQ(&qv::skinModule(), &qv::skinModule());
    EXPECT_EQ(qv::skinModule().imageBase(), 0u) << "nothing loads the skin until start-up asks";
}

}  // namespace
