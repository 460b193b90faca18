// Numeric distribution: counts read from the boxes, the ceiling quotient, the
// range folders of both schemes, the folder of each row while the boxes and the
// table change during a run, and the refusal of counts below 1.
#include "features/workbench/distribution/ranges.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

namespace qv {
namespace {

constexpr int64_t kMax = INT64_MAX;
constexpr int64_t kMin = INT64_MIN;
const std::string kPerFolder = "\xC3\xBF\xB7\xDD\xCE\xC4\xBC\xFE\xCA\xFD\xA3\xBA";  // 每份文件数：

const char* schemeName(NumericScheme scheme) {
    return scheme == NumericScheme::kShare ? "share" : "count";
}

// The names of the folders a plan creates, in order, joined by blanks.
std::string folderNames(const RangePlan& plan) {
    std::string names;
    for (int64_t i = 1; i <= plan.folders; ++i) {
        const std::optional<RowRange> range = folderRange(plan, i);
        if (!range) return names + "<no range " + std::to_string(i) + ">";
        if (i > 1) names += ' ';
        names += rangeFolderName(*range);
    }
    return names;
}

TEST(NumericDistribution, SchemeOfTheCheckBoxes) {
    EXPECT_EQ(numericSchemeOf(true), NumericScheme::kShare);
    EXPECT_EQ(numericSchemeOf(false), NumericScheme::kCount);
}

TEST(NumericDistribution, CountOfABox) {
    struct Case {
        std::string box;
        std::optional<int64_t> count;
    } cases[] = {
        {"1", 1},
        {"200", 200},
        {"  9 shares", 9},
        {"+7", 7},
        {"\t12", 12},
        {"\xA3\xB5", 5},                   // full-width 5
        {"\xA1\xA1\xA3\xB1\xA3\xB0", 10},  // ideographic space, full-width 10
        {"99999999999999999999", kMax},    // saturates
        // Below 1: never divided by, never searched with.
        {"", std::nullopt},
        {"0", std::nullopt},
        {"000", std::nullopt},
        {"-0", std::nullopt},
        {"-5", std::nullopt},
        {"\xA3\xAD\xA3\xB3", std::nullopt},  // full-width -3
        {"-99999999999999999999", std::nullopt},
        {"abc", std::nullopt},
        {"x5", std::nullopt},
        {"+", std::nullopt},
        {" ", std::nullopt},
        {std::string("\xD6\xD0") + "5", std::nullopt},  // a Chinese character first
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ", box " +
                     ::testing::PrintToString(cases[i].box));
        EXPECT_EQ(countOfText(cases[i].box), cases[i].count);
    }
}

TEST(NumericDistribution, CeilingQuotient) {
    struct Case {
        int64_t a, b, quotient;
    } cases[] = {
        {0, 1, 0},
        {0, 7, 0},
        {1, 1, 1},
        {1818, 9, 202},
        {1818, 200, 10},
        {1800, 200, 9},
        {10, 4, 3},
        {10, 6, 2},
        {5, 9, 1},
        {1, kMax, 1},
        {kMax, 1, kMax},
        {kMax, 2, int64_t{1} << 62},
        {kMax, kMax, 1},
        {kMax - 1, kMax, 1},
        {kMax, kMax - 1, 2},
        // No valid divisor, or a negative dividend: nothing is divided.
        {5, 0, 0},
        {5, -1, 0},
        {kMin, -1, 0},
        {-1, 3, 0},
        {kMin, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ceilingQuotient(c.a, c.b), c.quotient) << c.a << " / " << c.b;
}

TEST(NumericDistribution, RangeFolderName) {
    EXPECT_EQ(rangeFolderName({1, 202}), "1-202");
    EXPECT_EQ(rangeFolderName({1617, 1818}), "1617-1818");
    EXPECT_EQ(rangeFolderName({11, 10}), "11-10");
    EXPECT_EQ(rangeFolderName({1, 0}), "1-0");
    EXPECT_EQ(rangeFolderName({kMax, 5}), "9223372036854775807-5");
}

TEST(NumericDistribution, FoldersOfBothSchemes) {
    struct Case {
        int64_t rows;
        NumericScheme scheme;
        std::string box;
        int64_t size;
        std::string folders;
    } cases[] = {
        {1818, NumericScheme::kShare, "9", 202,
         "1-202 203-404 405-606 607-808 809-1010 1011-1212 1213-1414 1415-1616 1617-1818"},
        {1818, NumericScheme::kCount, "200", 200,
         "1-200 201-400 401-600 601-800 801-1000 1001-1200 1201-1400 1401-1600 1601-1800 "
         "1801-1818"},
        {1800, NumericScheme::kCount, "200", 200,
         "1-200 201-400 401-600 601-800 801-1000 1001-1200 1201-1400 1401-1600 1601-1800"},
        {10, NumericScheme::kShare, "4", 3, "1-3 4-6 7-9 10-10"},
        {10, NumericScheme::kShare, "6", 2, "1-2 3-4 5-6 7-8 9-10 11-10"},
        {5, NumericScheme::kShare, "9", 1, "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8 9-5"},
        {5, NumericScheme::kShare, "1", 5, "1-5"},
        {5, NumericScheme::kCount, "1", 1, "1-1 2-2 3-3 4-4 5-5"},
        {5, NumericScheme::kCount, "99999999999999999999", kMax, "1-5"},
        {1, NumericScheme::kCount, "3", 3, "1-1"},
        // The last folder ends at T even where the share's end would not fit.
        {kMax, NumericScheme::kShare, "2", int64_t{1} << 62,
         "1-4611686018427387904 4611686018427387905-9223372036854775807"},
        {0, NumericScheme::kShare, "5", 0, "1-0"},
        {0, NumericScheme::kShare, "99999999999999999999", 0, "1-0"},
        {0, NumericScheme::kCount, "7", 7, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + std::to_string(c.rows) + " rows, " +
                     schemeName(c.scheme) + " " + c.box);
        const std::optional<RangePlan> plan = planRun(c.scheme, c.rows, c.box);
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->size, c.size);
        EXPECT_EQ(folderNames(*plan), c.folders);
        EXPECT_FALSE(folderRange(*plan, 0));
        EXPECT_FALSE(folderRange(*plan, plan->folders + 1));
    }
}

TEST(NumericDistribution, ManySharesKeepExactNames) {
    const std::optional<RangePlan> plan = planRun(NumericScheme::kShare, 5, "99999999999999999999");
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->size, 1);
    EXPECT_EQ(plan->folders, kMax);
    EXPECT_EQ(rangeFolderName(*folderRange(*plan, 6)), "6-6");
    EXPECT_EQ(rangeFolderName(*folderRange(*plan, kMax - 1)),
              "9223372036854775806-9223372036854775806");
    EXPECT_EQ(rangeFolderName(*folderRange(*plan, kMax)), "9223372036854775807-5");
}

