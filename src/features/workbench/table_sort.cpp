#include "features/workbench/table_sort.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace qv {

namespace {

// ---- Order-statistics list ----------------------------------------------
// The items placed so far, in rank order, cut into blocks of at most
// kMaxBlock items; a Fenwick tree over the block sizes finds the block that
// holds a rank. Reading the item at a rank costs O(log blocks), an insertion
// O(log blocks + kMaxBlock) and, when a block splits, O(blocks). The items
// carry their comparison data, so the binary search reads contiguous memory.
template <typename Item>
class RankList {
public:
    explicit RankList(size_t capacity) {
        blocks_.reserve(capacity / (kMaxBlock / 2) + 2);
        blocks_.emplace_back();
        rebuildCounts();
    }

    int size() const { return size_; }

    // The item at 0-based rank (0 <= rank < size()).
    const Item& at(int rank) const {
        int offset = rank;
        const size_t block = blockOf(offset);
        return blocks_[block][static_cast<size_t>(offset)];
    }

    // Inserts an item before the item now at 0-based rank (rank == size()
    // appends).
    void insert(int rank, const Item& item) {
        size_t block;
        int offset = rank;
        if (rank >= size_) {
            block = blocks_.size() - 1;
            offset = static_cast<int>(blocks_[block].size());
        } else {
            block = blockOf(offset);
        }
        std::vector<Item>& items = blocks_[block];
        items.insert(items.begin() + offset, item);
        ++size_;
        if (items.size() > kMaxBlock) {
            std::vector<Item> back(items.begin() + kMaxBlock / 2, items.end());
            items.resize(kMaxBlock / 2);
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(back));
            rebuildCounts();
        } else {
            for (size_t i = block + 1; i < counts_.size(); i += i & (~i + 1)) ++counts_[i];
        }
    }

    // All items in rank order.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (const std::vector<Item>& items : blocks_) {
            for (const Item& item : items) visit(item);
        }
    }

private:
    static constexpr size_t kMaxBlock = 512;

    // Fenwick tree of the block sizes, 1-based.
    void rebuildCounts() {
        counts_.assign(blocks_.size() + 1, 0);
        for (size_t i = 1; i < counts_.size(); ++i) {
            counts_[i] += static_cast<int>(blocks_[i - 1].size());
            const size_t parent = i + (i & (~i + 1));
            if (parent < counts_.size()) counts_[parent] += counts_[i];
        }
        step_ = 1;
        while (step_ * 2 < counts_.size()) step_ *= 2;
    }

    // The block holding the item at `rank`; rank becomes its offset there.
    size_t blockOf(int& rank) const {
        size_t position = 0;
        for (size_t step = step_; step > 0; step /= 2) {
            const size_t next = position + step;
            if (next < counts_.size() && counts_[next] <= rank) {
                position = next;
                rank -= counts_[next];
            }
        }
        return position;  // blocks before it hold fewer items than rank + 1
    }

    std::vector<std::vector<Item>> blocks_;
    std::vector<int> counts_;
    size_t step_ = 1;
    int size_ = 0;
};

// ---- Comparisons ----------------------------------------------------------

constexpr double kTolerance = 0.0000001;

// A number or day number with its row.
struct ValueItem {
    double value;
    int row;
};

// Numbers and day numbers: equal within the tolerance. Written as differences,
// so that every comparison involving a NaN difference is false, as the
// insertion steps expect.
struct ToleranceCompare {
    bool atLeast(const ValueItem& a, const ValueItem& b) const { return a.value - b.value >= -kTolerance; }
    bool atMost(const ValueItem& a, const ValueItem& b) const { return a.value - b.value <= kTolerance; }
    bool equal(const ValueItem& a, const ValueItem& b) const {
        const double d = a.value - b.value;
        return d >= -kTolerance && d <= kTolerance;
    }
    bool less(const ValueItem& a, const ValueItem& b) const { return a.value - b.value < -kTolerance; }
};

// A folded text key with its row and its first eight bytes, big end first and
// padded with zeros: two heads that differ order their texts, equal heads send
// the comparison to the whole texts.
struct TextItem {
    uint64_t head;
    int row;
};

