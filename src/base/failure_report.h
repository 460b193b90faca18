// The report that closes a batch job whose items did not all succeed: how many
// failed, and the first few names with the reason of each. Portable; the
// message box that shows it lives in winui/failure_report_win.h.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace qv {

// Reasons the jobs give (code-page-936 texts, shown after the name).
extern const char* const kReasonNameTaken;    // 目标位置已有同名文件或文件夹
extern const char* const kReasonSourceGone;   // 源文件已不存在
extern const char* const kReasonRefused;      // 被文件系统拒绝
extern const char* const kReasonSameNewName;  // 与前面一行的新名称相同

class FailureList {
public:
    // How many names the report lists; the rest are only counted.
    static constexpr size_t kShownNames = 5;

    void add(const std::string& name, const std::string& reason);
    size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear() { count_ = 0; shown_.clear(); }
    const std::vector<std::pair<std::string, std::string>>& shown() const { return shown_; }

    // The report's text: `headline` (for example "批量复制完毕，但有 3 项未能复制：")
    // is the first line, then one line per shown name "name（reason）", then
    // "……" when more failed than are shown. Lines end in CR LF but the last.
    std::string message(const std::string& headline) const;

private:
    size_t count_ = 0;
    std::vector<std::pair<std::string, std::string>> shown_;
};

}  // namespace qv
