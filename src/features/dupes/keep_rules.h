// The keep rules of the duplicates table: which row of each group stays (is
// taken out of the table, so that recycling, moving aside or linking spares its
// file), chosen by last-write time, by the length of the path, or by the save
// directory. Each rule does what "一键保留" does (keepOnePerGroup) with its own
// choice: one row of every group leaves the table, the other rows stay in
// their order, and groups are found by digest wherever their rows stand.
//
// Ties, and rows the rule knows nothing about, fall back to "一键保留"'s
// choice: among the rows the rule finds equally good, the one listed last. When
// the group's last row is among them, that is the row "一键保留" would keep.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "features/dupes/filter_model.h"

namespace qv {

enum class KeepRule {
    kNewest,           // the latest last-write time
    kOldest,           // the earliest last-write time
    kShortestPath,     // the fewest characters in the whole path
    kLongestPath,      // the most characters in the whole path
    kInSaveDirectory,  // a row whose folder is the save directory or below it
};

// Menu captions of the rules, in the menu's order.
extern const char kKeepNewestCaption[];           // "每组保留最新的"
extern const char kKeepOldestCaption[];           // "每组保留最旧的"
extern const char kKeepShortestPathCaption[];     // "每组保留路径最短的"
extern const char kKeepLongestPathCaption[];      // "每组保留路径最长的"
extern const char kKeepInSaveDirectoryCaption[];  // "每组保留位于储存目录中的"
const char* keepRuleCaption(KeepRule rule);

// The number of characters of a text: a character of one, two or four bytes
// counts one, as the user reads the path. (A path of Chinese names is not
// twice as long as an ASCII path of as many characters, nor an emoji twice a
// Chinese character as UTF-16 would count it: "C:\x.txt" with U+1F600 for x
// has 8 characters, 11 bytes and 9 UTF-16 units.) Bytes that spell no
// character step as charLengthAt steps them.
std::size_t characterCount(std::string_view text);

// Whether a path lies in the save directory or in a folder below it: the
// path's folder begins with the save directory (a missing final "\" added),
// compared as the file system compares names (pathKey: letters without case,
// "/" as "\"). An empty save directory holds nothing.
bool isInDirectory(std::string_view path, std::string_view directory);

struct KeepChoice {
    // The row of every group that stays, one per group, in the order of the
    // groups' first rows in the table.
    std::vector<std::size_t> keptRows;
    // kInSaveDirectory: the groups with no row in the save directory (they
    // keep "一键保留"'s row).
    std::size_t groupsOutsideSaveDirectory = 0;
};

// The rows `rule` keeps. A row's last-write time is the one its file had when
// it was hashed (its row of `listed`, as long as that row still holds its
// path); a row without one is never chosen by the time rules over one with a
// time. `saveDirectory` is read by kInSaveDirectory only.
KeepChoice chooseKeptRows(const DuplicateTable& duplicates, const ListedTable& listed,
                          KeepRule rule, std::string_view saveDirectory = {});

// Takes the given rows out of the table (indexes into it, any order; indexes
// outside it are ignored); the other rows keep their order. Returns how many
// rows left.
std::size_t takeOutRows(DuplicateTable& duplicates, const std::vector<std::size_t>& rows);

// chooseKeptRows and takeOutRows together: the rule's "一键保留".
struct KeepOutcome {
    std::size_t removed = 0;
    std::size_t groupsOutsideSaveDirectory = 0;
};
KeepOutcome keepByRule(DuplicateTable& duplicates, const ListedTable& listed, KeepRule rule,
                       std::string_view saveDirectory = {});

// The message after kInSaveDirectory when some groups had no row in the save
// directory.
std::string groupsOutsideSaveDirectoryMessage(std::size_t groups);

}  // namespace qv
