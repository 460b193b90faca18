// The plan of the deletion over the table model: which kept copies each file
// up for deletion is checked against, which groups lose every copy, the
// question that warns of them, and rows that no longer belong to the grouping.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "features/dupes/deletion_plan.h"
#include "features/dupes/duplicate_grouping.h"
#include "features/dupes/filter_model.h"

using qv::DeletionPlan;
using qv::DuplicateTable;
using qv::ListedRow;
using qv::ListedTable;
using qv::TextList;

namespace {

constexpr std::uint32_t kPlanRun = 3;

// Rows p1, p2, ... with the given digest letters; file index = row + 1,
// except where `sameFileAs` names an earlier row (a second path to that file).
ListedTable listedWith(const std::string& letters, std::vector<int> sameFileAs = {}) {
    ListedTable t;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        ListedRow row{"D:\\p" + std::to_string(i + 1), qv::kStatusDigested,
                      std::string(32, letters[i]), kPlanRun};
        const int alias = i < sameFileAs.size() ? sameFileAs[i] : -1;
        row.stamp.id = {true, 7, static_cast<std::uint64_t>(alias >= 0 ? alias + 1 : i + 1)};
        row.stamp.size = 10 + i;
        t.push_back(row);
    }
    return t;
}

TextList keptPaths(const qv::DeletionItem& item) {
    TextList out;
    for (const qv::KeptCopy& k : item.kept) out.push_back(k.path);
    return out;
}

}  // namespace

TEST(PlanDeletion, EachFileIsCheckedAgainstTheKeptCopiesOfItsGroup) {
    const ListedTable listed = listedWith("AABABCC");
    DuplicateTable table = qv::groupDuplicates(listed, kPlanRun, nullptr);
    // A: p1 p2 p4; B: p3 p5; C: p6 p7. Keep one of each spares p4, p5, p7.
    qv::keepOnePerGroup(table);
    const DeletionPlan plan = qv::planDeletion(listed, kPlanRun, table);
    ASSERT_EQ(plan.items.size(), 4u);
    EXPECT_EQ(plan.items[0].path, "D:\\p1");
    EXPECT_EQ(keptPaths(plan.items[0]), (TextList{"D:\\p4"}));
    EXPECT_EQ(keptPaths(plan.items[1]), (TextList{"D:\\p4"}));
    EXPECT_EQ(keptPaths(plan.items[2]), (TextList{"D:\\p5"}));
    EXPECT_EQ(keptPaths(plan.items[3]), (TextList{"D:\\p7"}));
    for (const auto& item : plan.items) EXPECT_FALSE(item.wholeGroup) << item.path;
    EXPECT_EQ(plan.items[2].stamp.size, 12u);  // p3's stamp as hashed
    EXPECT_EQ(plan.doomedFiles.size(), 4u);
    EXPECT_EQ(plan.groupsLosingEveryCopy, 0u);
}

TEST(PlanDeletion, GroupsWithEveryCopyInTheTableAreCountedAndMarked) {
    const ListedTable listed = listedWith("AABBB");
    struct Case {
        const char* what;
        std::vector<int> takenOut;  // rows taken out of the table, from the last
        std::size_t losing;
    };
    const Case cases[] = {
        {"nothing kept", {}, 2},
        {"a copy of B kept", {4}, 1},
        {"a copy of each kept", {4, 1}, 0},
    };
    for (const Case& c : cases) {
        DuplicateTable table = qv::groupDuplicates(listed, kPlanRun, nullptr);
        for (int row : c.takenOut) qv::keepSelected(table, row);
        const DeletionPlan plan = qv::planDeletion(listed, kPlanRun, table);
        EXPECT_EQ(plan.groupsLosingEveryCopy, c.losing) << c.what;
        EXPECT_EQ(plan.groupsLosingEveryCopy, qv::groupsLosingEveryCopy(listed, kPlanRun, table))
            << c.what;
        for (const auto& item : plan.items) EXPECT_EQ(item.wholeGroup, item.kept.empty()) << c.what;
    }
}

TEST(PlanDeletion, ASecondPathToOneFileIsNeitherGroupedNorAKeptCopy) {
    // p3 is p1 reached by another path (a link to its folder, a hard link).
    const ListedTable listed = listedWith("AAA", {-1, -1, 0});
    DuplicateTable table = qv::groupDuplicates(listed, kPlanRun, nullptr);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].path, "D:\\p1");
    EXPECT_EQ(table[1].path, "D:\\p2");
    qv::keepSelected(table, 0);  // p1 kept, p2 up for deletion
    const DeletionPlan plan = qv::planDeletion(listed, kPlanRun, table);
    ASSERT_EQ(plan.items.size(), 1u);
    EXPECT_EQ(keptPaths(plan.items[0]), (TextList{"D:\\p1"}));
}

TEST(PlanDeletion, RowsThatNoLongerBelongToTheGroupingAreNeverWholeGroups) {
    ListedTable listed = listedWith("AA");
    const DuplicateTable table = qv::groupDuplicates(listed, kPlanRun, nullptr);
    struct Case {
        const char* what;
        ListedTable listed;
        std::uint32_t run;
    };
    ListedTable otherDigest = listed;
    otherDigest[0].digest = std::string(32, 'Z');
    ListedTable otherPath = listed;
    otherPath[1].path = "D:\\elsewhere";
    const Case cases[] = {
        {"another run", listed, kPlanRun + 1},
        {"the row's digest changed", otherDigest, kPlanRun},
        {"the row's path changed", otherPath, kPlanRun},
    };
    for (const Case& c : cases) {
        const DeletionPlan plan = qv::planDeletion(c.listed, c.run, table);
        ASSERT_EQ(plan.items.size(), 2u) << c.what;
        bool anyWhole = false;
        for (const auto& item : plan.items) anyWhole = anyWhole || item.wholeGroup;
        EXPECT_FALSE(anyWhole) << c.what;
    }
}

TEST(DeletionTexts, QuestionWarnsOnlyWhenGroupsLoseEveryCopy) {
    const std::string question =
        "是否对以下列表内容对应的路径文件进行清空删除？再此前已将个体文件进行了保留";
    EXPECT_EQ(qv::deletionQuestion(0), question);
    EXPECT_EQ(qv::deletionQuestion(2),
              question + "\r\n\r\n注意：有 2 组文件的每一份都在列表中，确认后这些文件将一份不留！");
    EXPECT_EQ(qv::sparedHeadline(3),
              "清空完毕，但有 3 个文件未删除（为防止丢失唯一的副本），仍留在列表中：");
}
