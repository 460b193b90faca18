/* Quorvane's skin library: a DLL without the C runtime that the program maps
 * from its own data (the memory module) and that gives the program's windows
 * one look, read from a skin file (skin_format.h).
 *
 * SkinH_AttachRes(data, length) reads the skin file and then, on the calling
 * thread (the program's window thread):
 *   - installs a thread-wide CBT hook, so every window the thread creates from
 *     then on is subclassed as it is created (before its first message);
 *   - subclasses the windows the thread already has, and redraws them.
 * The subclass procedure answers by the window's kind:
 *   - windows and dialogs (every class that is not a known control): the
 *     background in the window colour, WM_CTLCOLOR* with the skin's brushes
 *     and text colours, and WM_DRAWITEM for the push buttons the skin draws;
 *   - push buttons become owner-drawn: a shaded face with a rounded frame,
 *     lighter under the mouse, darker when pressed, the frame in the focus
 *     colour for the focused and the default button (the button keeps
 *     answering the dialog manager as a push button, and a double click
 *     still clicks twice);
 *   - edit boxes, list boxes, list views and tree views: a flat frame in the
 *     border colour (focus colour for the focused edit box), list view and
 *     tree view colours;
 *   - status bars and progress bars: their colours;
 *   - every control: the skin's font replaces the platform's default font
 *     (no font, the stock GUI or system font); fonts the program chose stay.
 * Bookkeeping lives in a table inside the library (no window properties, so
 * a message costs no extra call into the system).
 *
 * Detaching the library (DLL_PROCESS_DETACH, from the memory module's unload)
 * removes the hook and the subclasses, gives the windows their colours, fonts
 * and button styles back and frees the brushes and the font. Windows that
 * were subclassed again on top of the skin after it was attached must be gone
 * before the library is unloaded.
 *
 * Imports: kernel32, user32 and gdi32 only.
 */
#include <windows.h>
#include <commctrl.h>

#include "skin_library.h"

/* The compiler may call these for block copies and clears. Kept out of loop
 * pattern recognition by the build (-fno-tree-loop-distribute-patterns). */
void* memset(void* dest, int value, size_t count) {
    unsigned char* p = (unsigned char*)dest;
    while (count--) *p++ = (unsigned char)value;
    return dest;
}
void* memcpy(void* dest, const void* src, size_t count) {
    unsigned char* d = (unsigned char*)dest;
    const unsigned char* s = (const unsigned char*)src;
    while (count--) *d++ = *s++;
    return dest;
}

/* Open addressing with linear probing; at most three quarters full. */
#define TABLE_SIZE 4096
#define TABLE_LIMIT (TABLE_SIZE / 4 * 3)

static Entry g_table[TABLE_SIZE];
static int g_count;
QvSkin g_skin;
static int g_attached;
static DWORD g_thread;
static HHOOK g_hook;
HBRUSH g_brush[QVSKIN_COLOR_COUNT];
HPEN g_borderPen, g_focusPen;
static HFONT g_font;

/* ------------------------------------------------------------------------ */
/* The table */

static unsigned slotOf(HWND hwnd) {
    ULONG_PTR v = (ULONG_PTR)hwnd;
    return ((unsigned)(v ^ (v >> 16)) * 2654435761u) & (TABLE_SIZE - 1);
}

Entry* findEntry(HWND hwnd) {
    unsigned i = slotOf(hwnd), n;
    if (hwnd == NULL) return NULL;
    for (n = 0; n < TABLE_SIZE; ++n, i = (i + 1) & (TABLE_SIZE - 1)) {
        if (g_table[i].hwnd == hwnd) return &g_table[i];
        if (g_table[i].hwnd == NULL) return NULL;
    }
    return NULL;
}

static Entry* addEntry(HWND hwnd) {
    unsigned i = slotOf(hwnd);
    if (g_count >= TABLE_LIMIT) return NULL;
    while (g_table[i].hwnd != NULL) i = (i + 1) & (TABLE_SIZE - 1);
    g_table[i].hwnd = hwnd;
    g_table[i].proc = NULL;
    g_table[i].role = ROLE_NONE;
    g_table[i].flags = 0;
    ++g_count;
    return &g_table[i];
}

