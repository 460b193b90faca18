// The filter window's two tables as plain data, the texts the hashing run and
// the grouping show, and the hashing run's position over the listed files.
// The window shows these rows in its two virtual list views; the hashing
// jobs and the grouping read and write the rows, never the controls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The most that one read of the hashing run takes: 5 MiB.
constexpr std::uint32_t kDigestChunkSize = 5242880;

// Status cells of the listed-files table.
extern const char kStatusDigested[];  // "判定成功"
extern const char kStatusFailed[];    // "判定错误"
// Message at the end of the hashing run, before the grouping.
extern const char kHashRunEndMessage[];
// Message at the end of the grouping.
extern const char kGroupingEndMessage[];

// A row of the listed-files table (超级列表框1).
struct ListedRow {
    std::string path;    // column 0: full path
    std::string status;  // column 1: empty, kStatusDigested or kStatusFailed
    std::string digest;  // column 2 (hidden): digest text, only after a successful digest
    std::uint32_t run = 0;  // number of the hashing run that wrote status and digest; 0: none
};
using ListedTable = std::vector<ListedRow>;

// A row of the duplicates table (超级列表框2).
struct DuplicateRow {
    std::string path;      // column 0: full path
    std::string sizeText;  // column 1: size text of the file
    std::string digest;    // not shown: the digest text that makes the row's group
};
using DuplicateTable = std::vector<DuplicateRow>;

// What digesting one file gave.
struct DigestOutcome {
    bool ok = false;         // the whole file was read and digested
    std::string digest;      // digest text when ok
    std::uint64_t size = 0;  // bytes read
};

// Titles of column 0: "路径[" + rows + "]  Ps：..." with each table's own tail.
std::string listedTitle(std::size_t rows);
std::string duplicatesTitle(std::size_t rows);
// The filter window's caption while row `row` (0-based) of `rows` is done:
// "Quorvane   [Repeat filter " + (row + 1) + "/" + rows + "]".
std::string hashRunCaption(std::size_t row, std::size_t rows);
// Position of the progress bar (0 to 100) after `done` of `expected` bytes,
// truncated toward zero; an empty file is complete (100).
int progressPercent(std::uint64_t done, std::uint64_t expected);

// Writes the outcome of digesting a row's file into the row: "判定成功" and the
// digest text, or "判定错误" and an empty digest cell, so that no digest of an
// earlier run stays behind a failure. Either way the row belongs to `run`.
void recordDigest(ListedRow& row, const DigestOutcome& outcome, std::uint32_t run);

// True when the row holds a digest taken in run `run`: only such rows are grouped.
bool hasDigestOfRun(const ListedRow& row, std::uint32_t run);

// The hashing run's position over the listed-files table. A run visits every
// row once, in order; a file that cannot be read gets "判定错误" and the run
// goes on with the next row, so a run always reaches its end.
//
//     run.start(table.size());                 // window thread
//     while (!run.finished()) {                // one job per row, on the worker
//         size_t row = run.currentRow();
//         run.record(table, row, digestFile(table[row].path));
//     }                                        // then the end message and the grouping
class HashRun {
public:
    // Begins a new run at row 0 over a table of `rows` rows; returns its number (1, 2, ...).
    std::uint32_t start(std::size_t rows);
    std::uint32_t number() const { return number_; }
    std::size_t currentRow() const { return current_; }
    std::size_t rowCount() const { return rows_; }
    bool finished() const { return current_ >= rows_; }
    // Records the outcome for row `row` of `table` under this run's number and,
    // when `row` is the current row, moves on to the next. Rows outside the
    // table are left alone.
    void record(ListedTable& table, std::size_t row, const DigestOutcome& outcome);

private:
    std::uint32_t number_ = 0;
    std::size_t current_ = 0;
    std::size_t rows_ = 0;
};

}  // namespace qv
