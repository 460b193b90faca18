// The four sort orders of the file table: the key readings (number, date,
// text), the insertion order with its tie behaviour, checked against a plain
// list insertion written step by step, and whole rows moving in the table.
#include "features/workbench/table_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qv {
namespace {

const std::string kFalse = "\xBC\xD9";  // 假
const std::string kZhongWen = "\xD6\xD0\xCE\xC4";  // 中文

int sign(int v) { return (v > 0) - (v < 0); }

TEST(TableSort, NumberKeys) {
    struct Case {
        std::string key;
        double value;
    } cases[] = {
        {"12abc", 12}, {"abc", 0}, {"2.5", 2.5}, {"1e3", 1000}, {" -4x", -4},
        {"\xA3\xB1\xA3\xB2", 12},  // full-width digits
        {"001 a", 1},  {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + ::testing::PrintToString(c.key));
        EXPECT_DOUBLE_EQ(numberSortKey(c.key), c.value);
    }
}

TEST(TableSort, DateKeys) {
    const double noon = 0.5;
    struct Case {
        std::string key;
        double day;  // kEarliestDate for a key that is not a date
    } cases[] = {
        {"1899-12-30", 0},
        {"1900-01-01", 2},
        {"1900-03-01", 61},
        {"2021-05-06", 44322},
        {"2021/5/6", 44322},
        {"2021.05.06", 44322},
        {"2021:5:6", 44322},
        {"2021-05/06", 44322},
        {"20210506", 44322},  // no separators: 4, 2 and 2 digits
        {"2020\xC4\xEA" "1\xD4\xC2" "1\xC8\xD5", 43831},  // 2020年1月1日
        {"2020\xC4\xEA" "1\xD4\xC2" "1", 43831},
        {"2021-05-06 12:00:00", 44322 + noon},
        {"2021-05-06 12:00:00\xC3\xEB", 44322 + noon},  // 秒
        {"2021-05-06-6:0:0", 44322.25},
        {"20210506120000", 44322 + noon},
        // 2021年5月6日18时0分0秒, with and without the space after 日.
        {"2021\xC4\xEA" "5\xD4\xC2" "6\xC8\xD5" "18\xCA\xB1" "0\xB7\xD6" "0\xC3\xEB", 44322.75},
        {"2021\xC4\xEA" "5\xD4\xC2" "6\xC8\xD5 18\xCA\xB1" "0\xB7\xD6" "0", 44322.75},
        {"0100-01-01", kEarliestDate},
        {"100-1-1", kEarliestDate},
        {"9999-12-31 23:59:59", 2958465 + 86399.0 / 86400},
        // Leap years.
        {"2000-02-29", 36585},
        {"2024-02-29", 45351},
        {"1900-02-29", kEarliestDate},
        {"2023-02-29", kEarliestDate},
        // Impossible dates and times.
        {"2021-02-30", kEarliestDate},
        {"2021-04-31", kEarliestDate},
        {"2021-13-01", kEarliestDate},
        {"2021-00-10", kEarliestDate},
        {"2021-05-00", kEarliestDate},
        {"0099-12-31", kEarliestDate},
        {"10000-01-01", kEarliestDate},
        {"2021-05-06 24:00:00", kEarliestDate},
        {"2021-05-06 23:60:00", kEarliestDate},
        {"2021-05-06 23:59:60", kEarliestDate},
        // Not of the form.
        {"photo", kEarliestDate},
        {"", kEarliestDate},
        {"2021-05", kEarliestDate},
        {"2021-05-06 12:30", kEarliestDate},  // the time needs its seconds
        {"2021-05-06x", kEarliestDate},
        {" 2021-05-06", kEarliestDate},
        {"2021-05-06 ", kEarliestDate},
        {"2021-05-06-", kEarliestDate},
        {"2021--05-06", kEarliestDate},
        {"2021-05-06\xC3\xEB", kEarliestDate},  // 秒 only after a second
        {"2021_05_06", kEarliestDate},
        {"\xA3\xB2\xA3\xB0\xA3\xB2\xA3\xB1-05-06", kEarliestDate},  // full-width year
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + ::testing::PrintToString(c.key));
        EXPECT_NEAR(dateSortKey(c.key), c.day, 1e-9);
    }
}