uint64_t headOf(const std::string& folded) {
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i) {
        head <<= 8;
        if (i < folded.size()) head |= static_cast<unsigned char>(folded[i]);
    }
    return head;
}

struct FoldedCompare {
    const std::vector<std::string>& folded;
    int compare(const TextItem& a, const TextItem& b) const {
        if (a.head != b.head) return a.head < b.head ? -1 : 1;
        return folded[static_cast<size_t>(a.row)].compare(folded[static_cast<size_t>(b.row)]);
    }
    bool atLeast(const TextItem& a, const TextItem& b) const { return compare(a, b) >= 0; }
    bool atMost(const TextItem& a, const TextItem& b) const { return compare(a, b) <= 0; }
    bool equal(const TextItem& a, const TextItem& b) const { return compare(a, b) == 0; }
    bool less(const TextItem& a, const TextItem& b) const { return compare(a, b) < 0; }
};

// The 0-based place where key k goes into the keys placed so far: the
// insertion steps with 1-based places lo and hi, returning place P - 1.
template <typename Item, typename Compare>
int insertionPlace(const RankList<Item>& placed, const Item& k, const Compare& cmp) {
    const int c = placed.size();
    if (c == 0) return 0;
    if (cmp.atLeast(k, placed.at(c - 1))) return c;
    if (cmp.atMost(k, placed.at(0))) return 0;
    int lo = 1, hi = c;
    while (lo < hi - 1) {
        const int mid = lo + (hi - lo) / 2;
        const Item& there = placed.at(mid - 1);
        if (cmp.equal(k, there)) {
            lo = mid;
            break;
        }
        if (cmp.less(k, there)) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return lo;
}

// Places the items one after another, in table order; the rows in their
// final order.
template <typename Item, typename Compare>
std::vector<int> insertionOrder(const std::vector<Item>& items, const Compare& cmp) {
    RankList<Item> placed(items.size());
    for (const Item& item : items) placed.insert(insertionPlace(placed, item, cmp), item);
    std::vector<int> order;
    order.reserve(items.size());
    placed.forEach([&](const Item& item) { order.push_back(item.row); });
    return order;
}

// The one key of logical order.
const std::string& falseText() {
    static const std::string text = "假";
    return text;
}

std::vector<int> logicalOrder(const TextList& keys) {
    const int n = static_cast<int>(keys.size());
    std::vector<int> order;
    order.reserve(keys.size());
    // Every other key was inserted at the front: they come first, last row first.
    for (int i = n - 1; i >= 0; --i) {
        if (keys[static_cast<size_t>(i)] != falseText()) order.push_back(i);
    }
    for (int i = 0; i < n; ++i) {
        if (keys[static_cast<size_t>(i)] == falseText()) order.push_back(i);
    }
    return order;
}

// ---- Text folding ---------------------------------------------------------

// The upper-case form of a double-byte character, as lead * 256 + trail.
unsigned upperUnit(unsigned char lead, unsigned char trail) {
    if (lead == 0xA2 && trail >= 0xA1 && trail <= 0xAA) trail += 0x50;  // small Roman numerals
    if (lead == 0xA3 && trail >= 0xE1 && trail <= 0xFA) trail -= 0x20;  // full-width a-z
    if (lead == 0xA6 && trail >= 0xC1 && trail <= 0xD8) trail -= 0x20;  // Greek
    if (lead == 0xA7 && trail >= 0xD1 && trail <= 0xF1) trail -= 0x30;  // Cyrillic
    return lead * 256u + trail;
}

// Each character becomes two bytes holding its comparison value, big end first,
// so that byte comparison of the folded texts is the text order. A four-byte
// character becomes its four bytes (two values, neither of which a single byte
// reaches); its first value lies below those of the double-byte characters of
// the same lead byte, as its second byte lies below their trail bytes.
std::string foldedText(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const size_t length = charLengthAt(s, i);
        if (length == 4) {
            out.append(s.substr(i, 4));
            i += 4;
            continue;
        }
        unsigned unit;
        if (length == 2) {
            unit = upperUnit(b, static_cast<unsigned char>(s[i + 1]));
            i += 2;
        } else {
            unit = static_cast<unsigned char>(asciiLower(static_cast<char>(b)));
            i += 1;
        }
        out.push_back(static_cast<char>(unit >> 8));
        out.push_back(static_cast<char>(unit & 0xFF));
    }
    return out;
}

