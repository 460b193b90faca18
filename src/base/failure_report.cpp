/*
 * Counts every failure of a batch job but keeps the name and reason of only the first kShownNames,
 * and joins them into the report text.
 */
#include "base/failure_report.h"

namespace qv {

const char* const kReasonNameTaken = "目标位置已有同名文件或文件夹";
const char* const kReasonSourceGone = "源文件已不存在";
const char* const kReasonRefused = "被文件系统拒绝";
const char* const kReasonSameNewName = "与前面一行的新名称相同";

void FailureList::add(const std::string& name, const std::string& reason) {
    ++count_;
    if (shown_.size() < kShownNames) shown_.emplace_back(name, reason);
}

std::string FailureList::message(const std::string& headline) const {
    std::string text = headline;
    for (const auto& [name, reason] : shown_) text += "\r\n" + name + "（" + reason + "）";
    // Marks failures that were counted but not listed.
    if (count_ > shown_.size()) text += "\r\n……";
    return text;
}

}  // namespace qv
