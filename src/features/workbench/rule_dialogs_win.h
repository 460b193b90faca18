// The small dialogs of the workbench's context menu: "正则替换…" (pattern,
// replacement, ignore case) and "按模板命名…" (one template). Modal "#32770"
// dialogs in the program's dialog font, with Unicode edit boxes: a text in any
// script is taken as it is typed (read back as the program's text).
#pragma once

#include <windows.h>

#include <string>

namespace qv {

// Control ids, for the tests that answer the dialogs.
inline constexpr int kRegexPatternId = 1101;
inline constexpr int kRegexReplacementId = 1102;
inline constexpr int kRegexIgnoreCaseId = 1103;
inline constexpr int kTemplatePromptId = 1201;
inline constexpr int kTemplateEditId = 1202;

inline constexpr const char* kRegexDialogCaption = "正则替换";
inline constexpr const char* kTemplateDialogCaption = "按模板命名";

struct RegexQuery {
    std::string pattern;
    std::string replacement;
    bool ignoreCase = false;
};

// Opens with the query's texts and check box; on OK ("确定", or Enter) sets
// the query to what the dialog shows and returns true; on Cancel ("取消", Esc,
// the close box) returns false and leaves it as it was. `owner` is disabled
// while the dialog is open.
bool regexReplaceDialog(HWND owner, RegexQuery& query);

// The same for the template: opens with `text` in its edit box.
bool nameTemplateDialog(HWND owner, std::string& text);

}  // namespace qv
