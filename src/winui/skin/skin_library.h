/* What the two sources of the skin library share: the kinds of windows and
 * the table entry of a skinned window (skin_library.c), and the painting and
 * colours (skin_paint.c) that the subclass procedure calls. */
#ifndef QV_SKIN_LIBRARY_H
#define QV_SKIN_LIBRARY_H

#include <windows.h>

#include "skin_format.h"

enum Role {
    ROLE_NONE,
    ROLE_CONTAINER,
    ROLE_PUSH,
    ROLE_EDIT,
    ROLE_LISTBOX,
    ROLE_LISTVIEW,
    ROLE_TREEVIEW,
    ROLE_STATUS,
    ROLE_PROGRESS,
    ROLE_CONTROL
};

enum Flag {
    FLAG_UNICODE = 1,        /* subclassed with the wide-character functions */
    FLAG_OWNERDRAWN = 2,     /* a push button the skin draws */
    FLAG_DEFAULT = 4,        /* ... that is the default push button */
    FLAG_HOT = 8,            /* ... under the mouse */
    FLAG_CLIENT_BORDER = 16, /* an edit box that draws its one-pixel frame in its client area */
    FLAG_BORDER_UNKNOWN =
        32 /* an edit box found at attach time: frame to be found on its next paint */
};

typedef struct Entry {
    HWND hwnd;
    WNDPROC proc;
    unsigned char role;
    unsigned char flags;
} Entry;

/* The skin as attached: its data, brushes of its colours, the frame pens. */
extern QvSkin g_skin;
extern HBRUSH g_brush[QVSKIN_COLOR_COUNT];
extern HPEN g_borderPen, g_focusPen;

/* The entry of a skinned window, or NULL. */
Entry* findEntry(HWND hwnd);

/* skin_paint.c */
void paintButton(const DRAWITEMSTRUCT* d, int flags);
void paintFrame(HWND hwnd, int role, int flags);
int drawsClientFrame(HWND hwnd);
LRESULT controlColors(UINT msg, HDC dc, HWND control);

#endif
