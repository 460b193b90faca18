// The export of the duplicate groups ("导出列表…"): the groups of the last
// grouping as CSV text that a spreadsheet opens as it is, written to the file
// the user picks by the window.
//
// The text is UTF-8 with a byte-order mark (without it a spreadsheet on a
// Chinese system reads the file as GBK), one record per file and CR LF after
// every record (RFC 4180). Every field is quoted, a quote inside it doubled;
// a line break inside a name stays inside its quotes. File names are outside
// input: a field that begins with "=", "+", "-", "@", a tab or a CR, which a
// spreadsheet would read as a formula, gets an apostrophe before it, inside
// the quotes (the apostrophe is the spreadsheets' own mark for "text as it
// is").
//
// Columns: group number (1, 2, ... in the table's order of groups), path, size
// in bytes and last-write time as the file was hashed, the digest text
// (empty where none was computed), and whether the file is kept (its row
// taken out of the duplicates table).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "features/dupes/filter_model.h"

namespace qv {

// The UTF-8 of a program text (docs/text-storage.md); a character whose bytes
// spell nothing becomes U+FFFD, so a damaged name still shows where it was.
std::string utf8OfText(std::string_view text);

// One field of UTF-8 text as written into the file: quoted, quotes doubled,
// an apostrophe before a beginning that would make a formula.
std::string csvField(std::string_view utf8);

// The readable local time of a last-write time (100 ns ticks since 1601, UTC),
// in the program's text; the window gives the system's own conversion.
using LocalTimeText = std::function<std::string(std::uint64_t lastWrite)>;

// Kept and not kept, as the last column shows it.
extern const char kExportKept[];     // "是"
extern const char kExportNotKept[];  // "否"

// The whole file: byte-order mark, title record, and one record per member of
// every group of run `run` over `listed` (groupDuplicates), a member kept when
// no row of `duplicates` stands for it any more.
std::string duplicatesCsv(const ListedTable& listed, std::uint32_t run,
                          const DuplicateTable& duplicates, const LocalTimeText& timeText);

}  // namespace qv
