// The input box: a modal dialog asking for one line of text.
#pragma once

#include <windows.h>

#include <string>

namespace qv {

// Control ids of the input box, for the tests that answer it.
inline constexpr int kInputBoxPromptId = 1001;
inline constexpr int kInputBoxEditId = 1002;

// Shows a modal dialog (class "#32770", caption `title`) with `prompt` as a
// multi-line text, an empty one-line edit field and the buttons "确定" (OK)
// and "取消" (Cancel). `owner` is disabled while the dialog is open. Enter
// answers OK; Esc and the close box answer Cancel. On OK returns true and sets
// `text` to what was entered; on Cancel returns false and leaves `text` as it
// was.
bool inputBox(HWND owner, const std::string& prompt, const std::string& title, std::string& text);

}  // namespace qv
