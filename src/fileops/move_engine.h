// Runs a planned batch of moves (move_plan.h) with its journal (journal.h):
// the rename run and the undo. Finishes or rolls back an operation that was
// cut off, and plans the undo of the last one. The file system and the journal
// file are reached through MovePorts, which the window implements with the
// platform's calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fileops/journal.h"
#include "fileops/move_plan.h"

namespace qv {

// What the run asks between two moves of a phase.
enum class RunCheck {
    kGoOn,
    kRollBack,  // first phase only: put back what moved and end (the window closed)
    kAbandon,   // stop at once, as if the program had been killed here
};

class MovePorts : public NameProbe {
  public:
    // The plain move that never replaces; kNone when the file moved.
    virtual MoveFailure move(const std::string& from, const std::string& to) = 0;
    // Removes a folder when it is empty; true when it was removed.
    virtual bool removeFolderIfEmpty(const std::string& folder) = 0;
    // Empties the journal for a new operation.
    virtual bool startJournal() = 0;
    // Appends to the journal; with `flush` the bytes are on the disk when it returns.
    virtual bool writeJournal(std::string_view bytes, bool flush) = 0;
    // Called before each move of phase 1 and 2.
    virtual RunCheck checkpoint(int phase, size_t index) {
        (void)phase;
        (void)index;
        return RunCheck::kGoOn;
    }
};

struct RunResult {
    enum class End {
        kCompleted,
        kRolledBack,
        kAbandoned,
        kJournalFailed,   // the journal could not be started: nothing moved
        kJournalStopped,  // a later journal write failed: stopped there, to be recovered
    };
    End end = End::kCompleted;
    size_t moved = 0;           // files now under their new names
    size_t foldersRemoved = 0;  // undo: emptied folders removed
    // Moves that failed while the run went on: request index and reason.
    std::vector<std::pair<size_t, MoveFailure>> failures;
    // Files left under a temporary name: request index and that name.
    std::vector<std::pair<size_t, std::string>> stuck;
};

// Writes the journal of the operation (header, moves, folders, plan end,
// flushed) and only then moves: first every move with a temporary name to it
// (phaseOneOrder), then each move to its new name in plan order. A move whose
// last step fails goes back to where it came from, and so do the moves of its
// cycle made before it. `folders` (undo) are removed at the end when they are
// empty, in the order given. Every journal write is checked: when one fails
// the run stops at once (kJournalStopped), and recoverJournal finishes or
// rolls back what the journal on disk shows.
RunResult runPlan(OperationKind kind, std::string_view runId, const MovePlan& plan,
                  const std::vector<std::string>& folders, MovePorts& ports);

// What became of an operation that the journal shows cut off.
struct Recovery {
    enum class Outcome {
        kNothing,            // no operation, or one that had ended
        kFinished,           // a rename run past its first phase, or an undo
        kRolledBack,         // a rename run inside its first phase
        kDistributionEnded,  // a distribution: what had moved stays, and can be undone
    };
    Outcome outcome = Outcome::kNothing;
    OperationKind kind = OperationKind::kRename;
    size_t moved = 0;                // finished: files moved now; rolled back: files put back
    size_t failed = 0;               // moves that could not be made now
    std::vector<std::string> stuck;  // files left under a temporary name
};

// Finishes or rolls back a cut-off operation, appending what it does to the
// journal and to `journal`. Moves the journal does not name (damaged lines)
// are left alone.
Recovery recoverJournal(Journal& journal, MovePorts& ports);

// An operation that can be undone: read whole enough, ended, not rolled back,
// not an undo itself, and with a move made or a folder created.
bool isUndoable(const Journal& journal);

struct UndoPlan {
    // Each file that the operation moved, from where it is now back to where it
    // was; `names[i]` is the name it had (for the report).
    std::vector<MoveRequest> requests;
    std::vector<std::string> names;
    // Folders the operation created, last first.
    std::vector<std::string> folders;
};

// The undo of an undoable journal (nothing otherwise).
std::optional<UndoPlan> undoPlanOf(const Journal& journal);

// A run id from a 64-bit value (hexadecimal, upper case).
std::string runIdOf(uint64_t value);

}  // namespace qv
