// An in-memory dialog template, for the program's small modal dialogs (the
// input box, the workbench's rule dialogs): they are "#32770" dialogs made by
// DialogBoxIndirectParamW, in the program's dialog font, so they look and take
// text (in any script) as every other dialog of the program does.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace qv {

// Predefined control classes of a dialog template.
inline constexpr WORD kButtonClass = 0x0080;
inline constexpr WORD kEditClass = 0x0081;
inline constexpr WORD kStaticClass = 0x0082;

// An in-memory dialog template: a DLGTEMPLATE with its texts, then one
// DWORD-aligned DLGITEMTEMPLATE per control.
class DialogTemplate {
  public:
    DialogTemplate(DWORD style, short width, short height, const std::wstring& font, WORD points) {
        addDword(style);
        addDword(0);  // extended style
        countAt_ = words_.size();
        words_.push_back(0);  // number of controls, counted as they are added
        addShort(0);          // x
        addShort(0);          // y
        addShort(width);
        addShort(height);
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the standard dialog class
        addText(L"");         // the caption is set when the dialog starts
        words_.push_back(points);
        addText(font);
    }

    void addControl(WORD cls, int id, DWORD style, short x, short y, short width, short height,
                    const std::wstring& text) {
        if (words_.size() % 2) words_.push_back(0);  // DWORD alignment
        addDword(style | WS_CHILD | WS_VISIBLE);
        addDword(0);
        addShort(x);
        addShort(y);
        addShort(width);
        addShort(height);
        words_.push_back(static_cast<WORD>(id));
        words_.push_back(0xFFFF);
        words_.push_back(cls);
        addText(text);
        words_.push_back(0);  // no creation data
        ++words_[countAt_];
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

  private:
    void addDword(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void addShort(short value) { words_.push_back(static_cast<WORD>(value)); }
    void addText(const std::wstring& text) {
        for (wchar_t c : text) words_.push_back(static_cast<WORD>(c));
        words_.push_back(0);
    }

    std::vector<WORD> words_;
    size_t countAt_ = 0;
};

// The usual end of a modal dialog: OK (button or Enter) reads the answer
// with readAnswer() and ends the dialog with IDOK; Cancel, Esc and the close
// box end it with IDCANCEL. True when the message was one of these.
template <class ReadAnswer>
bool endOnOkOrCancel(HWND dialog, UINT msg, WPARAM wParam, ReadAnswer readAnswer) {
    const bool ok = msg == WM_COMMAND && LOWORD(wParam) == IDOK;
    const bool cancel = (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || msg == WM_CLOSE;
    if (ok) {
        readAnswer();
        EndDialog(dialog, IDOK);
    } else if (cancel) {
        EndDialog(dialog, IDCANCEL);
    }
    return ok || cancel;
}

}  // namespace qv
