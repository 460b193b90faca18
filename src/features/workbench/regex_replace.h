// The regular-expression replace of the rename workbench ("正则替换…"): every
// match of a pattern in every row's new-name cell replaced (the rule stacks,
// as the removals do).
//
// The engine is PCRE2 (its 16-bit library, built from Debian's source package
// by cmake/pcre2.cmake), the same in every build. The pattern is matched on
// characters, not bytes (the texts become UTF-16; a "." is one Chinese
// character, or one character beyond the BMP), in the syntax JavaScript's
// regular expressions share with PCRE2: groups, named groups (?<name>…) and
// \k<name>, lookahead and fixed-length lookbehind, \uXXXX and \u{…}. The
// classes are Unicode's: \w a letter or digit of any script (Chinese
// included) or "_", \d a decimal digit of any script, \s any space (U+3000
// included), \b between a \w and a non-\w character. "Ignore case" compares
// by Unicode's case folding, in ranges and back references too (σ ς Σ, µ μ).
//
// The replacement is the program's own: `$1`…`$99` a group (JavaScript's rule:
// two digits only when that group exists, else one digit and the next
// character as it is), `$<name>` a named group, `$&` the whole match, "$`"
// what precedes it, `$'` what follows it, `$$` a dollar sign; a reference to a
// group the pattern does not have stays as written. An empty match right
// after the end of the previous match is not replaced (`.*` gives one
// replacement per name, not two).
//
// Every match runs under limits (steps, depth of backtracking, memory): a
// pattern that reaches them on some text is refused, nothing changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "features/workbench/file_table.h"

namespace qv {

struct RegexReplaceResult {
    bool applied = false;     // false: nothing changed (see below)
    bool tooComplex = false;  // the pattern compiled but reached the limits on a text
    std::string reason;       // why not (code-page-936 text), empty when applied; when
                              // tooComplex, the text it reached them on
    size_t changed = 0;       // texts that changed
};

// Texts longer than this many UTF-16 units are left as they are (no file name
// is that long).
constexpr size_t kRegexLongestText = 4096;

// Every text with each match of the pattern replaced, in place, when the
// pattern compiles and no text reaches the limits; a text whose bytes spell
// no character, or whose result would not, stays as it is.
RegexReplaceResult regexReplaceTexts(std::vector<std::string>& texts, std::string_view pattern,
                                     std::string_view replacement, bool ignoreCase);

// The rule on every row's new-name cell.
RegexReplaceResult regexReplaceRule(FileTable& table, std::string_view pattern,
                                    std::string_view replacement, bool ignoreCase);

}  // namespace qv
