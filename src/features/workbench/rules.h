// The one-click rules of the rename workbench: affixes and the reset (built from
// the name cell, so they do not stack), removals (applied to the new-name cell,
// so they stack) and the extension rules (the selected row or all rows).
//
// Every length and position counts bytes; searches step over double-byte
// characters; cutting by position may split one. Box arguments are the texts of
// the edit boxes as the window holds them at the moment the rule runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "features/workbench/file_table.h"

namespace qv {

// ---- The removals on one text -------------------------------------------

// Every occurrence of t removed (exact case); an empty t changes nothing.
std::string withoutText(std::string_view s, std::string_view t);
// The first n bytes removed; n <= 0 changes nothing, n >= length empties s.
std::string withoutLeftBytes(std::string_view s, int64_t n);
// The last n bytes removed, with the same limits.
std::string withoutRightBytes(std::string_view s, int64_t n);
// What stands before the first marker; the empty text when there is none (an
// empty marker empties every text).
std::string beforeFirstMarker(std::string_view s, std::string_view marker);
// What stands after the last marker; the empty text when there is none (an
// empty marker leaves a non-empty text as it is).
std::string afterLastMarker(std::string_view s, std::string_view marker);
// The first left marker, the last right marker after it and everything between
// removed; s unchanged when either is missing. The right marker is looked for
// in the text from the left marker on, so it may overlap the left one.
std::string withoutMiddle(std::string_view s, std::string_view left, std::string_view right);
// The text between the first left marker and the first right marker beginning
// after it; the empty text when either is missing.
std::string middleAfterFirst(std::string_view s, std::string_view left, std::string_view right);
// The text between the last right marker and the last left marker that ends
// before it; the empty text when either is missing.
std::string middleBeforeLast(std::string_view s, std::string_view left, std::string_view right);
// A marker box of the two "keep the middle" rules: every "#引号" becomes one
// double-quote character, which a file name cannot hold but a name may need to
// be cut at.
std::string markerOfBox(std::string_view box);

// ---- The rules on the table ---------------------------------------------
// Each walks the rows from the first to the last (row count read once) and
// writes the new-name cell of every row.

// 按钮8 "文件名+↓": name + 编辑框20.
void appendAffix(FileTable& table, std::string_view box20);
// 按钮6 "↓+文件名": 编辑框11 + name.
void prependAffix(FileTable& table, std::string_view box11);
// 按钮5 "↓+文件名+↓": 编辑框10 + name + 编辑框9.
void encloseName(FileTable& table, std::string_view box10, std::string_view box9);
// 初始按钮 "新文件名=文件名": new name = name.
void resetNewNames(FileTable& table);

// 去除按钮 "去除文件名↓内容": withoutText with 去除框.
void removeTextRule(FileTable& table, std::string_view removeBox);
// 去除按钮1 "去除文件名左边N位": withoutLeftBytes with the integer of 编辑框12.
void removeLeftRule(FileTable& table, std::string_view box12);
// 去除按钮2 "去除文件名右边N位": withoutRightBytes with the integer of 编辑框13.
void removeRightRule(FileTable& table, std::string_view box13);
// 去除按钮3 "去除文件名文本左边": beforeFirstMarker with 编辑框14.
void keepBeforeMarkerRule(FileTable& table, std::string_view box14);
// 去除按钮4 "去除文件名文本右边": afterLastMarker with 编辑框15.
void keepAfterMarkerRule(FileTable& table, std::string_view box15);
// 去除按钮5 "去除文件名中间": withoutMiddle, left 编辑框16, right 编辑框17.
void removeMiddleRule(FileTable& table, std::string_view box16, std::string_view box17);
// 去除按钮6 "截用文件名中间": middleAfterFirst, left 编辑框19, right 编辑框18
// (both through markerOfBox).
void keepMiddleRule(FileTable& table, std::string_view box19, std::string_view box18);
// 去除按钮7 "倒取文件名中间": middleBeforeLast, left 编辑框22, right 编辑框21
// (both through markerOfBox).
void keepMiddleFromEndRule(FileTable& table, std::string_view box22, std::string_view box21);

// ---- The extension rules ------------------------------------------------
// The box 编辑框23 is dot-prefixed: a text whose first byte is not "." gets one
// in front (an empty box becomes "."). The functions return the text to write
// back into the box, or nothing when the box keeps its text.

// 按钮1 "改扩展#选中": with a row selected, dot-prefix the box and set the
// selected row's extension cell to it; with none selected nothing happens.
std::optional<std::string> setSelectedExtension(FileTable& table, std::string_view box23);
// 按钮2 "改扩展#清除": the selected row's extension cell emptied, if a row is selected.
void clearSelectedExtension(FileTable& table);
// 按钮11 "改扩展#全部": with a non-empty box, dot-prefix it and set every row's
// extension cell to it (the box is prefixed even for an empty table); an empty
// box does nothing.
std::optional<std::string> setAllExtensions(FileTable& table, std::string_view box23);

}  // namespace qv
