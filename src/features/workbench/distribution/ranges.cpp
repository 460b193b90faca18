/*
 * Plans the numeric distribution and gives each folder's and row's range. planRun reads the count
 * box once and fixes the scheme, row count, size and folder count. folderRange and rowRange derive
 * a range from that plan through rangeOf; rowRange also takes the count box and row count as they
 * stand now. The log line, empty-folder count, note and refusal message come from the same plan.
 */
#include "features/workbench/distribution/ranges.h"

#include "base/text936.h"

namespace qv {

namespace {

// The range of folder k (k >= 1) of `size` rows, ending at `rows` when it is
// the last one. Nothing when a bound does not fit in 64 bits.
std::optional<RowRange> rangeOf(int64_t k, int64_t size, bool last, int64_t rows) {
    // first is (k - 1) * size + 1 and last is k * size. For example, k = 2 and size = 202 give
    // 203-404.
    RowRange range;
    if (k < 1 || __builtin_mul_overflow(k - 1, size, &range.first) ||
        __builtin_add_overflow(range.first, 1, &range.first))
        return std::nullopt;
    if (last) {
        range.last = rows;  // k * size is not needed, and may not fit
    } else if (__builtin_mul_overflow(k, size, &range.last)) {
        return std::nullopt;
    }
    return range;
}

}  // namespace

NumericScheme numericSchemeOf(bool shareBoxTicked) {
    return shareBoxTicked ? NumericScheme::kShare : NumericScheme::kCount;
}

std::optional<int64_t> countOfText(std::string_view box) {
    const int64_t n = numberOfText(box);
    if (n < 1) return std::nullopt;
    return n;
}

int64_t ceilingQuotient(int64_t a, int64_t b) {
    if (a < 0 || b < 1) return 0;
    // The remainder adds one. 7 and 3 give 2 + 1 = 3; 6 and 3 give exactly 2.
    return a / b + (a % b != 0 ? 1 : 0);  // never a + b - 1, which may overflow
}

std::string rangeFolderName(const RowRange& range) {
    return std::to_string(range.first) + "-" + std::to_string(range.last);
}

std::optional<RangePlan> planRun(NumericScheme scheme, int64_t rows, std::string_view countBox) {
    const std::optional<int64_t> count = countOfText(countBox);
    if (!count || rows < 0) return std::nullopt;
    RangePlan plan;
    plan.scheme = scheme;
    plan.rows = rows;
    if (scheme == NumericScheme::kShare) {
        // T = 10 and S = 3 give P = 4, so the folders are 1-4, 5-8 and 9-10. T = 2 and S = 5 give
        // P = 1, and the last folder becomes "5-2".
        plan.size = ceilingQuotient(rows, *count);
        // Without rows every share is named "1-0": creating it once is enough.
        plan.folders = rows == 0 ? 1 : *count;
    } else {
        plan.size = *count;
        // T = 10 and N = 4 give D = 3, with the last folder 9-10. T = 0 gives no folders.
        plan.folders = ceilingQuotient(rows, *count);
    }
    return plan;
}

std::optional<RowRange> folderRange(const RangePlan& plan, int64_t index) {
    if (index < 1 || index > plan.folders) return std::nullopt;
    return rangeOf(index, plan.size, index == plan.folders, plan.rows);
}

std::optional<RowRange> rowRange(const RangePlan& plan, int64_t row, std::string_view countBoxNow,
                                 int64_t rowsNow) {
    if (row < 1) return std::nullopt;
    if (plan.scheme == NumericScheme::kShare) {
        // A size below 1 comes only from an empty table under the share scheme.
        if (plan.size < 1) return std::nullopt;
        const int64_t k = ceilingQuotient(row, plan.size);
        // The share reaches rowsNow only when the box's current number equals k. A box changed
        // mid-run can therefore move or drop that end.
        return rangeOf(k, plan.size, k == numberOfText(countBoxNow), rowsNow);
    }
    const std::optional<int64_t> count = countOfText(countBoxNow);
    if (!count) return std::nullopt;
    const int64_t k = ceilingQuotient(row, *count);
    // k is set against the folder count fixed at the start, while the width uses the count as it
    // is now.
    return rangeOf(k, *count, k == plan.folders, rowsNow);
}

std::string perFolderLogLine(const RangePlan& plan, std::string_view countBox) {
    std::string line = "每份文件数：";
    if (plan.scheme == NumericScheme::kShare) {
        line += std::to_string(plan.size);
    } else {
        line.append(countBox);
    }
    return line;
}

int64_t emptyFolderCount(const RangePlan& plan) {
    if (plan.folders < 1) return 0;
    // Only an empty share plan has size 0, so all its folders are empty.
    if (plan.size < 1) return plan.folders;
    // Folders 1 .. ceil(T / size) hold rows; the rest begin beyond T.
    const int64_t filled = ceilingQuotient(plan.rows, plan.size);
    return filled >= plan.folders ? 0 : plan.folders - filled;
}

std::optional<std::string> manySharesNote(const RangePlan& plan, std::string_view countBox) {
    const std::optional<int64_t> shares = countOfText(countBox);
    if (plan.scheme != NumericScheme::kShare || !shares || *shares <= plan.rows)
        return std::nullopt;
    return "份数（" + std::to_string(*shares) + "）多于文件数（" + std::to_string(plan.rows) +
           "）：将创建 " + std::to_string(plan.folders) + " 个子目录，其中 " +
           std::to_string(emptyFolderCount(plan)) + " 个为空。";
}

std::string countBelowOneMessage(NumericScheme scheme) {
    if (scheme == NumericScheme::kShare) {
        return "“平均分配(份)”右边框内的份数必须是大于或等于1的整数，请修改后再试。"
               "本次没有创建目录，也没有移动文件。";
    }
    return "“按数分配(量)”右边框内的每份文件数必须是大于或等于1的整数，请修改后再试。"
           "本次没有创建目录，也没有移动文件。";
}

}  // namespace qv
