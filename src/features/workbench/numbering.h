// Sequence numbering of the rename workbench: five schemes that differ in the
// width the number is padded to with zeros, each with its own start-number box
// (编辑框1 to 编辑框5) that every number handed out advances by one.
//
// The functions are pure over the table and the box texts: the window passes
// the texts of its boxes in and writes the returned box text back.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "features/workbench/file_table.h"

namespace qv {

// The schemes in the order of their radio buttons 单选框1 to 单选框5.
enum class NumberingScheme : int { kNone = -1, kI = 0, kII, kIII, kIV, kV };
constexpr int kNumberingSchemeCount = 5;

// The first checked of the five radio buttons (index 0 is 单选框1), or kNone.
NumberingScheme selectedScheme(const std::array<bool, kNumberingSchemeCount>& checked);

// The width a scheme pads its numbers to: 1 to 5; 0 for kNone.
int padWidthOf(NumberingScheme scheme);

// The text a scheme's start-number box shows when the window opens and after a
// left button press in it: "1", "01", "001", "0001", "00001"; empty for kNone.
std::string startBoxResetText(NumberingScheme scheme);

struct SequenceNumber {
    std::string text;                    // the number, padded with zeros
    std::optional<std::string> nextBox;  // the box's new text; nothing for kNone
};

// Next sequence number: the box read as an integer (half-width digits, a
// leading integer, 0 when there is none) is N; the box becomes the plain
// decimal text of N + 1 and the result is the decimal text of N with zeros put
// in front up to the scheme's width (never cut; a sign counts as a byte, so -5
// under scheme III is "0-5"). With no scheme the result is empty and the box
// stays as it is.
SequenceNumber nextSequenceNumber(NumberingScheme scheme, std::string_view box);

// What a numbering command puts around the number: new name = number +
// `between` + (name cell when `withName`) + `after`.
struct NumberingPattern {
    std::string between;
    bool withName = true;
    std::string after;
};

// The five numbering buttons.
NumberingPattern numberSpaceName();                          // N文件名按钮 "N 文件名"
NumberingPattern numberDotName();                            // N文件名2 "N.文件名"
NumberingPattern numberSeparatorName(std::string_view box6);  // 按钮3, box 编辑框6
NumberingPattern numberEnclosedName(std::string_view box7,    // 按钮4, boxes 编辑框7
                                    std::string_view box8);   //   and 编辑框8
NumberingPattern numberOnly(std::string_view box);            // N文件名按钮1, box 去除框1

// A numbering command: every row, first to last, gets the next sequence number
// of the scheme and the new name the pattern builds from it and the row's name
// cell. Returns the new text of the scheme's start-number box, or nothing when
// the box does not change (no scheme, or an empty table).
std::optional<std::string> numberRows(FileTable& table, NumberingScheme scheme,
                                      std::string_view startBox, const NumberingPattern& pattern);

}  // namespace qv
