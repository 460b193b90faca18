/*
 * Tallies left-out files and folders separately, keeps the first few shown names, and turns both
 * into the report text shown to the user.
 */
#include "winfile/left_out_names.h"

namespace qv {

void LeftOutNames::add(const std::string& shown, size_t& counter) {
    ++counter;
    // Every call counts, but names past kShownNames are dropped, so the kept list stays small
    // however many names fail.
    if (shown_.size() < kShownNames) shown_.push_back(shown);
}

std::string LeftOutNames::message() const {
    std::string text = "有 ";
    if (files_ > 0) text += std::to_string(files_) + " 个文件";
    if (files_ > 0 && folders_ > 0) text += "和 ";
    if (folders_ > 0) text += std::to_string(folders_) + " 个文件夹";
    text += "的名称含有本程序无法显示的字符，未被列出：";
    for (const std::string& name : shown_) text += "\r\n" + name;
    if (files_ + folders_ > shown_.size()) text += "\r\n……";
    return text;
}

}  // namespace qv
