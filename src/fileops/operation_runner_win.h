// The operations that move the user's files as a batch, with the journal of
// the last one: the rename run, the undo of the last operation, the recovery
// of an operation that was cut off, and the journal of a distribution. Each
// writes what it will move to the journal before anything moves, and ends with
// one failure report for the rows that did not move.
//
// The runner moves files for the workbench's operations itself. Operations of
// other kinds (the duplicate filter's) are ended by their own feature's code:
// the application registers at start, for each such kind, how a cut-off one
// is ended (registerRecovery), and the runner calls that.
//
// A window that runs operations implements OperationHost: the runner lets its
// window events through between moves, asks whether it was closed meanwhile,
// writes its log lines and tells it which files moved.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/failure_report.h"
#include "fileops/journal.h"
#include "fileops/move_plan.h"
#include "fileops/operation_journal_win.h"

namespace qv {

class OperationHost {
  public:
    virtual ~OperationHost() = default;
    // The window was closed (destroyed) while the operation ran.
    virtual bool closed() const = 0;
    // Lets pending window events through when it is time to.
    virtual void pumpIfDue() = 0;
    // Adds a line to the window's log.
    virtual void logLine(const std::string& text) = 0;
    // Adds lines to the window's log; a window whose log box costs something
    // for each addition adds them in one go.
    virtual void logLines(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) logLine(line);
    }
    // Files that moved: each (from, to); the window shows them where they are.
    virtual void filesMoved(const std::vector<std::pair<std::string, std::string>>& moved) = 0;
    // Whether "撤销上次操作" has something to undo now.
    virtual void undoAvailabilityChanged(bool available) = 0;
    // Work the window does in idle time stops while files move, and goes on
    // before the closing report.
    virtual void pauseIdleWork() {}
    virtual void resumeIdleWork() {}
};

// Ends a cut-off operation of a kind the runner does not move files for, and
// returns the lines that tell the user (none when nothing was cut off).
using RecoveryHandler = std::function<std::vector<std::string>()>;
// Registers the handler of `kind`, replacing an earlier one.
void registerRecovery(OperationKind kind, RecoveryHandler handler);

class OperationRunner {
  public:
    explicit OperationRunner(OperationHost& host) : host_(host) {}
    OperationRunner(const OperationRunner&) = delete;
    OperationRunner& operator=(const OperationRunner&) = delete;

    // An operation is under way: it owns the journal, so another one started
    // meanwhile (from a nested event) does nothing.
    bool busy() const { return busy_; }
    bool undoAvailable() const { return undoAvailable_; }

    // Executes the plan of the requests (planMoves, made by the caller with a
    // fresh look at the disk and the run id `runId`; the rows that it refused
    // were shown to the user before). See the comment at the definition.
    void runRename(const std::vector<MoveRequest>& requests, const MovePlan& plan,
                   const std::string& runId);
    // "撤销上次操作".
    void undoLast();
    // After undoLast: the names of the batch's folders as the undo left them
    // (its own listing, brought up to date with the moves it made), for the
    // marking of the rows; nothing when the undo did not end with every file
    // back and no folder removed.
    std::unique_ptr<FolderListingProbe> takeListingAfterUndo() { return std::move(listingAfterUndo_); }
    // Finishes or rolls back an operation that the journal shows cut off, and
    // logs what it did.
    void recoverLastOperation();
    // Reads the journal again for whether the last operation can be undone.
    void refreshUndoAvailable();
    // One message box when the journal cannot be written; the operation then
    // moves nothing.
    void reportJournalFailure();
    // Before an operation starts: a journal that still awaits recovery (left
    // by a program that was killed) is recovered first, never overwritten.
    void recoverIfCutOff();
    // A journal write failed in the middle of an operation, which stopped
    // there: what the journal shows is finished or rolled back at once, and
    // the user is told.
    void recoverAfterJournalStop();
    // After a run or an undo: true when it ended before its end (the window
    // closed while it ran, or a journal write failed, which is then handled
    // and told); the caller then stops.
    bool endedEarly(const RunResult& result);

    // Marks an operation under way for as long as it lives.
    class Busy {
      public:
        explicit Busy(OperationRunner& runner) : runner_(runner) { runner_.busy_ = true; }
        ~Busy() { runner_.busy_ = false; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

      private:
        OperationRunner& runner_;
    };

    // For tests: called before each move of the rename run and the undo (phase
    // 1 or 2, index of the move in its plan); true stops the run at once and
    // leaves everything as a killed program would.
    static void setStopHookForTests(std::function<bool(int phase, size_t index)> hook);

  private:
    void setUndoAvailable(bool available);

    OperationHost& host_;
    bool busy_ = false;
    bool undoAvailable_ = false;
    std::unique_ptr<FolderListingProbe> listingAfterUndo_;
    // The rename run this window made last: its run id and its folders.
    struct LastRun {
        std::string runId;
        std::vector<std::string> folders;
    };
    LastRun lastRun_;
};

// The journal and the failures of one distribution (letters or numbers): the
// planned moves are written before a folder is created or a file moved, each
// folder created and each move is noted as it is made, so that the
// distribution can be undone. A file whose destination name exists already,
// whose source is gone or whose move the system refuses stays where it is.
class DistributionJournal {
  public:
    struct Move {
        std::string from, to;
    };

    // Writes the header and the planned moves, flushed; false when it cannot.
    bool start(OperationKind kind, const std::vector<Move>& moves);
    // Each of the following returns false when its journal write failed: the
    // distribution then stops (see OperationRunner::recoverAfterJournalStop).
    // Creates one folder; notes it when it is new.
    bool createFolder(const std::string& path);
    // Makes planned move k, or, when the row now asks for another move, notes
    // k as not made and adds the new move first.
    bool move(size_t k, const std::string& from, const std::string& to);
    // Notes planned move k as not made.
    bool skip(size_t k);
    bool finish();
    const FailureList& failures() const { return failures_; }

  private:
    JournalFile journal_;
    std::vector<Move> moves_;
    FailureList failures_;
};

}  // namespace qv
