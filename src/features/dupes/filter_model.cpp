/*
 * Holds the filter window's fixed texts, its title, caption and progress formulas, the
 * file-identity comparisons and the hashing run's bookkeeping. An outcome reaches a row through
 * HashRun::record, which calls recordDigest and tags the row with the run's number. hasDigestOfRun
 * later picks only rows of that run that have a non-empty group key. start sizes the decided flags
 * that record reads.
 */
#include "features/dupes/filter_model.h"

namespace qv {

const char kStatusDigested[] = "判定成功";
const char kStatusFailed[] = "判定错误";
const char kHashRunEndMessage[] = "所有判定结束，即将进行过滤…";
const char kGroupingEndMessage[] = "过滤完毕，请手动剔除后点击进行清空即可删除列表内剩余文件";

std::string listedTitle(std::size_t rows) {
    return "路径[" + std::to_string(rows) + "]  Ps：已自动过滤为目录的路径";
}

std::string duplicatesTitle(std::size_t rows) {
    return "路径[" + std::to_string(rows) +
           "]  Ps：以下是重复(及对应)的文件，请进行剔除，防止重要文件丢失，文件将会删除到回收站";
}

std::string hashRunCaption(std::size_t row, std::size_t rows) {
    return "Quorvane   [Repeat filter " + std::to_string(row + 1) + "/" + std::to_string(rows) +
           "]";
}

int progressPercent(std::uint64_t done, std::uint64_t expected) {
    // An empty expectation or overshoot shows as complete; otherwise truncation, e.g. 3 of 8 bytes
    // gives 37.
    if (expected == 0 || done >= expected) return 100;
    return static_cast<int>(static_cast<double>(done) * 100.0 / static_cast<double>(expected));
}

bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.known == b.known && a.volume == b.volume && a.index == b.index;
}

bool differentFiles(const FileIdentity& a, const FileIdentity& b) {
    // Unlike operator!=, an unknown identity on either side proves nothing, so this is then false.
    return a.known && b.known && (a.volume != b.volume || a.index != b.index);
}

bool sameStamp(const FileStamp& a, const FileStamp& b) {
    return a.id == b.id && a.size == b.size && a.lastWrite == b.lastWrite;
}

void recordDigest(ListedRow& row, const DigestOutcome& outcome, std::uint32_t run) {
    row.run = run;
    row.stamp = outcome.stamp;
    if (outcome.ok) {
        row.status = kStatusDigested;
        row.digest = outcome.digest;
        row.mark = outcome.mark;
    } else {
        row.status = kStatusFailed;
        row.digest.clear();
        row.mark.clear();
    }
}

const std::string& groupKey(const ListedRow& row) {
    // Returns a reference into the row, so it lives only as long as the row.
    return row.digest.empty() ? row.mark : row.digest;
}

bool hasDigestOfRun(const ListedRow& row, std::uint32_t run) {
    return run != 0 && row.run == run && row.status == kStatusDigested && !groupKey(row).empty();
}

std::uint32_t HashRun::start(std::size_t rows) {
    ++number_;
    if (number_ == 0) number_ = 1;  // 0 stays "no run" even after wrapping
    current_ = 0;
    rows_ = rows;
    decidedCount_ = 0;
    decided_.assign(rows, false);
    return number_;
}

void HashRun::record(ListedTable& table, std::size_t row, const DigestOutcome& outcome) {
    if (row < table.size()) recordDigest(table[row], outcome, number_);
    // The row is still written when it lies outside this run's range; a row recorded twice counts
    // once.
    if (row >= rows_ || decided_[row]) return;
    decided_[row] = true;
    // current_ then skips every decided row: with rows 0 and 2 decided, deciding 1 moves it from 1
    // to 3.
    ++decidedCount_;
    while (current_ < rows_ && decided_[current_]) ++current_;
}

}  // namespace qv
