// What the two distribution scripts of the rename workbench share: the file a
// row of the file table stands for, where that file goes, the confirmation
// questions, the lines they write into the log box and the manual text.
//
// Both scripts read the table's cells without changing them. Log lines are given without
// their CR LF, which the log box adds when it appends a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fileops/operation_log.h"  // kLogRuleLine, which opens and closes every run

namespace qv {

// The cells of a file-table row that distribution reads; a row the table no
// longer has reads as empty cells.
struct DistributionCells {
    std::string path;       // the directory of the file, normally ending in "\"
    std::string name;       // the name without extension, as loaded
    std::string newName;    // the name the row would get
    std::string extension;  // the extension cell, with its dot
};

// The file a row stands for: path cell + name cell + extension cell. The
// extension cell is taken as the table shows it, so a row whose extension was
// changed by the extension commands names no existing file and is not moved.
std::string distributionSource(const DistributionCells& row);

// A distribution folder: workbench directory + "\" + folder name. No check is
// made whether the directory already ends in a backslash.
std::string distributionFolderPath(std::string_view directory, std::string_view folder);

// Where a row's file goes: the folder path + "\" + name cell + extension cell;
// the file keeps its name.
std::string distributionDestination(std::string_view directory, std::string_view folder,
                                    const DistributionCells& row);

// The question asked before letter distribution and before numeric
// distribution (Yes and No; anything but Yes ends the command).
extern const char* const kLetterDistributionQuestion;
extern const char* const kNumericDistributionQuestion;

// Log lines.
extern const char* const kLogStartLine;       // "正在进行初始化脚本"
extern const char* const kLetterSchemeLine;   // "方案选择：字母分配"
extern const char* const kLetterFoldersLine;  // "字母目录A-Z已创建完毕"
extern const char* const kOtherFolderLine;    // "非字母目录#已创建完毕"
extern const char* const kShareSchemeLine;    // "方案选择：平均分配"
extern const char* const kCountSchemeLine;    // "方案选择：按数分配"

// "脚本运行完毕 耗时：" + elapsed milliseconds + "ms". The two readings are
// values of the system's 32-bit millisecond uptime counter; the elapsed time is
// their difference modulo 2^32, so a run across the counter's wrap still shows
// its true length.
std::string elapsedLogLine(uint32_t startTicks, uint32_t endTicks);

// The manual of the distribution panel: 18 lines joined by CR LF, without a
// CR LF after the last.
std::string distributionManualText();

}  // namespace qv