// ---- Dates ------------------------------------------------------------------

class DateReader {
public:
    explicit DateReader(std::string_view s) : s_(s) {}

    bool atEnd() const { return i_ == s_.size(); }

    // A part of 1 to `most` digits, as many as there are.
    bool digits(int most, int& value) {
        int count = 0;
        value = 0;
        while (count < most && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            value = value * 10 + (s_[i_] - '0');
            ++i_;
            ++count;
        }
        return count > 0;
    }

    bool take(std::string_view t) {
        if (s_.substr(i_).substr(0, t.size()) != t) return false;
        i_ += t.size();
        return true;
    }

    // The separator after a part: a sign, the part's unit character, or nothing.
    void separator(std::string_view unit) {
        if (!atEnd() && isSign(s_[i_])) {
            ++i_;
            return;
        }
        take(unit);
    }

private:
    static bool isSign(char c) { return c == '-' || c == '.' || c == '/' || c == ':'; }

    std::string_view s_;
    size_t i_ = 0;
};

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// Days from 1899-12-30 to y-m-d in the proleptic Gregorian calendar.
int64_t dayNumberOf(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t daysSince1970 = era * 146097 + doe - 719468;
    return daysSince1970 + 25569;
}

bool readDate(std::string_view key, double& dayNumber) {
    DateReader r(key);
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!r.digits(4, year)) return false;
    r.separator("年");
    if (!r.digits(2, month)) return false;
    r.separator("月");
    if (!r.digits(2, day)) return false;
    bool withTime = false;
    if (r.take("日")) {
        if (!r.atEnd()) {
            r.take(" ");
            withTime = true;
        }
    } else if (!r.atEnd()) {
        if (!r.take(" ")) r.separator("");
        withTime = true;
    }
    if (withTime) {
        if (!r.digits(2, hour)) return false;
        r.separator("时");
        if (!r.digits(2, minute)) return false;
        r.separator("分");
        if (!r.digits(2, second)) return false;
        r.take("秒");
    }
    if (!r.atEnd()) return false;
    if (year < 100 || year > 9999 || month < 1 || month > 12) return false;
    if (day < 1 || day > daysInMonth(year, month)) return false;
    if (hour > 23 || minute > 59 || second > 59) return false;
    dayNumber = static_cast<double>(dayNumberOf(year, month, day)) +
                (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

}  // namespace

double numberSortKey(std::string_view key) { return realOfText(key); }

double dateSortKey(std::string_view key) {
    double dayNumber = 0;
    return readDate(key, dayNumber) ? dayNumber : kEarliestDate;
}

int compareTextOrder(std::string_view a, std::string_view b) {
    return foldedText(a).compare(foldedText(b));
}

std::vector<int> sortedRowOrder(const TextList& keys, SortOrder order) {
    switch (order) {
        case SortOrder::kLogical:
            return logicalOrder(keys);
        case SortOrder::kText: {
            std::vector<std::string> folded;
            std::vector<TextItem> items;
            folded.reserve(keys.size());
            items.reserve(keys.size());
            for (const std::string& key : keys) {
                folded.push_back(foldedText(key));
                items.push_back(TextItem{headOf(folded.back()), static_cast<int>(items.size())});
            }
            return insertionOrder(items, FoldedCompare{folded});
        }
        case SortOrder::kNumber:
        case SortOrder::kDate: {
            std::vector<ValueItem> items;
            items.reserve(keys.size());
            for (const std::string& key : keys) {
                const double value =
                    order == SortOrder::kNumber ? numberSortKey(key) : dateSortKey(key);
                items.push_back(ValueItem{value, static_cast<int>(items.size())});
            }
            return insertionOrder(items, ToleranceCompare{});
        }
    }
    return {};
}

void sortFileTable(FileTable& table, SortOrder order) {
    const int n = table.rowCount();
    TextList keys;
    keys.reserve(static_cast<size_t>(n));
    for (int row = 0; row < n; ++row) keys.push_back(table.cellText(row, kNewNameColumn));
    table.reorderRows(sortedRowOrder(keys, order));
}

}  // namespace qv
