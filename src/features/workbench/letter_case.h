// The letter case rules of the rename workbench ("大小写转换"): on every row's
// new-name cell, letters of every script that has case (ASCII, full-width
// Latin, accented Latin, Greek, Cyrillic, ...) change; Chinese characters and
// everything without case stay as they are. The mappings are Unicode's simple
// ones: a character whose other case is only more than one character ("ß",
// "ﬁ") keeps its case. A capital sigma that ends a word lowers to the final
// sigma "ς" (Unicode's rule: a letter with case before it, none after it,
// past case-ignorable characters such as combining marks). Bytes that spell
// no character are kept as they are.
#pragma once

#include <string>
#include <string_view>

#include "features/workbench/file_table.h"

namespace qv {

enum class LetterCase {
    kUpper,      // 全部大写
    kLower,      // 全部小写
    kWordStart,  // 每词首字母大写: the first letter of each word upper, the others lower
};

// One text converted. A word is a run of letters with case, digits and
// apostrophes; a letter begins a word when the character before it is none of
// these (a blank, punctuation, a Chinese character, or the start). A combining
// mark belongs to the character before it, so "e" + U+0301 neither begins nor
// ends a word. A word's first letter takes its title case (ǆ becomes ǅ; a
// Georgian letter stays as it is), the others their lower case.
std::string withLetterCase(std::string_view text, LetterCase to);

// The rule on every row's new-name cell (it stacks, as the removals do).
void letterCaseRule(FileTable& table, LetterCase to);

}  // namespace qv