/* Removal with backward shift: later entries of the probe run move up. */
static void removeEntry(Entry* e) {
    unsigned i = (unsigned)(e - g_table), j = i;
    g_table[i].hwnd = NULL;
    --g_count;
    for (;;) {
        unsigned k;
        j = (j + 1) & (TABLE_SIZE - 1);
        if (g_table[j].hwnd == NULL) return;
        k = slotOf(g_table[j].hwnd);
        /* Entry j stays when its home slot k lies cyclically in (i, j]. */
        if (i <= j ? (i < k && k <= j) : (i < k || k <= j)) continue;
        g_table[i] = g_table[j];
        g_table[j].hwnd = NULL;
        i = j;
    }
}

/* ------------------------------------------------------------------------ */
/* Kinds of windows */

static int sameAscii(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
        if (x != y) return 0;
        if (x == 0) return 1;
    }
}

static int roleOf(HWND hwnd) {
    static const char* const controls[] = {"Static",
                                           "ScrollBar",
                                           "ComboBox",
                                           "ComboLBox",
                                           "SysHeader32",
                                           "msctls_trackbar32",
                                           "msctls_updown32",
                                           "SysTabControl32",
                                           "ToolbarWindow32",
                                           "ReBarWindow32",
                                           "SysLink",
                                           "SysIPAddress32",
                                           "SysDateTimePick32",
                                           "SysMonthCal32",
                                           "RichEdit20A",
                                           "RichEdit20W",
                                           "RICHEDIT50W",
                                           "SysAnimate32",
                                           "ComboBoxEx32",
                                           "msctls_hotkey32",
                                           "SysPager",
                                           "NativeFontCtl"};
    static const char* const untouched[] = {"#32768",
                                            "#32769",
                                            "#32771",
                                            "#32772",
                                            "tooltips_class32",
                                            "IME",
                                            "MSCTFIME UI",
                                            "Message",
                                            "OleMainThreadWndClass",
                                            "OleDdeWndClass",
                                            "CicMarshalWndClass"};
    char name[64];
    unsigned i;
    if (GetClassNameA(hwnd, name, sizeof(name)) <= 0) return ROLE_NONE;
    for (i = 0; i < sizeof(untouched) / sizeof(untouched[0]); ++i) {
        if (sameAscii(name, untouched[i])) return ROLE_NONE;
    }
    if (sameAscii(name, "Button")) {
        LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
        return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? ROLE_PUSH : ROLE_CONTROL;
    }
    if (sameAscii(name, "Edit")) return ROLE_EDIT;
    if (sameAscii(name, "ListBox")) return ROLE_LISTBOX;
    if (sameAscii(name, WC_LISTVIEWA)) return ROLE_LISTVIEW;
    if (sameAscii(name, WC_TREEVIEWA)) return ROLE_TREEVIEW;
    if (sameAscii(name, STATUSCLASSNAMEA)) return ROLE_STATUS;
    if (sameAscii(name, PROGRESS_CLASSA)) return ROLE_PROGRESS;
    for (i = 0; i < sizeof(controls) / sizeof(controls[0]); ++i) {
        if (sameAscii(name, controls[i])) return ROLE_CONTROL;
    }
    return ROLE_CONTAINER;
}

static int isContainer(HWND hwnd) {
    Entry* e = findEntry(hwnd);
    return e != NULL && e->role == ROLE_CONTAINER;
}

static LRESULT callOriginal(WNDPROC proc, int unicode, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    return unicode ? CallWindowProcW(proc, hwnd, msg, w, l)
                   : CallWindowProcA(proc, hwnd, msg, w, l);
}

/* ------------------------------------------------------------------------ */
/* Applying the skin to one window */

static int isStockFont(HFONT font) {
    return font == NULL || font == (HFONT)GetStockObject(DEFAULT_GUI_FONT) ||
           font == (HFONT)GetStockObject(SYSTEM_FONT) ||
           font == (HFONT)GetStockObject(ANSI_VAR_FONT);
}

