// The filter window's table model and the hashing run's position: texts,
// progress, recording outcomes, and a whole run with unreadable files in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "features/dupes/digest_object.h"
#include "features/dupes/duplicate_grouping.h"
#include "features/dupes/filter_model.h"

using qv::DigestOutcome;
using qv::ListedRow;
using qv::ListedTable;

namespace {

ListedTable listedPaths(std::initializer_list<const char*> paths) {
    ListedTable t;
    for (const char* p : paths) t.push_back({p, "", "", 0});
    return t;
}

DigestOutcome success(const std::string& content) {
    return {true, qv::DigestObject::digestOf(content), content.size()};
}

const DigestOutcome kFailure{false, "", 0};

// One whole run over `table` as the jobs do it, with `files` standing for the
// file system: a path missing from it cannot be opened.
void runOver(qv::HashRun& run, ListedTable& table,
             const std::map<std::string, std::string>& files) {
    run.start(table.size());
    while (!run.finished()) {
        const std::size_t row = run.currentRow();
        auto it = files.find(table[row].path);
        run.record(table, row, it == files.end() ? kFailure : success(it->second));
    }
}

}  // namespace

TEST(FilterTexts, TitlesAndCaptionCarryTheCounts) {
    EXPECT_EQ(qv::listedTitle(0), "路径[0]  Ps：已自动过滤为目录的路径");
    EXPECT_EQ(qv::listedTitle(3), "路径[3]  Ps：已自动过滤为目录的路径");
    EXPECT_EQ(qv::duplicatesTitle(0),
              "路径[0]  Ps：以下是重复(及对应)的文件，请进行剔除，防止重要文件丢失，"
              "文件将会删除到回收站");
    EXPECT_EQ(qv::duplicatesTitle(12345),
              "路径[12345]  Ps：以下是重复(及对应)的文件，请进行剔除，防止重要文件丢失，"
              "文件将会删除到回收站");
    EXPECT_EQ(qv::hashRunCaption(0, 10), "Quorvane   [Repeat filter 1/10]");
    EXPECT_EQ(qv::hashRunCaption(2, 10), "Quorvane   [Repeat filter 3/10]");
    EXPECT_EQ(qv::hashRunCaption(9, 10), "Quorvane   [Repeat filter 10/10]");
}

TEST(FilterTexts, StatusTextsAreCodePage936) {
    EXPECT_EQ(std::string(qv::kStatusFailed), "\xC5\xD0\xB6\xA8\xB4\xED\xCE\xF3");
    EXPECT_EQ(std::string(qv::kStatusDigested), "\xC5\xD0\xB6\xA8\xB3\xC9\xB9\xA6");
    EXPECT_EQ(std::string(qv::kHashRunEndMessage), "所有判定结束，即将进行过滤…");
    EXPECT_EQ(std::string(qv::kGroupingEndMessage),
              "过滤完毕，请手动剔除后点击进行清空即可删除列表内剩余文件");
}

TEST(ProgressPercent, TruncatesAndCoversEmptyAndLargeFiles) {
    struct Case {
        std::uint64_t done, expected;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 100},  // an empty file is complete
        {0, 10, 0},
        {1, 3, 33},
        {2, 3, 66},  // truncated, not rounded
        {5242880, 5242881, 99},
        {5242881, 5242881, 100},
        {12, 10, 100},
        {5242880, 5368709120ull, 0},            // first chunk of 5 GiB
        {2684354560ull, 5368709120ull, 50},     // beyond 32 bits
        {5363466240ull, 5368709120ull, 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::progressPercent(c.done, c.expected), c.percent) << c.done << "/" << c.expected;
}

