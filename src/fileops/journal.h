// The file-operations layer's journal of the program's last operation (a
// rename run, a letter or numeric distribution, the undo of one of them, or a
// duplicate filter's run, whose records that feature adds): what it moves, written
// and flushed before anything moves, and how far it got, so that the operation
// can be finished, rolled back or undone later, also after the program was
// closed or killed in the middle of it.
//
// The file is a sequence of lines, each "<crc> <record>" and a line feed: crc
// is the CRC-32 of the record in eight lower-case hexadecimal digits. A
// record is a letter and its fields, separated by single blanks; a path field
// holds the path's bytes exactly, with every byte below 0x21, "%", "-" and
// 0x7F written as "%" and two upper-case hexadecimal digits, and "-" alone
// stands for no path.
//
//   H QVJ1 <kind> <run id>     first line: rename, letters, numbers or undo;
//                              aside, links or unlinks for the duplicate
//                              filter's operations (features/dupes/duplicate_journal.h),
//                              whose records this reader takes in only as far
//                              as to tell whether the run was cut off
//   M <n> <from> <temp> <to> [<file>]
//                              move n (temp "-": a straight move); <file> is
//                              the moved file's identity when it was known:
//                              index, size and last-write time, in lower-case
//                              hexadecimal, joined by ":" (a folder: "d" and
//                              its index)
//   E <count>                  the plan is complete: count moves before it;
//                              from here on files may move
//   F <folder>                 a folder the operation created (undo: one it
//                              removes when it is empty at the end)
//   P                          first phase complete: every temporary name taken
//   K <n> [<file>]             move n done (a distribution notes each move; a
//                              rename run and an undo note a straight move only
//                              when a recovery found it made or a move put
//                              back stayed, and a move through a temporary name
//                              that went on after all; see recoverJournal);
//                              a move aside gives the file at its new place
//   X <n>                      move n failed; its file did not move
//   B <n>                      move n goes back: its last step failed, and its
//                              file goes back from its temporary name to where
//                              it came from; a straight move of its cycle goes
//                              back from its new name
//   S <n>                      move n's file stays under its temporary name
//   D                          the operation is complete
//   R                          the operation was rolled back
//
// A later move may be added after E (the numeric distribution when a row's
// folder changes during the run); it is flushed before it moves.
//
// Reading trusts nothing: a line whose checksum or form is wrong is counted as
// damaged and left out, as is a line without its line feed at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The workbench's operations, then the duplicate filter's (moving copies
// aside, replacing them with hard links, and the undo of the links). The one
// journal file holds the program's last operation, of either window.
enum class OperationKind { kRename, kLetters, kNumbers, kUndo, kMoveAside, kLinks, kUnlinks };

// An operation of the duplicate filter: the workbench neither finishes nor
// undoes it with its own moves (the filter's journal code does).
bool isDuplicateFilterKind(OperationKind kind);

// What tells a file from another file that later took its name: its file
// index (0: not known), and for a file its size and last-write time (a
// folder's change whenever something inside it is renamed, so a folder is
// told by its index alone).
struct MovedFileId {
    bool folder = false;
    uint64_t index = 0;
    uint64_t size = 0;
    uint64_t writeTime = 0;
};
// Whether two identities may be one file: what both know agrees.
bool sameFile(const MovedFileId& a, const MovedFileId& b);

// The name of a kind in the journal ("rename", ...).
std::string_view operationKindName(OperationKind kind);

// The bytes of one journal line (checksum, record, line feed). Fields are
// joined with blanks as given; use journalPathField for paths.
std::string journalLine(std::string_view record);
std::string journalPathField(std::string_view path);

// Lines of the records above.
std::string journalHeader(OperationKind kind, std::string_view runId);
std::string journalMove(uint64_t n, std::string_view from, std::string_view temp,
                        std::string_view to, const std::optional<MovedFileId>& file = {});
// The same line added to `out` (a plan of many moves is written in one piece).
void appendJournalMove(std::string& out, uint64_t n, std::string_view from,
                       std::string_view temp, std::string_view to,
                       const std::optional<MovedFileId>& file = {});
std::string journalPlanEnd(uint64_t count);
std::string journalFolder(std::string_view folder);
std::string journalMark(char mark);                  // 'P', 'D' or 'R'
std::string journalItemMark(char mark, uint64_t n);  // 'K', 'X', 'B' or 'S'

// The pieces of a line for other records of the same form (the duplicate
// filter's journal): the record of a line (without its line feed) whose
// checksum is right; a path field back to its path ("-" only where
// `mayBeNone`, as an empty path); a file identity as journalMove writes it,
// and back.
std::optional<std::string_view> checkedJournalRecord(std::string_view line);
std::optional<std::string> journalPathOf(std::string_view field, bool mayBeNone);
std::string journalFileField(const MovedFileId& file);
std::optional<MovedFileId> journalFileOf(std::string_view field);
// The walk over a journal's lines that both readers share: each whole line's
// checked record goes to `apply(record, first)`, which says whether it could
// be placed (a line whose checksum is wrong is given none and counts as
// damaged, as does a last line without its line feed). A first line that
// cannot be placed ends the walk, since nothing after it can be placed; `rest`
// is then where the following lines begin.
struct JournalWalk {
    size_t lines = 0;
    size_t damagedLines = 0;
    bool tornTail = false;
    bool headerTrusted = true;
    size_t rest = 0;
};
JournalWalk walkJournalLines(std::string_view bytes,
                             const std::function<bool(std::string_view record, bool first)>& apply);
// A move number as the records write it (decimal, no leading zero, at most
// kJournalMaxMoves).
std::optional<uint64_t> journalNumberOf(std::string_view field);

// Moves with an index above this are taken for damage.
constexpr uint64_t kJournalMaxMoves = uint64_t{1} << 40;

struct JournalMove {
    std::string from, temp, to;
    std::optional<MovedFileId> file;  // the file that moved, when it was known
    // A move aside of the duplicate filter: the file at its new place, as
    // its K record gives it (across volumes a move is a copy, and the file
    // there has an index of its own).
    std::optional<MovedFileId> landed;
    bool done = false;       // K
    bool failed = false;     // X
    bool goingBack = false;  // B
    bool stuck = false;      // S
};

struct Journal {
    bool valid = false;  // a header was read
    OperationKind kind = OperationKind::kRename;
    std::string runId;
    std::map<uint64_t, JournalMove> moves;
    std::optional<uint64_t> planCount;  // from E
    std::vector<std::string> folders;
    bool progress = false;  // any record that comes only after E
    bool phaseOneDone = false;
    bool done = false;
    bool rolledBack = false;
    size_t damagedLines = 0;  // checksum, form or reference wrong; a torn last line
    size_t lines = 0;
    bool tornTail = false;  // the last line has no line feed: what is added starts a new line

    // Files may have moved: the plan was complete (or work after it is seen).
    bool started() const { return valid && (planCount.has_value() || progress); }
    // Cut off (the program stopped while it ran) and not yet finished or
    // rolled back: it awaits recovery.
    bool cutOff() const { return started() && !done && !rolledBack; }
    // Moves the plan names that were not read: damaged.
    uint64_t missingMoves() const;
};

Journal readJournal(std::string_view bytes);

}  // namespace qv