/* Sets what a control keeps itself: colours, font, owner drawing. */
static void applyToControl(HWND hwnd, Entry* e) {
    WNDPROC proc = e->proc;
    int unicode = e->flags & FLAG_UNICODE;
    switch (e->role) {
        case ROLE_PUSH:
            if (!(e->flags & FLAG_OWNERDRAWN) && isContainer(GetParent(hwnd))) {
                LONG style = GetWindowLongW(hwnd, GWL_STYLE);
                e->flags |= FLAG_OWNERDRAWN;
                if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) e->flags |= FLAG_DEFAULT;
                callOriginal(proc, unicode, hwnd, BM_SETSTYLE,
                             (style & ~BS_TYPEMASK) | BS_OWNERDRAW, TRUE);
            }
            break;
        case ROLE_LISTVIEW:
            SendMessageW(hwnd, LVM_SETBKCOLOR, 0, (LPARAM)g_skin.color[QVSKIN_LIST]);
            SendMessageW(hwnd, LVM_SETTEXTBKCOLOR, 0, (LPARAM)g_skin.color[QVSKIN_LIST]);
            SendMessageW(hwnd, LVM_SETTEXTCOLOR, 0, (LPARAM)g_skin.color[QVSKIN_LIST_TEXT]);
            break;
        case ROLE_TREEVIEW:
            SendMessageW(hwnd, TVM_SETBKCOLOR, 0, (LPARAM)g_skin.color[QVSKIN_LIST]);
            SendMessageW(hwnd, TVM_SETTEXTCOLOR, 0, (LPARAM)g_skin.color[QVSKIN_LIST_TEXT]);
            break;
        case ROLE_STATUS:
            SendMessageW(hwnd, SB_SETBKCOLOR, 0, (LPARAM)g_skin.color[QVSKIN_STATUS]);
            break;
        case ROLE_PROGRESS:
            SendMessageW(hwnd, PBM_SETBARCOLOR, 0, (LPARAM)g_skin.color[QVSKIN_PROGRESS]);
            SendMessageW(hwnd, PBM_SETBKCOLOR, 0, (LPARAM)g_skin.color[QVSKIN_PROGRESS_BACK]);
            break;
        default:
            break;
    }
    if (e->role != ROLE_CONTAINER && g_font != NULL &&
        isStockFont((HFONT)SendMessageW(hwnd, WM_GETFONT, 0, 0))) {
        SendMessageW(hwnd, WM_SETFONT, (WPARAM)g_font, FALSE);
    }
}

static LRESULT CALLBACK skinProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

/* Subclasses a window of the given role; the entry, or NULL when the table is full. */
static Entry* subclass(HWND hwnd, int role) {
    Entry* e = findEntry(hwnd);
    LONG_PTR old;
    int unicode;
    if (e != NULL) return e;
    e = addEntry(hwnd);
    if (e == NULL) return NULL;
    unicode = IsWindowUnicode(hwnd) ? 1 : 0;
    e->role = (unsigned char)role;
    e->flags = unicode ? FLAG_UNICODE : 0;
    old = unicode ? SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)skinProc)
                  : SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)skinProc);
    e = findEntry(hwnd);
    if (e == NULL) return NULL;
    if (old == 0) {
        removeEntry(e);
        return NULL;
    }
    e->proc = (WNDPROC)old;
    return e;
}

/* ------------------------------------------------------------------------ */
/* The subclass procedure */

