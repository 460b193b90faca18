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

// What makes a file one file on disk, whatever path reaches it: the serial
// number of its volume and its file index there. Aliases of one file (links
// to it or to its folder, hard links, short names, other spellings of its
// path) share it. Indexes alone say nothing across volumes: two drives filled
// in the same order give their first files the same small indexes, and a
// drive and its backup are what a search for copies often covers. Unknown when
// the file system gives no index or the volume could not be found.
struct FileIdentity {
    bool known = false;
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
};
// One file: the same volume and the same index (and both known, or both not).
bool operator==(const FileIdentity& a, const FileIdentity& b);
inline bool operator!=(const FileIdentity& a, const FileIdentity& b) { return !(a == b); }
// True when both identities are known and prove two different files.
bool differentFiles(const FileIdentity& a, const FileIdentity& b);

// A file as an open handle saw it: identity, size, last-write time (100 ns ticks).
struct FileStamp {
    FileIdentity id;
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
};
// Same file, same size, same last-write time.
bool sameStamp(const FileStamp& a, const FileStamp& b);

// A row of the listed-files table (超级列表框1).
struct ListedRow {
    std::string path;    // column 0: full path
    std::string status;  // column 1: empty, kStatusDigested or kStatusFailed
    std::string digest;  // column 2 (hidden): digest text when the file was digested whole
    std::uint32_t run = 0;  // number of the hashing run that wrote status and digest; 0: none
    FileStamp stamp = {};   // the file as the run that wrote the row saw it
    std::string mark = {};  // not shown: the mark of its set of equal files (see DigestOutcome)
};
using ListedTable = std::vector<ListedRow>;

// A row of the duplicates table (超级列表框2).
struct DuplicateRow {
    std::string path;      // column 0: full path
    std::string sizeText;  // column 1: size text of the file
    std::string digest;    // not shown: what makes the row's group (groupKey of its listed row)
    std::size_t listedRow = 0;  // not shown: the file's row in the listed-files table
};
using DuplicateTable = std::vector<DuplicateRow>;

// What digesting one file gave.
struct DigestOutcome {
    bool ok = false;         // the file was read (and digested when digest is not empty)
    std::string digest;      // digest text of the whole file; empty when not needed
    std::uint64_t size = 0;  // bytes read
    FileStamp stamp = {};    // the file as its open handle saw it
    // For a file found equal byte for byte to other files instead of being
    // digested: the mark that every file of that set of equal files gets, "="
    // and a number, never a digest text; empty otherwise.
    std::string mark = {};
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

// Writes the outcome of digesting a row's file into the row: "判定成功", the
// digest text (empty for a file whose content had not to be read whole: no
// other listed file could equal it, or it was compared byte for byte instead)
// and the mark, or "判定错误" and an empty digest cell and mark, so that no
// digest of an earlier run stays behind a failure. Either way the row belongs
// to `run` and keeps the file's stamp.
void recordDigest(ListedRow& row, const DigestOutcome& outcome, std::uint32_t run);

// What makes a row's group: its digest text, or when it has none its mark.
const std::string& groupKey(const ListedRow& row);

// True when the row holds a digest or a mark taken in run `run`: only such
// rows are grouped.
bool hasDigestOfRun(const ListedRow& row, std::uint32_t run);

// The hashing run's account of the listed-files table. A run decides every
// row once; rows may be decided in any order (several workers, files told
// apart without reading them whole). A file that cannot be read gets
// "判定错误" and the run goes on, so a run always reaches its end.
//
//     run.start(table.size());                 // window thread
//     while (!run.finished()) {
//         size_t row = run.currentRow();       // the first row not yet decided
//         run.record(table, row, digestFile(table[row].path));
//     }                                        // then the end message and the grouping
class HashRun {
public:
    // Begins a new run over a table of `rows` rows, none decided; returns its
    // number (1, 2, ...).
    std::uint32_t start(std::size_t rows);
    std::uint32_t number() const { return number_; }
    // The first row not yet decided (rowCount() when every row is).
    std::size_t currentRow() const { return current_; }
    std::size_t rowCount() const { return rows_; }
    // How many rows have been decided.
    std::size_t decidedCount() const { return decidedCount_; }
    bool finished() const { return decidedCount_ >= rows_; }
    // Records the outcome for row `row` of `table` under this run's number and
    // counts the row as decided (once, however often it is recorded). Rows
    // outside the table are left alone.
    void record(ListedTable& table, std::size_t row, const DigestOutcome& outcome);

private:
    std::uint32_t number_ = 0;
    std::size_t current_ = 0;
    std::size_t rows_ = 0;
    std::size_t decidedCount_ = 0;
    std::vector<bool> decided_;
};

}  // namespace qv
