// The journal of the duplicate filter's file operations: moving the listed
// copies aside, replacing them with hard links, and undoing the links. It is
// the program's one journal file, in the lines of fileops/journal.h (each
// "<crc> <record>" and a line feed, paths and file identities written as
// there, read trusting nothing), with kinds and records of its own. Its undo of
// a move aside is an ordinary undo of moves (kind "undo", move_engine.h).
//
//   H QVJ1 <kind> <run id>   first line: aside, links or unlinks
//
// aside (like a distribution: each move noted after it was made):
//   M <n> <from> - <to> <file>  move n: the copy's path, its place in the save
//                              directory, and the file as hashed
//   E <count>                  the plan is complete; files may move
//   F <folder>                 written and flushed before the run creates a
//                              folder that was not there (the undo removes it
//                              when it is empty again)
//   K <n> <file> / X <n>       move n made, and the file at its new place
//                              (across volumes the move is a copy: the file
//                              there has an index of its own, which the undo
//                              must find) / not made (the file stayed)
//   D                          the run is complete
//
// links: each copy becomes a hard link to a kept file of its group.
//   L <n> <path> <temp> <kept> <copy file> <kept file>
//                              link n: the copy's path, the temporary name
//                              beside it under which the link is made, the
//                              kept file's path, and both files' identities
//   E <count>                  the plan is complete, flushed; from here on:
//                              for each link, the link to <kept> is made
//                              under <temp>, then <temp> replaces <path> in
//                              one step (a rename over it); a step that fails
//                              removes <temp> again, and <path> is as it was
//   K <n>                      <path> is now the kept file
//   X <n>                      <path> is still the copy; <temp> is gone
//   D
// At every moment <path> holds the copy or the kept file, never nothing and
// never a part of a file: the replacement is one rename.
//
// unlinks: the undo of a links run; each path that is still the kept file
// becomes a separate copy of it again.
//   L <n> <path> <temp> <kept> <copy file> <kept file>
//                              as in the links run it undoes (<temp> a new
//                              temporary name): <path> is copied to <temp>
//                              (the path is the kept file: copying it is
//                              copying the kept file, wherever that is now),
//                              <temp> gets the copy's last-write time back,
//                              and <temp> then replaces <path> in one step
//   E, K, X, D                 as above: K when <path> is a copy of its own
//                              again, X when it is still the kept file
//
// A cut-off run is ended by looking at the disk (planLinkRecovery,
// planAsideRecovery): never by moving a file back blindly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/journal.h"
#include "fileops/move_engine.h"
#include "fileops/move_plan.h"

namespace qv {

enum class DuplicateOperation { kMoveAside, kLinks, kUnlinks };

// The name of the kind in the journal ("aside", "links", "unlinks").
std::string_view duplicateOperationName(DuplicateOperation kind);

// Lines of the records above (M, E, F, K, X and D are journal.h's).
std::string duplicateJournalHeader(DuplicateOperation kind, std::string_view runId);

struct LinkRecord {
    std::string path;  // the copy that becomes (links) or stops being (unlinks) a link
    std::string temp;  // the temporary name beside it
    std::string kept;  // the kept file's path
    MovedFileId copy;  // the copy as it was hashed (its size and last-write time)
    MovedFileId keptFile;
    bool done = false;    // K
    bool failed = false;  // X
};
std::string journalLink(std::uint64_t n, const LinkRecord& link);
// "K <n> <file>": move aside n made, `file` at its new place.
std::string journalAsideMade(std::uint64_t n, const MovedFileId& file);

struct DuplicateJournal {
    bool valid = false;  // a header of one of the three kinds was read
    DuplicateOperation kind = DuplicateOperation::kMoveAside;
    std::string runId;
    std::map<std::uint64_t, JournalMove> moves;  // aside
    std::map<std::uint64_t, LinkRecord> links;   // links, unlinks
    std::vector<std::string> folders;            // aside: created, in order
    std::optional<std::uint64_t> planCount;
    bool progress = false;  // a record that comes only after E
    bool done = false;
    std::size_t damagedLines = 0;
    std::size_t lines = 0;
    bool tornTail = false;

    bool started() const { return valid && (planCount.has_value() || progress); }
};

// Reads the journal file. A journal of the workbench (or anything else) gives
// valid == false; so does this journal for readJournal.
DuplicateJournal readDuplicateJournal(std::string_view bytes);

// The plan of a links run: for each copy and its kept file, a link record
// with the temporary name beside the copy (temporaryPathFor with the run id
// and the record's number).
struct LinkRequest {
    std::string path;
    MovedFileId copy;
    std::string kept;
    MovedFileId keptFile;
};
std::vector<LinkRecord> planLinks(const std::vector<LinkRequest>& requests, std::string_view runId);

// How a cut-off links or unlinks run ends: for each link neither done nor
// failed, the mark to write, and the temporary names to remove (each only
// when it is there and is the file the run made: the kept file for links;
// for unlinks a temporary copy, which is removed whatever it holds, as the
// path still holds the data).
struct LinkRecovery {
    std::vector<std::pair<std::uint64_t, char>> marks;  // 'K' or 'X'
    std::vector<std::string> removeTemps;
};
LinkRecovery planLinkRecovery(const DuplicateJournal& journal, const NameProbe& probe);

// How a cut-off aside run ends: each move not noted is taken for made when its
// file is at its new place and gone from the old one, as a distribution's. At
// the new place the file is told by its size and last-write time alone: a move
// to another volume is a copy, and the copy has an index of its own.
std::vector<std::pair<std::uint64_t, char>> planAsideRecovery(const DuplicateJournal& journal,
                                                              const NameProbe& probe);

// A run that can be undone: ended, an aside or links run, with something done.
bool isUndoable(const DuplicateJournal& journal);

// The undo of an aside run: each file moved back from the save directory (the
// file its K record found at the new place, else the file as hashed), and
// the folders the run created, last first, removed when empty (runPlan with
// OperationKind::kUndo and TemporaryNames::kCyclesOnly after planMoves).
std::optional<UndoPlan> undoPlanOf(const DuplicateJournal& journal);

// The undo of a links run: an unlinks plan, one record for each link made,
// under new temporary names of run `runId`. The run checks each path just
// before it copies (still the kept file: the identity of <kept file>) and
// leaves any other file alone.
std::optional<std::vector<LinkRecord>> unlinkPlanOf(const DuplicateJournal& journal,
                                                    std::string_view runId);

}  // namespace qv