static LRESULT CALLBACK skinProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    Entry* e = findEntry(hwnd);
    WNDPROC proc;
    int unicode, role, flags;
    LRESULT result;
    if (e == NULL) return DefWindowProcW(hwnd, msg, w, l);
    proc = e->proc;
    unicode = e->flags & FLAG_UNICODE;
    role = e->role;
    flags = e->flags;

    switch (msg) {
        case WM_NCDESTROY:
            result = callOriginal(proc, unicode, hwnd, msg, w, l);
            e = findEntry(hwnd);
            if (e != NULL) removeEntry(e);
            return result;
        case WM_CREATE:
            result = callOriginal(proc, unicode, hwnd, msg, w, l);
            if (result != -1 && role != ROLE_CONTAINER && (e = findEntry(hwnd)) != NULL) {
                if (role == ROLE_EDIT && (((const CREATESTRUCTW*)l)->style & WS_BORDER) &&
                    !(GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER) &&
                    !(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
                    e->flags |= FLAG_CLIENT_BORDER;
                }
                applyToControl(hwnd, e);
            }
            return result;
        case WM_SETFONT:
            if (role != ROLE_CONTAINER && g_font != NULL && isStockFont((HFONT)w))
                w = (WPARAM)g_font;
            break;
        default:
            break;
    }

    switch (role) {
        case ROLE_CONTAINER:
            switch (msg) {
                case WM_ERASEBKGND: {
                    RECT r;
                    GetClientRect(hwnd, &r);
                    FillRect((HDC)w, &r, g_brush[QVSKIN_WINDOW]);
                    return 1;
                }
                case WM_CTLCOLOREDIT:
                case WM_CTLCOLORLISTBOX:
                case WM_CTLCOLORSTATIC:
                case WM_CTLCOLORBTN:
                case WM_CTLCOLORDLG:
                    return controlColors(msg, (HDC)w, (HWND)l);
                case WM_DRAWITEM: {
                    const DRAWITEMSTRUCT* d = (const DRAWITEMSTRUCT*)l;
                    Entry* item = d->CtlType == ODT_BUTTON ? findEntry(d->hwndItem) : NULL;
                    if (item != NULL && (item->flags & FLAG_OWNERDRAWN)) {
                        paintButton(d, item->flags);
                        return TRUE;
                    }
                    break;
                }
                default:
                    break;
            }
            break;
        case ROLE_PUSH:
            if (!(flags & FLAG_OWNERDRAWN)) break;
            switch (msg) {
                case BM_SETSTYLE: {
                    LONG type = (LONG)w & BS_TYPEMASK;
                    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
                        e->flags =
                            (unsigned char)(type == BS_DEFPUSHBUTTON ? flags | FLAG_DEFAULT
                                                                     : flags & ~FLAG_DEFAULT);
                        w = (w & ~(WPARAM)BS_TYPEMASK) | BS_OWNERDRAW;
                    } else {
                        e->flags = (unsigned char)(flags & ~(FLAG_OWNERDRAWN | FLAG_DEFAULT));
                    }
                    break;
                }
                case WM_GETDLGCODE:
                    result = callOriginal(proc, unicode, hwnd, msg, w, l);
                    result &= ~(LRESULT)(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
                    return result | DLGC_BUTTON |
                           ((flags & FLAG_DEFAULT) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
                case WM_LBUTTONDBLCLK: /* owner-drawn buttons would report a double click instead */
                    msg = WM_LBUTTONDOWN;
                    break;
                case WM_MOUSEMOVE:
                    if (!(flags & FLAG_HOT)) {
                        TRACKMOUSEEVENT track;
                        track.cbSize = sizeof(track);
                        track.dwFlags = TME_LEAVE;
                        track.hwndTrack = hwnd;
                        track.dwHoverTime = 0;
                        e->flags |= FLAG_HOT;
                        TrackMouseEvent(&track);
                        InvalidateRect(hwnd, NULL, FALSE);
                    }
                    break;
                case WM_MOUSELEAVE:
                    e->flags &= (unsigned char)~FLAG_HOT;
                    InvalidateRect(hwnd, NULL, FALSE);
                    break;
                default:
                    break;
            }
            break;
        case ROLE_EDIT:
        case ROLE_LISTBOX:
        case ROLE_LISTVIEW:
        case ROLE_TREEVIEW:
            switch (msg) {
                case WM_NCPAINT:
                case WM_PAINT:
                case WM_SETFOCUS:
                case WM_KILLFOCUS:
                    result = callOriginal(proc, unicode, hwnd, msg, w, l);
                    e = findEntry(hwnd);
                    if (e == NULL) return result;
                    if ((e->flags & FLAG_BORDER_UNKNOWN) && msg == WM_PAINT) {
                        e->flags &= (unsigned char)~FLAG_BORDER_UNKNOWN;
                        if (drawsClientFrame(hwnd)) e->flags |= FLAG_CLIENT_BORDER;
                    }
                    if (msg != WM_PAINT || (e->flags & FLAG_CLIENT_BORDER))
                        paintFrame(hwnd, role, e->flags);
                    return result;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return callOriginal(proc, unicode, hwnd, msg, w, l);
}

/* ------------------------------------------------------------------------ */
/* Hook and attach */

static LRESULT CALLBACK cbtProc(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_CREATEWND && g_attached) {
        HWND hwnd = (HWND)w;
        int role = roleOf(hwnd);
        if (role != ROLE_NONE) subclass(hwnd, role); /* the rest when WM_CREATE has run */
    }
    return CallNextHookEx(g_hook, code, w, l);
}

/* A window that existed before attaching: subclassed and skinned at once. */
static BOOL CALLBACK skinExisting(HWND hwnd, LPARAM unused) {
    int role = roleOf(hwnd);
    Entry* e;
    (void)unused;
    if (role == ROLE_NONE) return TRUE;
    e = subclass(hwnd, role);
    if (e == NULL) return TRUE;
    if (role == ROLE_EDIT && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER) &&
        !(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) {
        e->flags |= FLAG_BORDER_UNKNOWN;
    }
    if (role != ROLE_CONTAINER) applyToControl(hwnd, e);
    return TRUE;
}

static BOOL CALLBACK skinTopLevel(HWND hwnd, LPARAM unused) {
    skinExisting(hwnd, unused);
    EnumChildWindows(hwnd, skinExisting, 0);
    RedrawWindow(hwnd, NULL, NULL, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

static BOOL CALLBACK redrawTopLevel(HWND hwnd, LPARAM unused) {
    (void)unused;
    RedrawWindow(hwnd, NULL, NULL, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

static void freeResources(HBRUSH* brushes, HPEN* pens, HFONT font) {
    int i;
    for (i = 0; i < QVSKIN_COLOR_COUNT; ++i) {
        if (brushes[i] != NULL) DeleteObject(brushes[i]);
    }
    if (pens[0] != NULL) DeleteObject(pens[0]);
    if (pens[1] != NULL) DeleteObject(pens[1]);
    if (font != NULL) DeleteObject(font);
}

static HFONT createFont(const QvSkin* skin) {
    WCHAR face[LF_FACESIZE];
    int n;
    if (skin->face[0] == 0) return NULL;
    n = MultiByteToWideChar(CP_UTF8, 0, skin->face, -1, face, LF_FACESIZE);
    if (n <= 0) return NULL;
    return CreateFontW(-skin->fontSize, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

/* Controls that wear the old font get the new one (a second attach). */
static void replaceFont(HFONT old, HFONT font) {
    int i;
    for (i = 0; i < TABLE_SIZE; ++i) {
        HWND hwnd = g_table[i].hwnd;
        if (hwnd != NULL && g_table[i].role != ROLE_CONTAINER &&
            (HFONT)SendMessageW(hwnd, WM_GETFONT, 0, 0) == old) {
            SendMessageW(hwnd, WM_SETFONT,
                         (WPARAM)(font != NULL ? font : GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        }
    }
}

/* Reads the skin data and skins the calling thread's windows, those it has and
 * those it will create. 1 when the skin is attached; 0 when the data is no
 * skin file or the hook cannot be installed (nothing changes then). A second
 * call with other data changes the look of every skinned window. The further
 * arguments the program passes (all 0) are not looked at. */
__declspec(dllexport) int WINAPI SkinH_AttachRes(const unsigned char* data, int length) {
    QvSkin skin;
    HBRUSH brushes[QVSKIN_COLOR_COUNT], oldBrushes[QVSKIN_COLOR_COUNT];
    HPEN pens[2], oldPens[2];
    HFONT font, oldFont;
    int i;
    if (!qvskin_parse(data, length, &skin)) return 0;
    if (g_attached && g_thread != GetCurrentThreadId()) return 0;
    if (!g_attached) {
        g_hook = SetWindowsHookExW(WH_CBT, cbtProc, NULL, GetCurrentThreadId());
        if (g_hook == NULL) return 0;
        g_thread = GetCurrentThreadId();
    }
    for (i = 0; i < QVSKIN_COLOR_COUNT; ++i) brushes[i] = CreateSolidBrush(skin.color[i]);
    pens[0] = CreatePen(PS_SOLID, 1, skin.color[QVSKIN_BUTTON_BORDER]);
    pens[1] = CreatePen(PS_SOLID, 1, skin.color[QVSKIN_FOCUS]);
    font = createFont(&skin);

    for (i = 0; i < QVSKIN_COLOR_COUNT; ++i) {
        oldBrushes[i] = g_brush[i];
        g_brush[i] = brushes[i];
    }
    oldPens[0] = g_borderPen;
    oldPens[1] = g_focusPen;
    g_borderPen = pens[0];
    g_focusPen = pens[1];
    oldFont = g_font;
    g_font = font;
    g_skin = skin;

    if (g_attached) {
        if (oldFont != NULL) replaceFont(oldFont, font);
        for (i = 0; i < TABLE_SIZE; ++i) {
            if (g_table[i].hwnd != NULL && g_table[i].role != ROLE_CONTAINER) {
                applyToControl(g_table[i].hwnd, &g_table[i]);
            }
        }
        EnumThreadWindows(g_thread, redrawTopLevel, 0);
        freeResources(oldBrushes, oldPens, oldFont);
        return 1;
    }
    g_attached = 1;
    EnumThreadWindows(g_thread, skinTopLevel, 0);
    return 1;
}

/* Gives every skinned window back what it had and removes the hook. */
static void detachSkin(void) {
    HPEN pens[2];
    int i;
    if (!g_attached) return;
    if (g_hook != NULL) UnhookWindowsHookEx(g_hook);
    g_hook = NULL;
    g_attached = 0;
    /* First every procedure goes back, so that no message of the steps below
     * passes through the skin while its table changes. */
    for (i = 0; i < TABLE_SIZE; ++i) {
        const Entry* e = &g_table[i];
        if (e->hwnd == NULL) continue;
        /* Read with the same character set it was set with: the other one
         * gives a translating stand-in instead of the procedure. */
        if (e->flags & FLAG_UNICODE) {
            if ((WNDPROC)GetWindowLongPtrW(e->hwnd, GWLP_WNDPROC) == skinProc) {
                SetWindowLongPtrW(e->hwnd, GWLP_WNDPROC, (LONG_PTR)e->proc);
            }
        } else if ((WNDPROC)GetWindowLongPtrA(e->hwnd, GWLP_WNDPROC) == skinProc) {
            SetWindowLongPtrA(e->hwnd, GWLP_WNDPROC, (LONG_PTR)e->proc);
        }
    }
    for (i = 0; i < TABLE_SIZE; ++i) {
        const Entry* e = &g_table[i];
        HWND hwnd = e->hwnd;
        if (hwnd == NULL || !IsWindow(hwnd)) continue;
        switch (e->role) {
            case ROLE_PUSH:
                if (e->flags & FLAG_OWNERDRAWN) {
                    SendMessageW(hwnd, BM_SETSTYLE,
                                 (e->flags & FLAG_DEFAULT) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                                 TRUE);
                }
                break;
            case ROLE_LISTVIEW:
                SendMessageW(hwnd, LVM_SETBKCOLOR, 0, (LPARAM)GetSysColor(COLOR_WINDOW));
                SendMessageW(hwnd, LVM_SETTEXTBKCOLOR, 0, (LPARAM)GetSysColor(COLOR_WINDOW));
                SendMessageW(hwnd, LVM_SETTEXTCOLOR, 0, (LPARAM)GetSysColor(COLOR_WINDOWTEXT));
                break;
            case ROLE_TREEVIEW:
                SendMessageW(hwnd, TVM_SETBKCOLOR, 0, (LPARAM)-1);
                SendMessageW(hwnd, TVM_SETTEXTCOLOR, 0, (LPARAM)-1);
                break;
            case ROLE_STATUS:
                SendMessageW(hwnd, SB_SETBKCOLOR, 0, (LPARAM)CLR_DEFAULT);
                break;
            case ROLE_PROGRESS:
                SendMessageW(hwnd, PBM_SETBARCOLOR, 0, (LPARAM)CLR_DEFAULT);
                SendMessageW(hwnd, PBM_SETBKCOLOR, 0, (LPARAM)CLR_DEFAULT);
                break;
            default:
                break;
        }
        if (g_font != NULL && (HFONT)SendMessageW(hwnd, WM_GETFONT, 0, 0) == g_font) {
            SendMessageW(hwnd, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), FALSE);
        }
    }
    for (i = 0; i < TABLE_SIZE; ++i) g_table[i].hwnd = NULL;
    g_count = 0;
    EnumThreadWindows(g_thread, redrawTopLevel, 0);
    pens[0] = g_borderPen;
    pens[1] = g_focusPen;
    freeResources(g_brush, pens, g_font);
    for (i = 0; i < QVSKIN_COLOR_COUNT; ++i) g_brush[i] = NULL;
    g_borderPen = g_focusPen = NULL;
    g_font = NULL;
}

/* The entry point (no C runtime): only the detach matters. */
BOOL WINAPI SkinLibraryEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_DETACH) detachSkin();
    return TRUE;
}
