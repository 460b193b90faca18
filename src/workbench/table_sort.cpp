#include "workbench/table_sort.h"

#include <cstdint>
#include <utility>

namespace qv {

namespace {

// ---- Order-statistics list ----------------------------------------------
// A treap keyed by position: the value at a rank and an insertion before a
// rank in expected O(log n) each. Priorities come from a fixed-seed generator,
// so a sort does the same work every time.
class RankList {
public:
    explicit RankList(size_t capacity) { nodes_.reserve(capacity); }

    int size() const { return sizeOf(root_); }

    // The value at 0-based rank (0 <= rank < size()).
    int at(int rank) const {
        int t = root_;
        for (;;) {
            const Node& node = nodes_[static_cast<size_t>(t)];
            const int leftSize = sizeOf(node.left);
            if (rank < leftSize) {
                t = node.left;
            } else if (rank == leftSize) {
                return node.value;
            } else {
                rank -= leftSize + 1;
                t = node.right;
            }
        }
    }

    // Inserts a value before the value now at 0-based rank (rank == size()
    // appends).
    void insert(int rank, int value) {
        nodes_.push_back(Node{-1, -1, 1, nextPriority(), value});
        const int fresh = static_cast<int>(nodes_.size()) - 1;
        int front = -1, back = -1;
        split(root_, rank, front, back);
        root_ = merge(merge(front, fresh), back);
    }

    // All values in rank order.
    std::vector<int> values() const {
        std::vector<int> out;
        out.reserve(nodes_.size());
        std::vector<int> stack;
        int t = root_;
        while (t >= 0 || !stack.empty()) {
            while (t >= 0) {
                stack.push_back(t);
                t = nodes_[static_cast<size_t>(t)].left;
            }
            t = stack.back();
            stack.pop_back();
            out.push_back(nodes_[static_cast<size_t>(t)].value);
            t = nodes_[static_cast<size_t>(t)].right;
        }
        return out;
    }

private:
    struct Node {
        int left, right, size;
        uint32_t priority;
        int value;
    };

    int sizeOf(int t) const { return t < 0 ? 0 : nodes_[static_cast<size_t>(t)].size; }

    void update(int t) {
        Node& node = nodes_[static_cast<size_t>(t)];
        node.size = 1 + sizeOf(node.left) + sizeOf(node.right);
    }

    uint32_t nextPriority() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

    // Splits t into its first k values (front) and the rest (back).
    void split(int t, int k, int& front, int& back) {
        if (t < 0) {
            front = back = -1;
            return;
        }
        Node& node = nodes_[static_cast<size_t>(t)];
        const int leftSize = sizeOf(node.left);
        if (k <= leftSize) {
            int leftBack = -1;
            split(node.left, k, front, leftBack);
            nodes_[static_cast<size_t>(t)].left = leftBack;
            back = t;
        } else {
            int rightFront = -1;
            split(node.right, k - leftSize - 1, rightFront, back);
            nodes_[static_cast<size_t>(t)].right = rightFront;
            front = t;
        }
        update(t);
    }

    // Joins two treaps whose values keep their order: all of a before all of b.
    int merge(int a, int b) {
        if (a < 0) return b;
        if (b < 0) return a;
        if (nodes_[static_cast<size_t>(a)].priority > nodes_[static_cast<size_t>(b)].priority) {
            const int joined = merge(nodes_[static_cast<size_t>(a)].right, b);
            nodes_[static_cast<size_t>(a)].right = joined;
            update(a);
            return a;
        }
        const int joined = merge(a, nodes_[static_cast<size_t>(b)].left);
        nodes_[static_cast<size_t>(b)].left = joined;
        update(b);
        return b;
    }

    std::vector<Node> nodes_;
    int root_ = -1;
    uint32_t state_ = 2463534242u;
};

// ---- Comparisons ----------------------------------------------------------

constexpr double kTolerance = 0.0000001;

// Numbers and day numbers: equal within the tolerance. Written as differences,
// so that every comparison involving a NaN difference is false, as the
// insertion steps expect.
struct ToleranceCompare {
    const std::vector<double>& keys;
    bool atLeast(int a, int b) const { return keys[a] - keys[b] >= -kTolerance; }
    bool atMost(int a, int b) const { return keys[a] - keys[b] <= kTolerance; }
    bool equal(int a, int b) const {
        const double d = keys[a] - keys[b];
        return d >= -kTolerance && d <= kTolerance;
    }
    bool less(int a, int b) const { return keys[a] - keys[b] < -kTolerance; }
};

// Texts: exact comparisons of their folded forms.
struct FoldedCompare {
    const std::vector<std::string>& keys;
    bool atLeast(int a, int b) const { return keys[a].compare(keys[b]) >= 0; }
    bool atMost(int a, int b) const { return keys[a].compare(keys[b]) <= 0; }
    bool equal(int a, int b) const { return keys[a] == keys[b]; }
    bool less(int a, int b) const { return keys[a].compare(keys[b]) < 0; }
};

// The 0-based place where key k goes into the keys placed so far (`placed`
// holds their indexes in sorted order): the insertion steps with 1-based
// places lo and hi, returning place P - 1.
template <typename Compare>
int insertionPlace(const RankList& placed, int k, const Compare& cmp) {
    const int c = placed.size();
    if (c == 0) return 0;
    if (cmp.atLeast(k, placed.at(c - 1))) return c;
    if (cmp.atMost(k, placed.at(0))) return 0;
    int lo = 1, hi = c;
    while (lo < hi - 1) {
        const int mid = lo + (hi - lo) / 2;
        const int there = placed.at(mid - 1);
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

template <typename Compare>
std::vector<int> insertionOrder(int n, const Compare& cmp) {
    RankList placed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) placed.insert(insertionPlace(placed, i, cmp), i);
    return placed.values();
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
    if (lead == 0xA3 && trail >= 0xE1 && trail <= 0xFA) trail -= 0x20;  // full-width a-z
    if (lead == 0xA6 && trail >= 0xC1 && trail <= 0xD8) trail -= 0x20;  // Greek
    if (lead == 0xA7 && trail >= 0xD1 && trail <= 0xF1) trail -= 0x30;  // Cyrillic
    return lead * 256u + trail;
}

// Each character becomes two bytes holding its comparison value, big end first,
// so that byte comparison of the folded texts is the text order.
std::string foldedText(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        unsigned unit;
        if (charLengthAt(s, i) == 2) {
            unit = upperUnit(b, static_cast<unsigned char>(s[i + 1]));
            i += 2;
        } else {
            unit = (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b;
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
    const int n = static_cast<int>(keys.size());
    switch (order) {
        case SortOrder::kLogical:
            return logicalOrder(keys);
        case SortOrder::kText: {
            std::vector<std::string> folded;
            folded.reserve(keys.size());
            for (const std::string& key : keys) folded.push_back(foldedText(key));
            return insertionOrder(n, FoldedCompare{folded});
        }
        case SortOrder::kNumber:
        case SortOrder::kDate: {
            std::vector<double> values;
            values.reserve(keys.size());
            for (const std::string& key : keys) {
                values.push_back(order == SortOrder::kNumber ? numberSortKey(key)
                                                             : dateSortKey(key));
            }
            return insertionOrder(n, ToleranceCompare{values});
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
