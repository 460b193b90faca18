// The four sort orders of the file table's context menu. Each orders the rows
// ascending by their new-name cells; whole rows move, the selection stays at
// its position.
//
// Number, text and date order place the rows one after another, in table
// order, by binary insertion into the keys placed so far. The place of a key
// that equals keys already placed follows from the insertion steps: after the
// largest key when it equals it, before the smallest when it equals that one,
// right after the equal key the binary search meets otherwise. Rows with equal
// keys may therefore change their relative order, and that order is part of the
// result. The keys placed so far are kept in blocks indexed by a Fenwick tree
// of their sizes, so placing a key costs O(log^2 n) plus a move within one
// block of a few hundred entries, instead of the O(n) moves of a plain list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text936.h"
#include "features/workbench/file_table.h"

namespace qv {

enum class SortOrder {
    kNumber,   // "按数字排列"
    kText,     // "按文本排列"
    kDate,     // "按日期排列"
    kLogical,  // "按逻辑排列"
};

// Number order: the key after half-width conversion read as a real number from
// its start (0 when it does not begin with one). Two numbers within 1e-7 of
// each other are equal.
double numberSortKey(std::string_view key);

// Date order: the key's date and time as a day number (days since 1899-12-30,
// the time of day as the fraction). A date is a year of 1 to 4 digits, a month
// and a day of 1 or 2 digits, optionally an hour, a minute and a second of 1 or
// 2 digits; between two parts one of "-", ".", "/", ":", the unit character of
// the part before it (年 月 日 时 分), or nothing; between the day and the hour a
// space too, also after "日". A "日" may end a date and a "秒" a date with a
// time. The year lies in 100..9999 and the date and time must exist. Any other
// key gives kEarliestDate (0100-01-01 00:00:00).
double dateSortKey(std::string_view key);
constexpr double kEarliestDate = -657434.0;

// Text order: characters compared one by one without regard to case. A-Z count
// as a-z; a double-byte character counts as lead * 256 + trail of its
// upper-case form (full-width Latin, Greek and Cyrillic letters have one), so it
// sorts after every single byte; a four-byte character counts as its bytes,
// which puts it before the double-byte characters of its lead byte; other bytes
// count by their value. A text that begins a longer one sorts first. Result
// < 0, 0 or > 0.
int compareTextOrder(std::string_view a, std::string_view b);

// The row order a sort produces from the keys in table order: element k is the
// index (before the sort) of the row that goes to place k.
std::vector<int> sortedRowOrder(const TextList& keys, SortOrder order);

// Sorts the file table by its new-name cells.
void sortFileTable(FileTable& table, SortOrder order);

}  // namespace qv
