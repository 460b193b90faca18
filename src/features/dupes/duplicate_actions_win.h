// What the filter window does with the copies still listed in its duplicates
// table besides recycling them: move them aside into the save directory, or
// replace each with a hard link to a kept file of its group; the undo of
// either; and the end of such a run that the program was closed or killed in.
//
// Every run checks each copy as the deletion does (still the file that was
// hashed; a kept file of its group another file on disk with the same bytes),
// writes its whole plan to the program's one journal file before anything
// changes (features/dupes/duplicate_journal.h), notes each step, and reports what it
// did not do with the reason. Paths are the program's texts; every file call
// goes through the wide file layer.
//
// One journal for the whole program: "撤销上次操作" of the filter window undoes
// the program's last operation when the filter made it (a move aside or a
// hard-link run); the workbench's entry undoes only the workbench's own. The
// operation of either window replaces the other's as the last one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "base/failure_report.h"
#include "features/dupes/deletion_plan.h"
#include "features/dupes/duplicates_export.h"

namespace qv {

// Why a copy did not become a hard link (shown after its path in the report).
extern const char kLinkNoKeptFile[];      // "本组没有保留的文件"
extern const char kLinkOtherVolume[];     // "与保留的文件不在同一个卷上"
extern const char kLinkNotSupported[];    // "文件系统不支持硬链接"
extern const char kLinkAlreadyOneFile[];  // "已是保留文件的硬链接"
// Why an undone link stays as it is.
extern const char kUnlinkNoLongerLink[];  // "已不是当初的硬链接，未作改动"

// Outcome of a move aside or a hard-link run over the items of a deletion plan.
struct DuplicateRunOutcome {
    std::vector<bool> done;      // per plan item: moved or linked (its row leaves the table)
    std::size_t count = 0;       // how many were done
    FailureList failures;        // the others, by path, with the reason
    bool journalFailed = false;  // the journal could not be written: nothing changed
    bool abandoned = false;      // stopped by the tests' hook, as a killed program stops
};

// Called between files and between reads; false stops the checks (the window
// was closed).
using Between = std::function<bool()>;

// "移动到储存目录": each checked file moves into `saveDirectory` under the
// mirror of its path (features/dupes/move_aside.h), replacing nothing; the folders it
// needs are created and noted.
DuplicateRunOutcome moveAsideRun(const DeletionPlan& plan, const std::string& saveDirectory,
                                 const Between& between);

// "替换为硬链接": each checked copy becomes a hard link to an equal kept file
// of its group on the same volume: the link is made under a temporary name
// beside the copy, which then replaces the copy in one rename. A failure at
// any step removes the temporary name again; the copy stays as it was.
DuplicateRunOutcome linksRun(const DeletionPlan& plan, const Between& between);

// What the program's actions did with the files of the duplicates tables: the
// runs above note each file they moved aside or linked, the deletion each file
// it recycled, an undo forgets what it took back; the export reads them.
FileFates& duplicateFileFates();

// Whether the journal's last operation is a move aside or a hard-link run of
// the filter, ended, with something to undo.
bool duplicateUndoAvailable();

struct DuplicateUndoOutcome {
    bool undone = false;  // an operation of the filter was undone
    std::string summary;  // what was done, one line
    FailureList failures;
    bool journalFailed = false;
};
// "撤销上次操作" of the filter window: moved files go back (folders the move
// created are removed when empty), hard links become separate copies again
// (a copy of the kept file with the copy's last-write time, put in place in
// one rename), each only while the path is still what the run left there.
DuplicateUndoOutcome undoLastDuplicateOperation(const Between& between);

// Ends a filter run that the journal shows cut off: a link half made is
// finished or rolled back by what the disk shows, a temporary name removed,
// each file exactly once; the journal is then complete (and the run can be
// undone). Returns the lines that tell the user, none when nothing was cut off.
std::vector<std::string> recoverDuplicateOperation();
// Registers recoverDuplicateOperation with the operation runner for the
// filter's operation kinds (the application does it at start).
void registerDuplicateRecovery();

// For tests: called in a hard-link run (and its undo) for link `index` after
// the link was made under its temporary name and before it replaces the copy;
// true stops the run there, as a killed program would stop.
void setLinkStopHookForTests(std::function<bool(std::size_t index)> hook);
// For tests: called in a move aside run after move `index` was made and before
// it is noted; true stops the run there, as a killed program would stop.
void setAsideStopHookForTests(std::function<bool(std::size_t index)> hook);

}  // namespace qv
