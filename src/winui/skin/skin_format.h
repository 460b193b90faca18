/* The skin file of Quorvane's skin library and its reader.
 *
 * Written in the common subset of C and C++: the skin library (C, without the
 * C runtime) reads skin files with it, and the native tests and the fuzz target
 * (C++) check the reader. It calls no library function.
 *
 * Format: UTF-8 text, lines ending in LF or CR LF, at most 64 KiB.
 *
 *     QVSKIN 1                  the first line (blanks around it and an UTF-8 byte order mark
 *                               before it are allowed)
 *     # comment                 lines starting with '#' or ';' are comments; blank lines are
 * skipped key = value               blanks and tabs around key and value are dropped
 *
 * Keys (lower case, compared exactly):
 *     window, window.text        background and text of windows, dialogs, labels, check boxes
 *     edit, edit.text            edit boxes
 *     list, list.text            list boxes, list views, tree views
 *     border, focus              the flat frame of edit boxes and lists; the frame of the focused
 * one button.top, button.bottom  face of a push button, a vertical gradient from top to bottom
 *     button.hot.top, button.hot.bottom           under the mouse
 *     button.pressed.top, button.pressed.bottom   pressed
 *     button.border, button.text, disabled.text   frame and caption of push buttons; disabled
 * captions status                     status bars progress, progress.back    progress bars: the bar
 * and its background each a colour "#RRGGBB" (six hexadecimal digits, either case); font face name
 * of the controls' font (at most 63 bytes); empty: the program's fonts are kept font.size its
 * character height in pixels, 6 to 72 corner                     corner radius of push buttons in
 * pixels, 0 to 12 name                       the skin's name; not used
 *
 * A key given twice takes its last value. Unknown keys, lines without '=' and
 * values out of form or range are passed over, and the key keeps its default
 * (qvskin_defaults: the platform's classic light grey look, no font). A file
 * whose first line is not the header is refused as a whole.
 */
#ifndef QV_SKIN_FORMAT_H
#define QV_SKIN_FORMAT_H

enum QvSkinColorIndex {
    QVSKIN_WINDOW,
    QVSKIN_WINDOW_TEXT,
    QVSKIN_EDIT,
    QVSKIN_EDIT_TEXT,
    QVSKIN_LIST,
    QVSKIN_LIST_TEXT,
    QVSKIN_BORDER,
    QVSKIN_FOCUS,
    QVSKIN_BUTTON_TOP,
    QVSKIN_BUTTON_BOTTOM,
    QVSKIN_BUTTON_HOT_TOP,
    QVSKIN_BUTTON_HOT_BOTTOM,
    QVSKIN_BUTTON_PRESSED_TOP,
    QVSKIN_BUTTON_PRESSED_BOTTOM,
    QVSKIN_BUTTON_BORDER,
    QVSKIN_BUTTON_TEXT,
    QVSKIN_DISABLED_TEXT,
    QVSKIN_STATUS,
    QVSKIN_PROGRESS,
    QVSKIN_PROGRESS_BACK,
    QVSKIN_COLOR_COUNT
};

#define QVSKIN_MAX_BYTES 65536L
#define QVSKIN_FACE_BYTES 64

typedef struct QvSkin {
    unsigned long color[QVSKIN_COLOR_COUNT]; /* 0x00BBGGRR, the platform's colour form */
    char face[QVSKIN_FACE_BYTES];            /* UTF-8, zero-terminated; empty: no font */
    int fontSize;                            /* character height in pixels */
    int corner;                              /* corner radius of push buttons */
} QvSkin;

/* 0x00BBGGRR from red, green and blue. */
static inline unsigned long qvskin_rgb(unsigned r, unsigned g, unsigned b) {
    return (unsigned long)(r & 0xFF) | ((unsigned long)(g & 0xFF) << 8) |
           ((unsigned long)(b & 0xFF) << 16);
}

/* The key's name and colour index; NULL past the last. */
static inline const char* qvskin_color_key(int index) {
    static const char* const keys[QVSKIN_COLOR_COUNT] = {"window",
                                                         "window.text",
                                                         "edit",
                                                         "edit.text",
                                                         "list",
                                                         "list.text",
                                                         "border",
                                                         "focus",
                                                         "button.top",
                                                         "button.bottom",
                                                         "button.hot.top",
                                                         "button.hot.bottom",
                                                         "button.pressed.top",
                                                         "button.pressed.bottom",
                                                         "button.border",
                                                         "button.text",
                                                         "disabled.text",
                                                         "status",
                                                         "progress",
                                                         "progress.back"};
    return index >= 0 && index < QVSKIN_COLOR_COUNT ? keys[index] : 0;
}

