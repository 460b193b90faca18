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
// (empty where none was computed), and what became of the file: kept (its row
// taken out of the duplicates table and nothing done to it), not kept (its row
// still in the table), or what an action of the window did with it (recycled,
// moved aside to its place in the save directory, replaced by a hard link to
// the kept file). A file whose row left the table through an action is never
// called kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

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
extern const char kExportKept[];      // "是"
extern const char kExportNotKept[];   // "否"
extern const char kExportRecycled[];  // "已放入回收站"

// What an action of the window did with a file, noted by the action and read
// by the export.
enum class FileFate { kRecycled, kMovedAside, kLinked };
struct FileFateRecord {
    FileFate fate = FileFate::kRecycled;
    std::string where;  // moved aside: its new place; linked: the kept file
    FileStamp stamp;    // the file as it was hashed
};
// The last column's text of a fate: "已放入回收站", "已移动到 <where>",
// "已替换为硬链接，指向 <where>".
std::string fateText(const FileFateRecord& record);

// The fates noted, by path (as the file system compares paths). A fate
// belongs to the file as it was hashed: a path that was hashed anew as
// another file has none.
class FileFates {
  public:
    void note(std::string_view path, const FileStamp& stamp, FileFate fate,
              std::string where = std::string());
    // An undo took the action back.
    void forget(std::string_view path);
    const FileFateRecord* find(std::string_view path, const FileStamp& stamp) const;
    bool empty() const { return records_.empty(); }

  private:
    std::unordered_map<std::string, FileFateRecord> records_;
};

// The whole file: byte-order mark, title record, and one record per member of
// every group of run `run` over `listed` (groupDuplicates): not kept while a
// row of `duplicates` stands for it, else the fate `fates` noted for it, else
// kept.
std::string duplicatesCsv(const ListedTable& listed, std::uint32_t run,
                          const DuplicateTable& duplicates, const LocalTimeText& timeText,
                          const FileFates* fates = nullptr);

}  // namespace qv