TEST(RecordDigest, FailureEmptiesTheDigestCell) {
    ListedRow row{"D:\\a", qv::kStatusDigested, std::string(32, 'e'), 1};
    qv::recordDigest(row, kFailure, 2);
    EXPECT_EQ(row.status, qv::kStatusFailed);
    EXPECT_EQ(row.digest, "");
    EXPECT_EQ(row.run, 2u);
    EXPECT_FALSE(qv::hasDigestOfRun(row, 2));

    qv::recordDigest(row, success("abc"), 3);
    EXPECT_EQ(row.status, qv::kStatusDigested);
    EXPECT_EQ(row.digest, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_TRUE(qv::hasDigestOfRun(row, 3));
    EXPECT_FALSE(qv::hasDigestOfRun(row, 2));
    EXPECT_FALSE(qv::hasDigestOfRun(row, 4));
    EXPECT_FALSE(qv::hasDigestOfRun(ListedRow{}, 0));
}

// A file found equal to others byte for byte has a mark and no digest: the
// mark makes its group, a digest wins over it, and a failure empties both.
TEST(RecordDigest, AMarkGroupsARowWithoutADigest) {
    ListedRow row{"D:\\a", "", "", 0};
    DigestOutcome marked{true, "", 100};
    marked.mark = "=4";
    qv::recordDigest(row, marked, 1);
    EXPECT_EQ(row.status, qv::kStatusDigested);
    EXPECT_EQ(row.digest, "");
    EXPECT_EQ(row.mark, "=4");
    EXPECT_EQ(qv::groupKey(row), "=4");
    EXPECT_TRUE(qv::hasDigestOfRun(row, 1));

    qv::recordDigest(row, success("abc"), 2);
    EXPECT_EQ(row.mark, "");
    EXPECT_EQ(qv::groupKey(row), "900150983cd24fb0d6963f7d28e17f72");

    qv::recordDigest(row, marked, 3);
    qv::recordDigest(row, kFailure, 4);
    EXPECT_EQ(row.mark, "");
    EXPECT_EQ(qv::groupKey(row), "");
    EXPECT_FALSE(qv::hasDigestOfRun(row, 4));

    qv::recordDigest(row, DigestOutcome{true, "", 5}, 5);  // read, no copy possible
    EXPECT_EQ(row.status, qv::kStatusDigested);
    EXPECT_FALSE(qv::hasDigestOfRun(row, 5));
}

TEST(HashRun, VisitsEveryRowOnceAndNumbersRuns) {
    qv::HashRun run;
    EXPECT_TRUE(run.finished());
    EXPECT_EQ(run.start(3), 1u);
    EXPECT_EQ(run.currentRow(), 0u);
    EXPECT_EQ(run.rowCount(), 3u);

    ListedTable table = listedPaths({"a", "b", "c"});
    run.record(table, 1, success("late"));  // not the current row: written, position kept
    EXPECT_EQ(run.currentRow(), 0u);
    EXPECT_EQ(table[1].status, qv::kStatusDigested);
    run.record(table, 0, success("x"));
    run.record(table, 1, success("y"));
    run.record(table, 2, kFailure);
    EXPECT_TRUE(run.finished());
    run.record(table, 7, success("z"));  // outside the table: nothing happens
    EXPECT_EQ(run.currentRow(), 3u);

    EXPECT_EQ(run.start(0), 2u);  // an empty table is finished at once
    EXPECT_TRUE(run.finished());
}

// A file that cannot be opened no longer stops the run: its row gets
// "判定错误", every later row is digested, and the grouping sees the rest.
TEST(HashRun, UnreadableFilesFailTheirRowAndTheRunGoesOn) {
    ListedTable table = listedPaths({"D:\\a", "D:\\gone", "D:\\b", "D:\\locked", "D:\\c"});
    const std::map<std::string, std::string> files = {
        {"D:\\a", "same"}, {"D:\\b", "other"}, {"D:\\c", "same"}};
    qv::HashRun run;
    runOver(run, table, files);

    const char* expectedStatus[] = {qv::kStatusDigested, qv::kStatusFailed, qv::kStatusDigested,
                                    qv::kStatusFailed, qv::kStatusDigested};
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].status, expectedStatus[i]) << i;
        EXPECT_EQ(table[i].run, run.number()) << i;
    }
    const qv::DuplicateTable dupes = qv::groupDuplicates(table, run.number(), nullptr);
    ASSERT_EQ(dupes.size(), 2u);
    EXPECT_EQ(dupes[0].path, "D:\\a");
    EXPECT_EQ(dupes[1].path, "D:\\c");
}

// A second run rewrites every row; a file that vanished since the first run
// does not keep the first run's digest, so it is not grouped again.
TEST(HashRun, ASecondRunForgetsTheFirstRunsDigests) {
    ListedTable table = listedPaths({"D:\\a", "D:\\b", "D:\\c"});
    qv::HashRun run;
    runOver(run, table, {{"D:\\a", "1"}, {"D:\\b", "1"}, {"D:\\c", "1"}});
    EXPECT_EQ(qv::groupDuplicates(table, run.number(), nullptr).size(), 3u);

    runOver(run, table, {{"D:\\a", "1"}, {"D:\\c", "changed"}});
    EXPECT_EQ(table[1].status, qv::kStatusFailed);
    EXPECT_TRUE(qv::groupDuplicates(table, run.number(), nullptr).empty());
    EXPECT_EQ(run.number(), 2u);
}

// Several workers decide rows out of order: each row counts once, and the
// first undecided row is where the run stands.
TEST(HashRun, RowsDecidedInAnyOrderCountOnce) {
    ListedTable table = listedPaths({"a", "b", "c", "d"});
    qv::HashRun run;
    run.start(table.size());
    const std::pair<std::size_t, std::size_t> steps[] = {
        // row recorded -> (first undecided row) ; decided count follows
        {2, 0}, {2, 0}, {0, 1}, {3, 1}, {1, 4}};
    const std::size_t decided[] = {1, 1, 2, 3, 4};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(run.finished()) << i;
        run.record(table, steps[i].first, success("x"));
        EXPECT_EQ(run.currentRow(), steps[i].second) << i;
        EXPECT_EQ(run.decidedCount(), decided[i]) << i;
    }
    EXPECT_TRUE(run.finished());
    run.start(table.size());  // a new run decides every row again
    EXPECT_EQ(run.decidedCount(), 0u);
    EXPECT_FALSE(run.finished());
}

TEST(FileStamp, IdentitiesTellFilesApartOnlyWhenKnown) {
    const qv::FileIdentity a{true, 1, 10}, b{true, 1, 11}, otherVolume{true, 2, 10}, unknown;
    EXPECT_FALSE(qv::differentFiles(a, a));
    EXPECT_TRUE(qv::differentFiles(a, b));
    EXPECT_TRUE(qv::differentFiles(a, otherVolume));  // the same index on another volume
    EXPECT_FALSE(qv::differentFiles(a, unknown));     // not proven different
    EXPECT_FALSE(qv::differentFiles(unknown, unknown));
    EXPECT_TRUE(a == a);
    EXPECT_FALSE(a == otherVolume);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a == unknown);
    qv::FileStamp s{a, 5, 100};
    qv::FileStamp touched = s;
    touched.lastWrite = 101;
    qv::FileStamp grown = s;
    grown.size = 6;
    qv::FileStamp moved = s;
    moved.id = b;
    EXPECT_TRUE(qv::sameStamp(s, s));
    EXPECT_FALSE(qv::sameStamp(s, touched));
    EXPECT_FALSE(qv::sameStamp(s, grown));
    EXPECT_FALSE(qv::sameStamp(s, moved));
}