static inline void qvskin_defaults(QvSkin* skin) {
    static const unsigned char rgb[QVSKIN_COLOR_COUNT][3] = {
        {0xF0, 0xF0, 0xF0}, {0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00},
        {0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}, {0x80, 0x80, 0x80}, {0x00, 0x78, 0xD7},
        {0xF0, 0xF0, 0xF0}, {0xE0, 0xE0, 0xE0}, {0xF8, 0xF8, 0xF8}, {0xE8, 0xE8, 0xE8},
        {0xD0, 0xD0, 0xD0}, {0xD8, 0xD8, 0xD8}, {0x80, 0x80, 0x80}, {0x00, 0x00, 0x00},
        {0x80, 0x80, 0x80}, {0xF0, 0xF0, 0xF0}, {0x00, 0x78, 0xD7}, {0xE6, 0xE6, 0xE6}};
    int i;
    for (i = 0; i < QVSKIN_COLOR_COUNT; ++i)
        skin->color[i] = qvskin_rgb(rgb[i][0], rgb[i][1], rgb[i][2]);
    for (i = 0; i < QVSKIN_FACE_BYTES; ++i) skin->face[i] = 0;
    skin->fontSize = 12;
    skin->corner = 3;
}

/* Are the n bytes at s equal to the zero-terminated text t? */
static inline int qvskin_equals(const unsigned char* s, long n, const char* t) {
    long i;
    for (i = 0; i < n; ++i) {
        if (t[i] == 0 || (unsigned char)t[i] != s[i]) return 0;
    }
    return t[n] == 0;
}

static inline int qvskin_hex_digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* "#RRGGBB" into *color; 0 when the value is out of form. */
static inline int qvskin_read_color(const unsigned char* s, long n, unsigned long* color) {
    unsigned v[3];
    int i;
    if (n != 7 || s[0] != '#') return 0;
    for (i = 0; i < 3; ++i) {
        int hi = qvskin_hex_digit(s[1 + 2 * i]), lo = qvskin_hex_digit(s[2 + 2 * i]);
        if (hi < 0 || lo < 0) return 0;
        v[i] = (unsigned)(hi * 16 + lo);
    }
    *color = qvskin_rgb(v[0], v[1], v[2]);
    return 1;
}

/* A decimal number from low to high into *value; 0 when out of form or range. */
static inline int qvskin_read_number(const unsigned char* s, long n, int low, int high,
                                     int* value) {
    long i;
    int v = 0;
    if (n < 1 || n > 3) return 0;
    for (i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
    }
    if (v < low || v > high) return 0;
    *value = v;
    return 1;
}

static inline int qvskin_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }

/* Applies one line "key = value" (blanks already dropped at both ends). */
static inline void qvskin_apply_line(QvSkin* skin, const unsigned char* s, long n) {
    long eq = 0, keyEnd, valueAt;
    int i;
    while (eq < n && s[eq] != '=') ++eq;
    if (eq == n) return;
    keyEnd = eq;
    while (keyEnd > 0 && qvskin_blank(s[keyEnd - 1])) --keyEnd;
    valueAt = eq + 1;
    while (valueAt < n && qvskin_blank(s[valueAt])) ++valueAt;
    for (i = 0; i < QVSKIN_COLOR_COUNT; ++i) {
        if (qvskin_equals(s, keyEnd, qvskin_color_key(i))) {
            qvskin_read_color(s + valueAt, n - valueAt, &skin->color[i]);
            return;
        }
    }
    if (qvskin_equals(s, keyEnd, "font")) {
        long k;
        if (n - valueAt >= QVSKIN_FACE_BYTES) return;
        for (k = 0; k < n - valueAt; ++k) {
            if (s[valueAt + k] == 0) return;
        }
        for (k = 0; k < n - valueAt; ++k) skin->face[k] = (char)s[valueAt + k];
        skin->face[n - valueAt] = 0;
    } else if (qvskin_equals(s, keyEnd, "font.size")) {
        qvskin_read_number(s + valueAt, n - valueAt, 6, 72, &skin->fontSize);
    } else if (qvskin_equals(s, keyEnd, "corner")) {
        qvskin_read_number(s + valueAt, n - valueAt, 0, 12, &skin->corner);
    }
}

/* Reads the skin file in `length` bytes at `data` into *skin (defaults first).
 * 1 when it is a skin file; 0, with *skin left at the defaults, when the data
 * is missing, longer than QVSKIN_MAX_BYTES or does not begin with the header. */
static inline int qvskin_parse(const unsigned char* data, long length, QvSkin* skin) {
    long at = 0, first = 1;
    qvskin_defaults(skin);
    if (data == 0 || length <= 0 || length > QVSKIN_MAX_BYTES) return 0;
    if (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) at = 3;
    while (at < length) {
        long end = at, from, to;
        while (end < length && data[end] != '\n') ++end;
        from = at;
        to = end;
        while (from < to && qvskin_blank(data[from])) ++from;
        while (to > from && qvskin_blank(data[to - 1])) --to;
        if (first) {
            if (!qvskin_equals(data + from, to - from, "QVSKIN 1")) return 0;
            first = 0;
        } else if (to > from && data[from] != '#' && data[from] != ';') {
            qvskin_apply_line(skin, data + from, to - from);
        }
        at = end + 1;
    }
    return first ? 0 : 1;
}

#endif /* QV_SKIN_FORMAT_H */
