/*
 * Builds the texts that the two distribution scripts share: a row's source path, its distribution
 * folder and its destination, the fixed question and log lines, the elapsed-time line and the
 * manual text. The path functions only concatenate, so the caller supplies a directory without a
 * final "\". distributionDestination builds on distributionFolderPath and adds the row's name and
 * extension cells.
 */
#include "features/workbench/distribution/distribution.h"

#include <iterator>

namespace qv {

const char* const kLetterDistributionQuestion =
    "是否按照字母对列表内的所有文件进行智能分配？"
    "（使用前请确保列表的完整性，本脚本只对原文件名有效，"
    "请勿进行修改防止出现错误，建议配合子目录统一使用）";
const char* const kNumericDistributionQuestion =
    "是否按照数量对列表内的所有文件进行智能分配？"
    "（使用前请确保列表的完整性，本脚本只对原文件名有效，"
    "请勿进行修改防止出现错误，建议配合子目录统一使用）";

const char* const kLogStartLine = "正在进行初始化脚本";
const char* const kLetterSchemeLine = "方案选择：字母分配";
const char* const kLetterFoldersLine = "字母目录A-Z已创建完毕";
const char* const kOtherFolderLine = "非字母目录#已创建完毕";
const char* const kShareSchemeLine = "方案选择：平均分配";
const char* const kCountSchemeLine = "方案选择：按数分配";

std::string distributionSource(const DistributionCells& row) {
    // No separator is added, so the path cell must end in "\" for the result to name the file. A
    // row of empty cells gives an empty text.
    return row.path + row.name + row.extension;
}

std::string distributionFolderPath(std::string_view directory, std::string_view folder) {
    std::string path(directory);
    path += '\\';
    path.append(folder);
    return path;
}

std::string distributionDestination(std::string_view directory, std::string_view folder,
                                    const DistributionCells& row) {
    std::string path = distributionFolderPath(directory, folder);
    path += '\\';
    path += row.name;
    path += row.extension;
    return path;
}

std::string elapsedLogLine(uint32_t startTicks, uint32_t endTicks) {
    // Example: a start of 4294967290 and an end of 5 give 11, because the counter wrapped between
    // the two readings.
    const uint32_t elapsed = endTicks - startTicks;  // unsigned: modulo 2^32
    return "脚本运行完毕 耗时：" + std::to_string(elapsed) + "ms";
}

std::string distributionManualText() {
    static const char* const kLines[] = {
        "—————————————————",
        " Ⅰ 根据字母进行分配",
        "",
        "{判断文件名首字母 生成子目录分配}",
        "",
        " Ⅱ 根据数字进行分配",
        "",
        "{判断文件总数 根据数字或份数进行分配}",
        "",
        "例：文件总数=1818",
        "",
        "按份数：9 每份：1818÷9=202",
        "（1-202）（203-404）…（1617-1818）",
        "",
        "按数字：200 共分为 1818%200=9（10）",
        "（1-200）（201-400）…（1801-1818）",
        "",
        "PS：建议配合枚举文件(全)与子目录统一使用",
    };
    // The array is never empty, so the text starts with the first line. A CR LF goes before each
    // later line, which leaves none after the last.
    std::string text = kLines[0];
    for (size_t i = 1; i < std::size(kLines); ++i) {
        text += "\r\n";
        text += kLines[i];
    }
    return text;
}

}  // namespace qv
