// The rows whose new full name cannot be applied, marked before the rename run:
// names a file name cannot be (looked at row by row) and names the batch
// cannot take (the move plan: two rows wanting one name, a name held by a file
// that the run does not move away, a file that is gone). The plan this gives
// is the plan the run executes, so the run does what the marking said.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "features/workbench/file_table.h"
#include "fileops/move_plan.h"

namespace qv {

// Why a new full name cannot be a file name, looked at in this order.
enum class NameFault : uint8_t {
    kNone = 0,
    kUnspellable,       // bytes that spell no character
    kEmpty,             // no name at all
    kBadCharacter,      // < > : " / \ | ? * or a control character
    kDeviceName,        // CON PRN AUX NUL COM1-9 LPT1-9, with any extension
    kTrailingDotSpace,  // ends with a dot or a space, which the system would drop
                        // (unless the file's own name ends so: it keeps that end)
    kNameTooLong,       // more than 255 UTF-16 units
    kPathTooLong,       // the whole path beyond the system's 32,767 units
    kNotFullPath,       // the folder is no full path on a drive
    kNoSuchFolder,      // the subfolder that the new name names is not there
};

// The reason shown for a fault (code-page-936 text).
std::string nameFaultText(NameFault fault);

constexpr size_t kLongestNameUnits = 255;
constexpr size_t kLongestPathUnits = 32767;

// The fault of one new full name in its folder (folder + name is the path).
NameFault nameFaultOf(std::string_view folder, std::string_view name);

// One row as the run sees it: the folder (the path cell), the file's current
// name (name cell + the extension it was loaded with) and its new full name
// (new-name cell + extension cell). A "\" in the new name (not a trail byte
// 0x5C) names a subfolder of the row's folder: "2025\a.jpg" moves the file
// into the folder 2025 beside it, which must be there already; each folder
// name on the way is judged as a file name is.
struct RenameRow {
    std::string folder;
    std::string oldName;
    std::string newName;
};

// The row of the file table.
RenameRow renameRowOf(const FileTable& table, int row);

struct RowMark {
    NameFault fault = NameFault::kNone;
    MoveFailure failure = MoveFailure::kNone;  // refused by the plan
    bool marked() const { return fault != NameFault::kNone || failure != MoveFailure::kNone; }
};

struct RenameCheck {
    std::vector<RowMark> marks;  // one per row
    size_t markedCount = 0;
    std::vector<MoveRequest> requests;  // the rows whose name passed, in row order
    std::vector<size_t> rowOfRequest;   // the row of each request
    MovePlan plan;                      // planMoves of the requests: what the run executes
};

// The reason shown for a marked row; the empty text for an unmarked one.
std::string markReasonText(const RowMark& mark);

// How far checkRenameRows goes: the marks only (the plan's refusals, its
// moves not ordered), or the marks and the plan that the run executes.
enum class RenameCheckDepth { kMarks, kMarksAndPlan };

// Looks at every row, then plans the moves of the rows that passed (rows whose
// new name is their old one ask for nothing and pass). A marked row's file
// stays, so its name stays taken; of two rows that want one name the earlier is
// renamed and the later marked, as the run does. `runId` names the temporary
// names of the plan. With kMarks, `plan` holds the refusals and no moves, and
// `requests` stays empty.
RenameCheck checkRenameRows(const std::vector<RenameRow>& rows, const NameProbe& probe,
                            std::string_view runId,
                            RenameCheckDepth depth = RenameCheckDepth::kMarksAndPlan);
// The same over the table's rows as renameRowOf gives them, read in place;
// with kMarks the planner works in `scratch` where one is given.
RenameCheck checkRenameRows(const FileTable& table, const NameProbe& probe, std::string_view runId,
                            RenameCheckDepth depth = RenameCheckDepth::kMarksAndPlan,
                            PlanScratch* scratch = nullptr);

}  // namespace qv
