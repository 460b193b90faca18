// The regular-expression replace of the rename workbench ("正则替换…"): every
// match of a pattern in every row's new-name cell replaced (the rule stacks,
// as the removals do).
//
// The pattern is ECMAScript syntax; the replacement may name `$1`-`$9` (a
// group), `$&` (the whole match) and `$$` (a dollar sign). Matching works on
// characters, not bytes: the texts are converted to wide units with the text
// codec, so a "." is one Chinese character, and one character beyond the BMP
// (while a run holds at most 2,048 different ones: each gets one unit of its
// own, in code-point order, from the surrogate range that no converted text
// uses otherwise; beyond that they are surrogate pairs where wide characters
// have 16 bits). "Ignore case" folds the letters of every script with the
// program's case table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "features/workbench/file_table.h"

namespace qv {

struct RegexReplaceResult {
    bool applied = false;  // false: the pattern did not compile, nothing changed
    std::string reason;    // why not (code-page-936 text), empty when applied
    size_t changed = 0;    // texts that changed
};

// Texts longer than this many wide units are left as they are (no file name is
// that long, and matching them would cost the stack dearly).
constexpr size_t kRegexLongestText = 4096;

// Every text with each match of the pattern replaced, in place, when the
// pattern compiles; a text whose bytes spell no character, or whose result
// would not, stays as it is.
RegexReplaceResult regexReplaceTexts(std::vector<std::string>& texts, std::string_view pattern,
                                     std::string_view replacement, bool ignoreCase);

// The rule on every row's new-name cell.
RegexReplaceResult regexReplaceRule(FileTable& table, std::string_view pattern,
                                    std::string_view replacement, bool ignoreCase);

}  // namespace qv
