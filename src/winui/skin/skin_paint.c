/* The skin library's painting: the push buttons it draws, the flat frames of
 * edit boxes and lists, and the colours it answers WM_CTLCOLOR* with. */
#include <windows.h>
#include <commctrl.h>

#include "skin_library.h"

/* ------------------------------------------------------------------------ */
/* Painting */

static COLORREF mix(COLORREF a, COLORREF b, int step, int steps) {
    int r = GetRValue(a) + (GetRValue(b) - GetRValue(a)) * step / steps;
    int g = GetGValue(a) + (GetGValue(b) - GetGValue(a)) * step / steps;
    int bl = GetBValue(a) + (GetBValue(b) - GetBValue(a)) * step / steps;
    return RGB(r, g, bl);
}

static void fillGradient(HDC dc, const RECT* r, COLORREF top, COLORREF bottom) {
    int height = r->bottom - r->top, y;
    for (y = 0; y < height; ++y) {
        RECT row;
        row.left = r->left;
        row.right = r->right;
        row.top = r->top + y;
        row.bottom = row.top + 1;
        SetBkColor(dc, mix(top, bottom, y, height > 1 ? height - 1 : 1));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &row, NULL, 0, NULL);
    }
}

void paintButton(const DRAWITEMSTRUCT* d, int flags) {
    HDC dc = d->hDC;
    RECT r = d->rcItem, text;
    int pressed = (d->itemState & ODS_SELECTED) != 0;
    int disabled = (d->itemState & ODS_DISABLED) != 0;
    int focused = (d->itemState & ODS_FOCUS) != 0;
    int hot = (flags & FLAG_HOT) != 0 && !disabled;
    int radius = g_skin.corner * 2, top, bottom, saved;
    LONG style = GetWindowLongW(d->hwndItem, GWL_STYLE);
    WCHAR caption[256];
    HFONT font;
    HRGN face;
    UINT format = DT_CENTER | DT_NOCLIP;

    top = pressed ? QVSKIN_BUTTON_PRESSED_TOP : hot ? QVSKIN_BUTTON_HOT_TOP : QVSKIN_BUTTON_TOP;
    bottom = pressed ? QVSKIN_BUTTON_PRESSED_BOTTOM
             : hot   ? QVSKIN_BUTTON_HOT_BOTTOM
                     : QVSKIN_BUTTON_BOTTOM;
    saved = SaveDC(dc);
    FillRect(dc, &r, g_brush[QVSKIN_WINDOW]); /* what shows beside the rounded corners */
    face = CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, radius + 1, radius + 1);
    if (face != NULL) ExtSelectClipRgn(dc, face, RGN_AND);
    fillGradient(dc, &r, g_skin.color[top], g_skin.color[bottom]);
    SelectClipRgn(dc, NULL);
    RestoreDC(dc, saved);
    if (face != NULL) DeleteObject(face);

    saved = SaveDC(dc);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SelectObject(dc, focused || (flags & FLAG_DEFAULT) ? g_focusPen : g_borderPen);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, radius, radius);

    caption[0] = 0;
    GetWindowTextW(d->hwndItem, caption, sizeof(caption) / sizeof(caption[0]));
    font = (HFONT)SendMessageW(d->hwndItem, WM_GETFONT, 0, 0);
    if (font != NULL) SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, g_skin.color[disabled ? QVSKIN_DISABLED_TEXT : QVSKIN_BUTTON_TEXT]);
    text = r;
    InflateRect(&text, -4, -2);
    if (pressed) OffsetRect(&text, 1, 1);
    if (style & BS_MULTILINE) {
        RECT need = text;
        int shift;
        DrawTextW(dc, caption, -1, &need, format | DT_WORDBREAK | DT_CALCRECT);
        shift = ((text.bottom - text.top) - (need.bottom - need.top)) / 2;
        if (shift > 0) text.top += shift;
        format |= DT_WORDBREAK;
    } else {
        format |= DT_VCENTER | DT_SINGLELINE;
    }
    DrawTextW(dc, caption, -1, &text, format);
    RestoreDC(dc, saved);
}

/* The flat frame of an edit box or a list: in the non-client area where the
 * control has its frame there, otherwise (an edit box that draws a one-pixel
 * frame itself) over the edge of its client area. */
void paintFrame(HWND hwnd, int role, int flags) {
    LONG style = GetWindowLongW(hwnd, GWL_STYLE), ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
    int width = ((style & WS_BORDER) ? 1 : 0) + ((ex & WS_EX_CLIENTEDGE) ? 2 : 0), i;
    HBRUSH line =
        role == ROLE_EDIT && GetFocus() == hwnd ? g_brush[QVSKIN_FOCUS] : g_brush[QVSKIN_BORDER];
    HBRUSH inner = g_brush[role == ROLE_EDIT ? QVSKIN_EDIT : QVSKIN_LIST];
    RECT r;
    HDC dc;
    if (width > 0) {
        dc = GetWindowDC(hwnd);
        GetWindowRect(hwnd, &r);
        OffsetRect(&r, -r.left, -r.top);
    } else if (flags & FLAG_CLIENT_BORDER) {
        dc = GetDC(hwnd);
        GetClientRect(hwnd, &r);
        width = 1;
    } else {
        return;
    }
    if (dc == NULL) return;
    FrameRect(dc, &r, line);
    for (i = 1; i < width; ++i) {
        InflateRect(&r, -1, -1);
        FrameRect(dc, &r, inner);
    }
    ReleaseDC(hwnd, dc);
}

/* An edit box found at attach time whose style shows no frame: does it draw
 * the platform's one-pixel frame in its client area? Looked at once, on the
 * first paint after attaching. */
int drawsClientFrame(HWND hwnd) {
    COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    RECT r;
    HDC dc;
    int found;
    GetClientRect(hwnd, &r);
    if (r.right < 4 || r.bottom < 4) return 0;
    dc = GetDC(hwnd);
    if (dc == NULL) return 0;
    found = GetPixel(dc, 0, r.bottom / 2) == frame &&
            GetPixel(dc, r.right - 1, r.bottom / 2) == frame &&
            GetPixel(dc, r.right / 2, 0) == frame && GetPixel(dc, 1, r.bottom / 2) != frame;
    ReleaseDC(hwnd, dc);
    return found;
}

/* ------------------------------------------------------------------------ */
/* Colours of WM_CTLCOLOR* */

static LRESULT colors(HDC dc, int back, int text) {
    SetTextColor(dc, g_skin.color[text]);
    SetBkColor(dc, g_skin.color[back]);
    return (LRESULT)g_brush[back];
}

LRESULT controlColors(UINT msg, HDC dc, HWND control) {
    Entry* e;
    switch (msg) {
        case WM_CTLCOLOREDIT:
            return colors(dc, QVSKIN_EDIT, QVSKIN_EDIT_TEXT);
        case WM_CTLCOLORLISTBOX:
            return colors(dc, QVSKIN_LIST, QVSKIN_LIST_TEXT);
        case WM_CTLCOLORSTATIC: /* also read-only and disabled edit boxes */
            e = findEntry(control);
            if (e != NULL && e->role == ROLE_EDIT) return colors(dc, QVSKIN_EDIT, QVSKIN_EDIT_TEXT);
            return colors(dc, QVSKIN_WINDOW, QVSKIN_WINDOW_TEXT);
        default: /* buttons, dialogs */
            return colors(dc, QVSKIN_WINDOW, QVSKIN_WINDOW_TEXT);
    }
}
