// The letter case rules of the rename workbench ("大小写转换"): on every row's
// new-name cell, letters of every script that has case (ASCII, full-width
// Latin, accented Latin, Greek, Cyrillic, ...) change; Chinese characters and
// everything without case stay as they are. A character whose other case is
// more than one character ("ß") keeps its case. Bytes that spell no character
// are kept as they are.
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
// these (a blank, punctuation, a Chinese character, or the start).
std::string withLetterCase(std::string_view text, LetterCase to);

// The rule on every row's new-name cell (it stacks, as the removals do).
void letterCaseRule(FileTable& table, LetterCase to);

}  // namespace qv
