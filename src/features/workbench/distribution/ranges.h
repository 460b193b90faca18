// Numeric distribution of the rename workbench: the table, in table order, is
// cut into consecutive runs of rows, and each run's files go into a range
// folder named after its first and last row numbers ("1-202", "203-404", ...).
//
// The share scheme divides the table into S shares of P = ceil(T / S) rows; the
// count scheme puts N rows into each of D = ceil(T / N) folders (T: the row
// count). S and N come from edit boxes and must be whole numbers of at least 1:
// planRun refuses any other box text before anything is divided, so the window
// shows countBelowOneMessage and ends without creating folders or moving files.
//
// Row and folder numbers count from 1. All arithmetic is exact in 64 bits for
// every input: no division by a count below 1, no overflow. For row counts up
// to 2^62, far beyond any table, every folder of a plan and every row has its
// range; beyond that a bound that would not fit gives no result instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

enum class NumericScheme { kShare, kCount };

// The scheme of a run: the share scheme when 选择框1 is ticked, the count
// scheme in every other case.
NumericScheme numericSchemeOf(bool shareBoxTicked);

// The count in a box: the number of its text when that is at least 1; nothing
// for an empty box, "0", a negative number or a text that does not begin with
// digits.
std::optional<int64_t> countOfText(std::string_view box);

// The ceiling quotient of a by b for a >= 0 and b >= 1 (a / b rounded up); 0
// for any other arguments, which are never divided.
int64_t ceilingQuotient(int64_t a, int64_t b);

// The rows of a range folder, and its name: first "-" last in decimal.
struct RowRange {
    int64_t first = 0;
    int64_t last = 0;
};
inline bool operator==(const RowRange& a, const RowRange& b) {
    return a.first == b.first && a.last == b.last;
}
std::string rangeFolderName(const RowRange& range);

// A numeric distribution run as fixed at its start.
struct RangePlan {
    NumericScheme scheme = NumericScheme::kCount;
    int64_t rows = 0;     // T, the row count read at the start
    int64_t size = 0;     // rows per folder: P (share scheme) or N (count scheme)
    int64_t folders = 0;  // folders to create: S (share scheme) or D (count scheme)
};

// Plans a run over `rows` rows with the count box of the scheme (编辑框25 for
// the share scheme, 编辑框26 for the count scheme). Nothing when the box holds
// no count of at least 1, or when rows is negative. With an empty table the
// share scheme's S folders are all named "1-0", so the plan holds that one
// folder; the count scheme has none.
std::optional<RangePlan> planRun(NumericScheme scheme, int64_t rows, std::string_view countBox);

// The folder `index` (1 to plan.folders) the run creates: rows
// (index - 1) * size + 1 to index * size, and to T for the last folder (which
// then may begin above T and stay empty). Nothing for an index outside the plan.
std::optional<RowRange> folderRange(const RangePlan& plan, int64_t index);

// The folder of row `row` (1 to T) while the run goes on, with the scheme's
// count box and the table's row count read again just before:
//  - share scheme: the share k = ceil(row / P); when the box's number now
//    equals k the folder ends at `rowsNow`, otherwise at k * P;
//  - count scheme: N is the box's count now and k = ceil(row / N); the folder
//    begins at (k - 1) * N + 1 and ends at `rowsNow` when k = D, at k * N
//    otherwise. When the box no longer holds a count of at least 1 there is no
//    folder and the row is not moved.
// Nothing, too, for a row below 1 or a plan without rows.
std::optional<RowRange> rowRange(const RangePlan& plan, int64_t row, std::string_view countBoxNow,
                                 int64_t rowsNow);

// The log line after the scheme line: "每份文件数：" + the share size P in
// decimal (share scheme), or + the count box's text as typed (count scheme).
std::string perFolderLogLine(const RangePlan& plan, std::string_view countBox);

// How many folders of the plan hold no row: those whose first row lies
// beyond the last row of the table.
int64_t emptyFolderCount(const RangePlan& plan);

// The share scheme with more shares than rows makes folders that stay empty:
// then the note added to the confirmation question, "份数（S）多于文件数（T）：
// 将创建 F 个子目录，其中 E 个为空。"; nothing otherwise.
std::optional<std::string> manySharesNote(const RangePlan& plan, std::string_view countBox);

// The message shown instead of a run when planRun refuses the count box.
std::string countBelowOneMessage(NumericScheme scheme);

}  // namespace qv