TEST(TableSort, TextComparison) {
    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"a", "A", 0},
        {"Zebra", "zEBRA", 0},
        {"a", "b", -1},
        {"B", "a", 1},
        {"ab", "abc", -1},  // a beginning sorts first
        {"", "a", -1},
        {"_notes", "apple", -1},  // 0x5F before every letter
        {"[", "A", -1},
        {"`", "a", -1},
        {"@", "a", -1},
        {"Zebra", kZhongWen, -1},  // every double-byte character after single bytes
        {"\x7F", "\x81\x40", -1},
        {"\xA3\xE1", "\xA3\xC1", 0},  // full-width a and A
        {"\xA3\xE1", "\xA3\xC2", -1},
        {"\xA6\xC1", "\xA6\xA1", 0},   // Greek alpha
        {"\xA7\xD7", "\xA7\xA7", 0},   // Cyrillic yo
        {"\xA2\xA1", "\xA2\xF1", 0},   // small Roman one and Roman one
        {"\xA2\xAA", "\xA2\xFA", 0},   // small Roman ten and Roman ten
        {"\xA2\xA1", "\xA2\xF2", -1},  // small Roman one before Roman two
        {"\xA2\xA9", "\xA2\xFA", -1},  // small Roman nine before Roman ten
        {"\x80\x61", "\x80\x42", -1},  // 0x80 is a single byte: "a" and "B" after it fold
        {"\xFF\x42", "\xFF\x61", 1},
        {"\xA3\xE1", "a", 1},
        {"\xD6\xD0", "\xD6\xD1", -1},
        {"x\xD6", "x\xD6\xD0", -1},  // a lone lead byte at the end counts as a byte
        {"x\xD6", "xz", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
        EXPECT_EQ(sign(compareTextOrder(c.a, c.b)), c.sign);
        EXPECT_EQ(sign(compareTextOrder(c.b, c.a)), -c.sign);
    }
}

// A four-byte character counts as its bytes: after every single byte, before
// the double-byte characters of its lead byte, after those of lower leads; the
// letters around it still fold.
TEST(TableSort, FourByteCharactersInTextOrder) {
    const std::string smile = "\x94\x39\xFC\x36";  // U+1F600
    const std::string han = "\x83\x36\x84\x33";    // U+D55C
    struct Case {
        std::string a, b;
        int sign;
    } cases[] = {
        {"z", han, -1},
        {han, "\x83\x40", -1},
        {"\x82\xFE", han, -1},
        {han, smile, -1},
        {"a" + smile + "B", "A" + smile + "b", 0},
        {"a" + smile, "a" + smile + "a", -1},
        {smile + "a", smile + "B", -1},
        {"\x81\x30\x81\x30", "\x81\x30\x81\x31", -1},
        {"\x81\x30\x81\x39", "\x81\x30\x82\x30", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
        EXPECT_EQ(sign(compareTextOrder(c.a, c.b)), c.sign);
        EXPECT_EQ(sign(compareTextOrder(c.b, c.a)), -c.sign);
    }
}

TEST(TableSort, OrdersOfSmallTables) {
    struct Case {
        const char* what;
        SortOrder order;
        TextList keys;
        std::vector<int> rows;
    } cases[] = {
        {"numbers", SortOrder::kNumber, {"10", "9", "100", "abc", "2.5"}, {3, 4, 1, 0, 2}},
        {"exponent", SortOrder::kNumber, {"1e3", "999"}, {1, 0}},
        {"equal within 1e-7: after the largest", SortOrder::kNumber, {"1.00000005", "1"}, {0, 1}},
        {"apart by more than 1e-7", SortOrder::kNumber, {"1.0000002", "1"}, {1, 0}},
        {"equal to the smallest goes before it", SortOrder::kText, {"b", "A", "a"}, {2, 1, 0}},
        {"signs, letters, Chinese", SortOrder::kText, {kZhongWen, "Zebra", "apple", "_notes"},
         {3, 2, 1, 0}},
        // a, c, then three equal keys b: the second goes after the first, the
        // third after the one the search meets, which is the first again.
        {"equal to a middle key", SortOrder::kText, {"a", "c", "b", "B", "b"}, {0, 2, 4, 3, 1}},
        {"dates", SortOrder::kDate,
         {"2021-05-06", "2020\xC4\xEA" "1\xD4\xC2" "1\xC8\xD5", "photo", "2021-02-30"},
         {3, 2, 1, 0}},
        {"logical", SortOrder::kLogical, {"x", kFalse, "y", kFalse}, {2, 0, 1, 3}},
        {"logical, no false keys", SortOrder::kLogical, {"a", "b", "c"}, {2, 1, 0}},
        {"logical, exact bytes only", SortOrder::kLogical, {kFalse, kFalse + " ", "x"}, {2, 1, 0}},
        {"empty", SortOrder::kText, {}, {}},
        {"one row", SortOrder::kDate, {"x"}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sortedRowOrder(c.keys, c.order), c.rows);
    }
    EXPECT_EQ(kFalse, "假");  // the literal is code page 936
}

// ---- Against a plain list insertion --------------------------------------

// The insertion steps on a plain list, places counted from 1.
template <typename Value>
std::vector<int> referenceOrder(const std::vector<Value>& values,
                                const std::function<bool(const Value&, const Value&)>& ge,
                                const std::function<bool(const Value&, const Value&)>& le,
                                const std::function<bool(const Value&, const Value&)>& eq,
                                const std::function<bool(const Value&, const Value&)>& lt) {
    std::vector<Value> keyList;
    std::vector<int> rowOrder;
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& k = values[i];
        const size_t c = keyList.size();
        size_t p;
        if (c == 0) {
            p = 1;
        } else if (ge(k, keyList[c - 1])) {
            p = c + 1;
        } else if (le(k, keyList[0])) {
            p = 1;
        } else {
            size_t lo = 1, hi = c;
            while (lo < hi - 1) {
                const size_t mid = (lo + hi) / 2;
                if (eq(k, keyList[mid - 1])) {
                    lo = mid;
                    break;
                }
                if (lt(k, keyList[mid - 1])) {
                    hi = mid;
                } else {
                    lo = mid;
                }
            }
            p = lo + 1;
        }
        keyList.insert(keyList.begin() + static_cast<long>(p - 1), k);
        rowOrder.insert(rowOrder.begin() + static_cast<long>(p - 1), static_cast<int>(i));
    }
    return rowOrder;
}

