// The duplicate grouping and the actions on the duplicates table, as pure
// functions over the filter window's tables (features/dupes/filter_model.h).
//
// Two files are duplicates when, and only when, digests taken in the same
// hashing run are equal byte for byte, or the run found the files themselves
// equal byte for byte and gave them one mark (groupKey). The duplicates table
// lists every member of every group: groups in the order in which their
// digest or mark first occurs in the listed-files table, rows within a group
// in that table's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/text936.h"
#include "features/dupes/filter_model.h"

namespace qv {

// A short text for a size in bytes: below 1024 "Byte", then "KB", "MB", "GB",
// "TB", each unit taken while size / next divisor - 1 < -1e-7; the value
// rounded to one decimal place (halves up) with no trailing zero, the unit
// appended without a space. Beyond the TB range: the empty text.
// 0 -> "0Byte", 1536 -> "1.5KB", 1048575 -> "1024KB", 1073741717 -> "1GB".
std::string sizeText(std::uint64_t size);

// Replaces `digests` by its repeated texts (those occurring at least twice),
// each once, in the order of their first occurrence; returns their number.
// Texts compare byte for byte; empty texts are texts like any other.
std::size_t repeatedDigests(TextList& digests);

// The size of the file at a path, for the size texts. Without one, the size
// each row's file had when it was opened and digested (what the window shows:
// a link's own directory entry may give another size than the file it leads to).
using FileSizeOf = std::function<std::uint64_t(const std::string& path)>;

// The duplicates table for the listed-files table after hashing run `run`.
// Only rows holding a digest or mark taken in that run take part (hasDigestOfRun):
// a row whose file could not be read, or whose digest is from an earlier run,
// is never grouped. One file on disk takes part once, at its first row, so
// that a file is never its own duplicate: rows whose files share an identity
// (volume serial number and file index, whatever path reached the file), and
// paths listed more than once (letters compared without case, "/" taken as
// "\") unless their identities prove two files (Readme.txt and README.txt in
// a case-sensitive folder). Linear in the number of rows.
DuplicateTable groupDuplicates(const ListedTable& listed, std::uint32_t run,
                               const FileSizeOf& sizeOf);

// Keep one of each: within every group of equal digests the row listed last
// leaves the table (its file is spared by the deletion); the other rows stay
// in their order. Groups are found by digest, whatever the rows' sizes and
// positions. Returns the number of rows taken out.
std::size_t keepOnePerGroup(DuplicateTable& duplicates);

// Keep the selected: takes row `selected` out of the table; false (and no
// change) for -1 or any index outside the table.
bool keepSelected(DuplicateTable& duplicates, int selected);

// The number of groups of run `run` whose every copy is still in the
// duplicates table, that is whose every file a deletion now would remove.
std::size_t groupsLosingEveryCopy(const ListedTable& listed, std::uint32_t run,
                                  const DuplicateTable& duplicates);

}  // namespace qv