TEST(NumericDistribution, CountsBelowOneAreRefusedBeforeAnyDivision) {
    const std::string boxes[] = {"", "0", "-1", "-200", "abc", " x9", "-99999999999999999999"};
    for (const NumericScheme scheme : {NumericScheme::kShare, NumericScheme::kCount}) {
        for (const int64_t rows : {int64_t{0}, int64_t{7}, int64_t{1818}}) {
            for (const std::string& box : boxes) {
                EXPECT_FALSE(planRun(scheme, rows, box))
                    << schemeName(scheme) << ", " << rows << " rows, box \"" << box << "\"";
            }
        }
        EXPECT_FALSE(planRun(scheme, -1, "5")) << schemeName(scheme) << ", a negative row count";
    }
    const std::string share = countBelowOneMessage(NumericScheme::kShare);
    const std::string count = countBelowOneMessage(NumericScheme::kCount);
    EXPECT_FALSE(share.empty());
    EXPECT_FALSE(count.empty());
    EXPECT_NE(share, count);
}

// Every row of a plan, with the boxes unchanged, lands in exactly one folder
// that the run created, and that folder's range holds the row.
TEST(NumericDistribution, EveryRowLandsInACreatedFolderThatHoldsIt) {
    struct Case {
        int64_t rows;
        NumericScheme scheme;
        std::string box;
    } cases[] = {
        {1818, NumericScheme::kShare, "9"},   {1818, NumericScheme::kCount, "200"},
        {1800, NumericScheme::kCount, "200"}, {10, NumericScheme::kShare, "6"},
        {10, NumericScheme::kShare, "4"},     {5, NumericScheme::kShare, "9"},
        {7, NumericScheme::kShare, "7"},      {7, NumericScheme::kCount, "1"},
        {7, NumericScheme::kCount, "1000"},   {1, NumericScheme::kShare, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + schemeName(c.scheme) + " " + c.box);
        const std::optional<RangePlan> plan = planRun(c.scheme, c.rows, c.box);
        ASSERT_TRUE(plan);
        std::vector<RowRange> created;
        for (int64_t i = 1; i <= plan->folders; ++i) created.push_back(*folderRange(*plan, i));
        int64_t folder = 0;  // the folders are filled in order
        for (int64_t row = 1; row <= c.rows; ++row) {
            const std::optional<RowRange> range = rowRange(*plan, row, c.box, c.rows);
            ASSERT_TRUE(range) << "row " << row;
            while (folder < plan->folders && !(created[static_cast<size_t>(folder)] == *range))
                ++folder;
            ASSERT_LT(folder, plan->folders) << "row " << row << " goes to "
                                             << rangeFolderName(*range) << ", not created in order";
            EXPECT_LE(range->first, row);
            EXPECT_GE(range->last, row);
        }
    }
}