std::vector<int> referenceOrder(const TextList& keys, SortOrder order) {
    if (order == SortOrder::kText) {
        auto cmp = [](const std::string& a, const std::string& b) { return compareTextOrder(a, b); };
        return referenceOrder<std::string>(
            keys, [&](auto& a, auto& b) { return cmp(a, b) >= 0; },
            [&](auto& a, auto& b) { return cmp(a, b) <= 0; },
            [&](auto& a, auto& b) { return cmp(a, b) == 0; },
            [&](auto& a, auto& b) { return cmp(a, b) < 0; });
    }
    std::vector<double> values;
    for (const std::string& key : keys) {
        values.push_back(order == SortOrder::kNumber ? numberSortKey(key) : dateSortKey(key));
    }
    // a >= b: a - b >= -1e-7; a <= b: b >= a; equal: |a - b| <= 1e-7; a < b: a - b < -1e-7.
    return referenceOrder<double>(
        values, [](const double& a, const double& b) { return a - b >= -1e-7; },
        [](const double& a, const double& b) { return b - a >= -1e-7; },
        [](const double& a, const double& b) { return std::fabs(a - b) <= 1e-7; },
        [](const double& a, const double& b) { return a - b < -1e-7; });
}

// Small pools, so that most keys have equal ones among those placed before.
const TextList& poolOf(SortOrder order) {
    static const TextList numbers = {
        "1", "1.00000005", "01", "1e0", "2", "abc", "0", "-1", "0.00000006", "0.00000012",
        "3.5", "1e400", "-1e400", "\xA3\xB2", "10", "9"};
    static const TextList texts = {"a", "A", "b", "B", "ab", "aB", "_x", "", "z", "\xA3\xE1",
                                   "\xA3\xC1", kZhongWen, "[", "b\xD6"};
    static const TextList dates = {"2021-05-06", "2021/5/6", "20210506", "photo", "2021-02-30",
                                   "2021-05-06 12:00:00", "2020\xC4\xEA" "1\xD4\xC2" "1\xC8\xD5",
                                   "1899-12-30", "0100-01-01", "2021-05-06 12:00:01"};
    switch (order) {
        case SortOrder::kNumber: return numbers;
        case SortOrder::kDate: return dates;
        default: return texts;
    }
}

TEST(TableSort, SameOrderAsPlainListInsertion) {
    std::mt19937 random(20240506);
    const SortOrder orders[] = {SortOrder::kNumber, SortOrder::kText, SortOrder::kDate};
    for (SortOrder order : orders) {
        const TextList& pool = poolOf(order);
        for (int trial = 0; trial < 150; ++trial) {
            // Some trials draw from a few keys only: long runs of equal keys.
            const size_t width = trial % 3 == 0 ? 3 : pool.size();
            const size_t n = trial < 140 ? random() % 300 : 3000 + random() % 2000;
            TextList keys;
            for (size_t i = 0; i < n; ++i) keys.push_back(pool[random() % width]);
            SCOPED_TRACE("order " + std::to_string(static_cast<int>(order)) + ", trial " +
                         std::to_string(trial) + ", rows " + std::to_string(n));
            ASSERT_EQ(sortedRowOrder(keys, order), referenceOrder(keys, order));
        }
    }
}

TEST(TableSort, WholeRowsMoveAndTheSelectionStays) {
    FileTable table;
    const char* entries[][3] = {{"D:\\p\\", "c", ".txt"}, {"E:\\q\\", "a", ".jpg"}, {"F:\\r\\", "b", ""}};
    for (const auto& e : entries) {
        table.appendRow(rowOfEntry(std::string(e[0]) + e[1] + e[2], false, e[1], e[2]));
    }
    table.setCellText(0, kExtensionColumn, ".md");
    table.setSelectedRow(2);
    sortFileTable(table, SortOrder::kText);

    const std::string expected[][5] = {
        {"E:\\q\\", "a", "a", ".jpg", "E:\\q\\a.jpg"},
        {"F:\\r\\", "b", "b", "", "F:\\r\\b"},
        {"D:\\p\\", "c", "c", ".md", "D:\\p\\c.txt"},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(table.cellText(row, column), expected[row][column]);
        }
        EXPECT_EQ(table.sourceFile(row), expected[row][4]);
    }
    EXPECT_EQ(table.selectedRow(), 2);
}

}  // namespace
}  // namespace qv
