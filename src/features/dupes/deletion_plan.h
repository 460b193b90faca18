// What the deletion of the duplicates table ("进行清空") must make sure of
// before a file goes to the recycle bin, as plain data over the filter
// window's tables: for each file still in the table, the file as it was
// hashed and the copies of its group that are being kept (those no longer in
// the table), or that the user has put every copy of its group up for deletion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "features/dupes/filter_model.h"

namespace qv {

// Why a file was not recycled (shown after its path in the closing report).
extern const char kSpareChanged[];     // "判定后已被改动"
extern const char kSpareNoKeptCopy[];  // "没有内容相同的另一份保留文件"
extern const char kSpareUnreadable[];  // "无法读取"

// A file of the group that stays.
struct KeptCopy {
    std::string path;
    FileStamp stamp;  // as hashed
};

// A file of the duplicates table, up for deletion.
struct DeletionItem {
    std::size_t tableRow = 0;  // its row in the duplicates table
    std::string path;
    FileStamp stamp;  // as hashed
    // Every file of its group is in the table: the user asked to delete them
    // all, and no kept copy is looked for.
    bool wholeGroup = false;
    std::vector<KeptCopy> kept;  // in listed order; empty for a whole group
};

struct DeletionPlan {
    std::vector<DeletionItem> items;        // in table order
    std::vector<FileIdentity> doomedFiles;  // the files of every row in the table
    std::size_t groupsLosingEveryCopy = 0;
};

// The plan for deleting `duplicates` after the grouping of run `run` over
// `listed`. A row that does not belong to a group of that run (its listed row
// no longer holds that path and digest) gets neither kept copies nor the
// whole-group mark, so the checks spare it.
DeletionPlan planDeletion(const ListedTable& listed, std::uint32_t run,
                          const DuplicateTable& duplicates);

// The question before the deletion: the fixed question, and when some groups
// would lose every copy, a warning that says how many.
std::string deletionQuestion(std::size_t groupsLosingEveryCopy);

// The first line of the report after a deletion that spared `spared` files.
std::string sparedHeadline(std::size_t spared);

}  // namespace qv