TEST(NumericDistribution, RowsFollowTheBoxesAndTheTableDuringARun) {
    const RangePlan share = *planRun(NumericScheme::kShare, 10, "4");  // P = 3, S = 4
    const RangePlan count = *planRun(NumericScheme::kCount, 10, "3");  // N = 3, D = 4
    struct Case {
        const RangePlan* plan;
        int64_t row;
        std::string boxNow;
        int64_t rowsNow;
        std::optional<std::string> folder;
    } cases[] = {
        {&share, 1, "4", 10, "1-3"},
        {&share, 10, "4", 10, "10-10"},
        {&share, 10, "4", 12, "10-12"},  // the row count read again
        {&share, 10, "3", 10, "10-12"},  // S now 3: share 4 is not the last one
        {&share, 7, "3", 10, "7-10"},    // S now 3: share 3 is the last one
        {&share, 4, "", 10, "4-6"},      // S is only compared with, never divided by
        {&share, 4, "-2", 10, "4-6"},
        {&share, 0, "4", 10, std::nullopt},
        {&count, 5, "3", 10, "4-6"},
        {&count, 10, "3", 10, "10-10"},
        {&count, 10, "3", 8, "10-8"},
        {&count, 5, "2", 10, "5-6"},        // N now 2: k = 3
        {&count, 8, "2", 10, "7-10"},       // N now 2: k = 4 = D
        {&count, 5, "10", 10, "1-10"},      // N now 10: k = 1
        {&count, 5, "", 10, std::nullopt},  // N now below 1: no folder, not moved
        {&count, 5, "0", 10, std::nullopt},
        {&count, 5, "-3", 10, std::nullopt},
        {&count, 5, "abc", 10, std::nullopt},
        {&count, -1, "3", 10, std::nullopt},
        // A bound beyond 64 bits gives no folder: k = 2^62, k * 2 = 2^63.
        {&count, kMax, "2", 10, std::nullopt},
        {&count, kMax, "99999999999999999999", 10, "1-9223372036854775807"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + schemeName(c.plan->scheme) + ", row " +
                     std::to_string(c.row) + ", box " + c.boxNow);
        const std::optional<RowRange> range = rowRange(*c.plan, c.row, c.boxNow, c.rowsNow);
        ASSERT_EQ(range.has_value(), c.folder.has_value());
        if (range) {
            EXPECT_EQ(rangeFolderName(*range), *c.folder);
        }
    }
    // An empty table in the share scheme has a share size of 0: no row has a folder.
    const RangePlan empty = *planRun(NumericScheme::kShare, 0, "5");
    EXPECT_FALSE(rowRange(empty, 1, "5", 0));
}

TEST(NumericDistribution, PerFolderLogLine) {
    EXPECT_EQ(perFolderLogLine(*planRun(NumericScheme::kShare, 1818, "9"), "9"),
              kPerFolder + "202");
    EXPECT_EQ(perFolderLogLine(*planRun(NumericScheme::kShare, 0, "5"), "5"), kPerFolder + "0");
    // The count scheme repeats the box text as typed.
    EXPECT_EQ(perFolderLogLine(*planRun(NumericScheme::kCount, 1818, "200"), "200"),
              kPerFolder + "200");
    EXPECT_EQ(perFolderLogLine(*planRun(NumericScheme::kCount, 1818, " 200 files"), " 200 files"),
              kPerFolder + " 200 files");
    EXPECT_EQ(perFolderLogLine(*planRun(NumericScheme::kCount, 9, "\xA3\xB2"), "\xA3\xB2"),
              kPerFolder + "\xA3\xB2");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// More shares than rows: the question says how many folders will be made and
// how many of them stay empty; with fewer shares it says nothing more.
TEST(NumericDistribution, ManySharesNoteCountsTheEmptyFolders) {
    struct Case {
        NumericScheme scheme;
        int64_t rows;
        std::string box;
        int64_t empty;
        std::string note;  // empty: none
    } cases[] = {
        {NumericScheme::kShare, 10, "99999999999", 99999999989,
         "份数（99999999999）多于文件数（10）：将创建 99999999999 个子目录，其中 99999999989 "
         "个为空。"},
        {NumericScheme::kShare, 5, "9", 4,
         "份数（9）多于文件数（5）：将创建 9 个子目录，其中 4 个为空。"},
        {NumericScheme::kShare, 0, "5", 1,
         "份数（5）多于文件数（0）：将创建 1 个子目录，其中 1 个为空。"},
        {NumericScheme::kShare, 10, "6", 1,
         ""},  // 11-10 stays empty, but 6 shares are no more than 10 rows
        {NumericScheme::kShare, 10, "10", 0, ""},
        {NumericScheme::kShare, 10, "4", 0, ""},
        {NumericScheme::kCount, 3, "50", 0,
         ""},  // the count scheme never makes more folders than rows
        {NumericScheme::kShare, int64_t{1} << 62, "9223372036854775807",
         9223372036854775807 - (int64_t{1} << 62),
         "份数（9223372036854775807）多于文件数（4611686018427387904）：将创建 9223372036854775807 "
         "个子目录，其中 4611686018427387903 个为空。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box + " of " + std::to_string(c.rows));
        const std::optional<RangePlan> plan = planRun(c.scheme, c.rows, c.box);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(emptyFolderCount(*plan), c.empty);
        const std::optional<std::string> note = manySharesNote(*plan, c.box);
        EXPECT_EQ(note.value_or(""), c.note);
    }
}

}  // namespace
}  // namespace qv
