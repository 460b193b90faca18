/*
 * Builds the deletion plan for the duplicates table. It regroups the listed rows of the run to
 * find each digest's members, then checks each table row against its listed row. For each row that
 * still matches, every member of its group that is not in the table becomes a kept copy; a row
 * with no kept copy is marked whole-group and its digest is counted once. The remaining functions
 * build the question before deletion and the first line of the report.
 */
#include "features/dupes/deletion_plan.h"

#include <unordered_map>
#include <unordered_set>

#include "features/dupes/duplicate_grouping.h"

namespace qv {

const char kSpareChanged[] = "判定后已被改动";
const char kSpareNoKeptCopy[] = "没有内容相同的另一份保留文件";
const char kSpareUnreadable[] = "无法读取";

namespace {

const char kDeleteQuestionText[] =
    "是否对以下列表内容对应的路径文件进行清空删除？再此前已将个体文件进行了保留";

}  // namespace

DeletionPlan planDeletion(const ListedTable& listed, std::uint32_t run,
                          const DuplicateTable& duplicates) {
    // The groups as the grouping made them: digest -> listed rows, in order.
    std::unordered_map<std::string, std::vector<std::size_t>> members;
    // Only each grouped row's digest and listed row are used, in the grouping's order.
    for (const DuplicateRow& row : groupDuplicates(listed, run, nullptr))
        members[row.digest].push_back(row.listedRow);

    // A row belongs to its group when its listed row still holds its path
    // and the digest of the run; only such rows count as up for deletion.
    const auto belongs = [&](const DuplicateRow& row) {
        // Testing the count first means the members[] lookup further down never adds an entry.
        return members.count(row.digest) != 0 && row.listedRow < listed.size() &&
               listed[row.listedRow].path == row.path &&
               groupKey(listed[row.listedRow]) == row.digest &&
               hasDigestOfRun(listed[row.listedRow], run);
    };
    // A group member whose listed row is missing from this set was taken out of the table, so it
    // counts as a kept copy.
    std::unordered_set<std::size_t> inTable;
    for (const DuplicateRow& row : duplicates) {
        if (belongs(row)) inTable.insert(row.listedRow);
    }

    DeletionPlan plan;
    // A set, so a group counts once however many of its rows are in the table.
    std::unordered_set<std::string> losing;
    for (std::size_t i = 0; i < duplicates.size(); ++i) {
        const DuplicateRow& row = duplicates[i];
        DeletionItem item;
        item.tableRow = i;
        item.path = row.path;
        // A row that fails the check keeps only its table row and path: default stamp, no kept
        // copies, no whole-group mark, no doomed entry.
        if (belongs(row)) {
            item.stamp = listed[row.listedRow].stamp;
            for (std::size_t member : members[row.digest]) {
                if (inTable.count(member) == 0)
                    item.kept.push_back({listed[member].path, listed[member].stamp});
            }
            // Example: a group of rows A, B and C with B and C in the table; B and C each get kept
            // = [A]. With all three in the table, all three are whole-group.
            item.wholeGroup = item.kept.empty();
            if (item.wholeGroup) losing.insert(row.digest);
            plan.doomedFiles.push_back(item.stamp.id);
        }
        plan.items.push_back(std::move(item));
    }
    plan.groupsLosingEveryCopy = losing.size();
    return plan;
}

std::string deletionQuestion(std::size_t groupsLosingEveryCopy) {
    std::string text = kDeleteQuestionText;
    if (groupsLosingEveryCopy > 0) {
        text += "\r\n\r\n注意：有 " + std::to_string(groupsLosingEveryCopy) +
                " 组文件的每一份都在列表中，确认后这些文件将一份不留！";
    }
    return text;
}

std::string sparedHeadline(std::size_t spared) {
    return "清空完毕，但有 " + std::to_string(spared) +
           " 个文件未删除（为防止丢失唯一的副本），仍留在列表中：";
}

}  // namespace qv
