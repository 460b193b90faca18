// The order-independent rename run and its undo on a file system in memory:
// planning (which moves wait for which, which are refused), the two phases
// (the temporary names of cycles, then every move to its new name), the
// journal they leave, the run stopped anywhere and finished or rolled back
// afterwards, and the undo. After every run every content is on the disk
// exactly once, and never under a temporary name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gbk_characters.h"
#include "memory_disk.h"
#include "text_of_code_points.h"
#include "fileops/journal.h"
#include "fileops/move_engine.h"
#include "fileops/move_plan.h"

namespace qv {
namespace {

using qvtest::MemoryDisk;
using Files = std::map<std::string, std::string>;

const std::string kDir = "D:\\p\\";
constexpr std::string_view kRunId = "1A2B";

// A disk holding the files (name in kDir -> content).
MemoryDisk diskWith(const Files& files) {
    MemoryDisk disk;
    disk.addFolder("D:\\p");
    for (const auto& [name, content] : files) disk.addFile(kDir + name, content);
    return disk;
}

Files inDir(const MemoryDisk& disk) {
    Files out;
    for (const auto& [path, content] : disk.files()) {
        if (path.compare(0, kDir.size(), kDir) == 0)
            out[path.substr(kDir.size())] = content;
        else
            out[path] = content;
    }
    return out;
}

std::vector<MoveRequest> requestsOf(const std::vector<std::pair<std::string, std::string>>& names) {
    std::vector<MoveRequest> requests;
    for (const auto& [from, to] : names) requests.push_back({kDir + from, kDir + to});
    return requests;
}

// The rename run as the window makes it: straight moves, a temporary name for
// one file of each cycle.
RunResult renameRun(MemoryDisk& disk, const std::vector<MoveRequest>& requests,
                    MovePlan* planOut = nullptr) {
    const MovePlan plan = planMoves(requests, disk, TemporaryNames::kCyclesOnly, kRunId);
    if (planOut) *planOut = plan;
    return runPlan(OperationKind::kRename, kRunId, plan, {}, disk);
}

// Undoes the operation in the disk's journal, as the window does.
RunResult undo(MemoryDisk& disk, MovePlan* planOut = nullptr) {
    const Journal journal = readJournal(disk.journal);
    const std::optional<UndoPlan> undoPlan = undoPlanOf(journal);
    EXPECT_TRUE(undoPlan.has_value());
    if (!undoPlan) return {};
    const MovePlan plan = planMoves(undoPlan->requests, disk, TemporaryNames::kCyclesOnly, "FF");
    if (planOut) *planOut = plan;
    return runPlan(OperationKind::kUndo, "FF", plan, undoPlan->folders, disk);
}

// The cases of the rename run: files before, moves asked (in row order),
// files after, and the refused requests with their reasons.
struct RunCase {
    const char* what;
    Files before;
    std::vector<std::pair<std::string, std::string>> moves;
    Files after;
    std::vector<std::pair<size_t, MoveFailure>> refused;
};

std::vector<RunCase> runCases() {
    return {
        {"shift by one to make room for a new first picture",
         {{"001.jpg", "1"}, {"002.jpg", "2"}, {"003.jpg", "3"}, {"004.jpg", "4"}, {"005.jpg", "5"}},
         {{"001.jpg", "002.jpg"},
          {"002.jpg", "003.jpg"},
          {"003.jpg", "004.jpg"},
          {"004.jpg", "005.jpg"},
          {"005.jpg", "006.jpg"}},
         {{"002.jpg", "1"}, {"003.jpg", "2"}, {"004.jpg", "3"}, {"005.jpg", "4"}, {"006.jpg", "5"}},
         {}},
        {"swap", {{"a", "A"}, {"b", "B"}}, {{"a", "b"}, {"b", "a"}}, {{"a", "B"}, {"b", "A"}}, {}},
        {"cycle of three",
         {{"a", "A"}, {"b", "B"}, {"c", "C"}},
         {{"a", "b"}, {"b", "c"}, {"c", "a"}},
         {{"a", "C"}, {"b", "A"}, {"c", "B"}},
         {}},
        {"a new name taken by a file outside the run, and the chain waiting for it",
         {{"a", "A"}, {"b", "B"}, {"x", "X"}, {"c", "C"}},
         {{"a", "b"}, {"b", "x"}, {"c", "d"}},
         {{"a", "A"}, {"b", "B"}, {"x", "X"}, {"d", "C"}},
         {{0, MoveFailure::kNameTaken}, {1, MoveFailure::kNameTaken}}},
        {"two rows want one name: the first in table order gets it",
         {{"a", "A"}, {"b", "B"}},
         {{"a", "n"}, {"b", "n"}},
         {{"n", "A"}, {"b", "B"}},
         {{1, MoveFailure::kSameNewName}}},
        {"one file listed twice",
         {{"a", "A"}},
         {{"a", "m"}, {"A", "n"}},
         {{"m", "A"}},
         {{1, MoveFailure::kSameSource}}},
        {"a new name held by a row that keeps its name is taken",
         {{"a", "A"}, {"b", "B"}},
         {{"a", "b"}, {"b", "b"}},
         {{"a", "A"}, {"b", "B"}},
         {{0, MoveFailure::kNameTaken}}},
        {"only the case changes",
         {{"photo.jpg", "P"}},
         {{"photo.jpg", "PHOTO.JPG"}},
         {{"PHOTO.JPG", "P"}},
         {}},
    };
}

TEST(MovePlan, RefusesBeforeMovingAndGivesEveryOtherMoveATemporaryName) {
    for (const RunCase& c : runCases()) {
        SCOPED_TRACE(c.what);
        MemoryDisk disk = diskWith(c.before);
        const MovePlan plan =
            planMoves(requestsOf(c.moves), disk, TemporaryNames::kEveryMove, kRunId);
        EXPECT_EQ(plan.refused, c.refused);
        for (const PlannedMove& m : plan.moves) {
            EXPECT_EQ(folderPartOf(m.temp), folderPartOf(m.from));
            EXPECT_TRUE(isTemporaryName(m.temp.substr(folderPartOf(m.temp).size()))) << m.temp;
        }
        EXPECT_EQ(disk.movesMade, 0u);
    }
}

TEST(MovePlan, StraightMovesComeInAnOrderThatFreesEachNameFirst) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> moves;
        std::vector<size_t> order;    // requests in the order of the second phase
        std::vector<bool> temporary;  // per planned move
    } cases[] = {
        {"a chain runs from its free end",
         {{"a", "b"}, {"b", "c"}, {"c", "d"}},
         {2, 1, 0},
         {false, false, false}},
        {"a swap needs one temporary name", {{"a", "b"}, {"b", "a"}}, {1, 0}, {false, true}},
        {"a cycle of three needs one",
         {{"a", "b"}, {"b", "c"}, {"c", "a"}},
         {2, 1, 0},
         {false, false, true}},
        {"a case change is a cycle of one", {{"a", "A"}}, {0}, {true}},
        {"independent moves keep their order", {{"a", "x"}, {"b", "y"}}, {0, 1}, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk disk;
        disk.addFolder("D:\\p");
        for (const auto& m : c.moves) disk.addFile(kDir + m.first, m.first);
        const MovePlan plan =
            planMoves(requestsOf(c.moves), disk, TemporaryNames::kCyclesOnly, kRunId);
        std::vector<size_t> order;
        std::vector<bool> temporary;
        for (const PlannedMove& m : plan.moves) {
            order.push_back(m.request);
            temporary.push_back(!m.temp.empty());
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(temporary, c.temporary);
        const RunResult result = runPlan(OperationKind::kUndo, kRunId, plan, {}, disk);
        EXPECT_TRUE(result.failures.empty());
        for (const auto& m : c.moves) EXPECT_EQ(inDir(disk)[m.second], m.first);
    }
}

TEST(RenameRun, ShiftsSwapsAndCyclesSucceedAndTheUndoPutsEverythingBack) {
    for (const RunCase& c : runCases()) {
        SCOPED_TRACE(c.what);
        MemoryDisk disk = diskWith(c.before);
        const auto contents = disk.contents();
        const RunResult result = renameRun(disk, requestsOf(c.moves));
        EXPECT_EQ(result.end, RunResult::End::kCompleted);
        EXPECT_TRUE(result.failures.empty());
        EXPECT_EQ(inDir(disk), c.after);
        EXPECT_EQ(disk.contents(), contents);
        // The journal was flushed before the first move, after the first
        // phase and at the end.
        EXPECT_EQ(disk.flushes, 3u);
        const Journal journal = readJournal(disk.journal);
        EXPECT_TRUE(journal.done);
        EXPECT_EQ(journal.damagedLines, 0u);
        if (result.moved == 0) {
            EXPECT_FALSE(isUndoable(journal));
            continue;
        }
        ASSERT_TRUE(isUndoable(journal));
        const RunResult undone = undo(disk);
        EXPECT_EQ(undone.end, RunResult::End::kCompleted);
        EXPECT_TRUE(undone.failures.empty());
        EXPECT_EQ(inDir(disk), c.before);
        EXPECT_EQ(disk.contents(), contents);
        EXPECT_FALSE(isUndoable(readJournal(disk.journal)));  // an undo is not undone
    }
}

TEST(RenameRun, AThousandFilesShiftedByOne) {
    Files before, after;
    std::vector<std::pair<std::string, std::string>> moves;
    auto name = [](int i) {
        std::string digits = std::to_string(i);
        return std::string(4 - digits.size(), '0') + digits + ".dat";
    };
    for (int i = 1; i <= 1000; ++i) {
        before[name(i)] = "content " + std::to_string(i);
        after[name(i + 1)] = "content " + std::to_string(i);
        moves.push_back({name(i), name(i + 1)});
    }
    MemoryDisk disk = diskWith(before);
    const RunResult result = renameRun(disk, requestsOf(moves));
    EXPECT_EQ(result.moved, 1000u);
    EXPECT_EQ(inDir(disk), after);
    MovePlan undoPlan;
    const RunResult undone = undo(disk, &undoPlan);
    EXPECT_EQ(undone.moved, 1000u);
    EXPECT_EQ(inDir(disk), before);
    // The undo of a shift is one chain: every file moves once, straight back.
    for (const PlannedMove& m : undoPlan.moves) EXPECT_TRUE(m.temp.empty());
}

TEST(RenameRun, ARowWhoseSourceVanishedFailsAloneAndIsNotUndone) {
    MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    disk.removeFile(kDir + "b");
    MovePlan plan;
    const RunResult result =
        renameRun(disk, requestsOf({{"a", "b"}, {"b", "c"}, {"c", "a"}}), &plan);
    EXPECT_EQ(plan.refused,
              (std::vector<std::pair<size_t, MoveFailure>>{{1, MoveFailure::kSourceGone}}));
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(inDir(disk), (Files{{"b", "A"}, {"a", "C"}}));
    undo(disk);
    EXPECT_EQ(inDir(disk), (Files{{"a", "A"}, {"c", "C"}}));
}

TEST(RenameRun, AFileThatVanishesWhileTheRunGoesOnFailsAlone) {
    MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}});
    disk.onCheckpoint = [&](int phase, size_t index) {
        if (phase == 1 && index == 1) disk.removeFile(kDir + "b");
        return RunCheck::kGoOn;
    };
    const RunResult result = renameRun(disk, requestsOf({{"a", "b"}, {"b", "a"}}));
    EXPECT_EQ(result.failures,
              (std::vector<std::pair<size_t, MoveFailure>>{{1, MoveFailure::kSourceGone}}));
    EXPECT_EQ(inDir(disk), (Files{{"b", "A"}}));
    disk.onCheckpoint = nullptr;
    undo(disk);
    EXPECT_EQ(inDir(disk), (Files{{"a", "A"}}));
}

TEST(RenameRun, ANameTakenWhileTheRunGoesOnSendsTheFileBack) {
    MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}});
    // Someone else takes "n" between the two phases.
    disk.onCheckpoint = [&](int phase, size_t index) {
        if (phase == 2 && index == 0) disk.addFile(kDir + "n", "stranger");
        return RunCheck::kGoOn;
    };
    const RunResult result = renameRun(disk, requestsOf({{"a", "n"}, {"b", "m"}}));
    EXPECT_EQ(result.failures,
              (std::vector<std::pair<size_t, MoveFailure>>{{0, MoveFailure::kNameTaken}}));
    EXPECT_TRUE(result.stuck.empty());
    EXPECT_EQ(inDir(disk), (Files{{"a", "A"}, {"m", "B"}, {"n", "stranger"}}));
    disk.onCheckpoint = nullptr;
    undo(disk);
    EXPECT_EQ(inDir(disk), (Files{{"a", "A"}, {"b", "B"}, {"n", "stranger"}}));
}

TEST(RenameRun, AFileThatCanGoNeitherForwardNorBackStaysUnderItsTemporaryName) {
    // A swap: "a" goes to its temporary name first, "b" then takes "a".
    MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}});
    disk.onCheckpoint = [&](int phase, size_t) {
        if (phase == 2) disk.addFile(kDir + "a", "stranger a");  // before "b" can take it
        return RunCheck::kGoOn;
    };
    MovePlan plan;
    const RunResult result = renameRun(disk, requestsOf({{"a", "b"}, {"b", "a"}}), &plan);
    ASSERT_EQ(result.stuck.size(), 1u);
    const std::string temp = result.stuck[0].second;
    EXPECT_TRUE(isTemporaryName(temp.substr(kDir.size())));
    EXPECT_EQ(inDir(disk), (Files{{"a", "stranger a"}, {"b", "B"}, {temp.substr(kDir.size()), "A"}}));
    // The undo brings it home once its old name is free again.
    disk.onCheckpoint = nullptr;
    disk.removeFile(kDir + "a");
    undo(disk);
    EXPECT_EQ(inDir(disk), (Files{{"a", "A"}, {"b", "B"}}));
}

TEST(RenameRun, NothingMovesWhenTheJournalCannotBeWritten) {
    MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}});
    disk.journalWritable = false;
    const RunResult result = renameRun(disk, requestsOf({{"a", "b"}, {"b", "a"}}));
    EXPECT_EQ(result.end, RunResult::End::kJournalFailed);
    EXPECT_EQ(disk.movesMade, 0u);
    EXPECT_EQ(inDir(disk), (Files{{"a", "A"}, {"b", "B"}}));
}

TEST(RenameRun, ClosingTheWindowInTheFirstPhaseRollsBack) {
    // Two swaps: one file of each takes a temporary name in the first phase.
    const Files before = {{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}};
    for (int stopAt = 0; stopAt < 2; ++stopAt) {
        SCOPED_TRACE(stopAt);
        MemoryDisk disk = diskWith(before);
        int seen = 0;
        disk.onCheckpoint = [&](int phase, size_t) {
            return phase == 1 && seen++ == stopAt ? RunCheck::kRollBack : RunCheck::kGoOn;
        };
        const RunResult result =
            renameRun(disk, requestsOf({{"a", "b"}, {"b", "a"}, {"c", "d"}, {"d", "c"}}));
        EXPECT_EQ(result.end, RunResult::End::kRolledBack);
        EXPECT_EQ(inDir(disk), before);
        const Journal journal = readJournal(disk.journal);
        EXPECT_TRUE(journal.rolledBack);
        EXPECT_FALSE(isUndoable(journal));
    }
}

// The checkpoints a run passes: (phase, index of the move), in order.
std::vector<std::pair<int, size_t>> checkpointsOf(const Files& before,
                                                  const std::vector<MoveRequest>& requests) {
    MemoryDisk disk = diskWith(before);
    std::vector<std::pair<int, size_t>> seen;
    disk.onCheckpoint = [&](int phase, size_t index) {
        seen.emplace_back(phase, index);
        return RunCheck::kGoOn;
    };
    renameRun(disk, requests);
    return seen;
}

bool hasTemporaryName(const MemoryDisk& disk) {
    for (const auto& [path, content] : disk.files())
        if (isTemporaryName(path.substr(folderPartOf(path).size()))) return true;
    return false;
}

// The program stopped before each move of each phase: the next start finishes
// a run past its first phase and rolls back one inside it; either way every
// content is there once, and a finished run can be undone.
TEST(RenameRun, ARunStoppedAnywhereIsFinishedOrRolledBackAndCanThenBeUndone) {
    for (const RunCase& c : runCases()) {
        if (!c.refused.empty()) continue;
        const std::vector<MoveRequest> requests = requestsOf(c.moves);
        const auto checkpoints = checkpointsOf(c.before, requests);
        for (size_t stop = 0; stop < checkpoints.size(); ++stop) {
            const int phase = checkpoints[stop].first;
            const size_t stopAt = checkpoints[stop].second;
            SCOPED_TRACE(std::string(c.what) + ", phase " + std::to_string(phase) +
                         ", before move " + std::to_string(stopAt));
            MemoryDisk disk = diskWith(c.before);
            const auto contents = disk.contents();
            disk.onCheckpoint = [&](int p, size_t index) {
                return p == phase && index == stopAt ? RunCheck::kAbandon : RunCheck::kGoOn;
            };
            EXPECT_EQ(renameRun(disk, requests).end, RunResult::End::kAbandoned);
            EXPECT_EQ(disk.contents(), contents);
            disk.onCheckpoint = nullptr;

            Journal journal = readJournal(disk.journal);
            EXPECT_TRUE(journal.started());
            const Recovery recovery = recoverJournal(journal, disk);
            EXPECT_EQ(disk.contents(), contents);
            EXPECT_FALSE(hasTemporaryName(disk));
            if (phase == 1) {
                EXPECT_EQ(recovery.outcome, Recovery::Outcome::kRolledBack);
                EXPECT_EQ(recovery.moved, stop);  // the temporary names taken so far
                EXPECT_EQ(inDir(disk), c.before);
                EXPECT_FALSE(isUndoable(readJournal(disk.journal)));
            } else {
                EXPECT_EQ(recovery.outcome, Recovery::Outcome::kFinished);
                EXPECT_EQ(recovery.moved, c.moves.size() - stopAt);
                EXPECT_EQ(inDir(disk), c.after);
                // What the recovery wrote reads back the same.
                const Journal reread = readJournal(disk.journal);
                EXPECT_TRUE(reread.done);
                EXPECT_EQ(reread.damagedLines, 0u);
                ASSERT_TRUE(isUndoable(reread));
                undo(disk);
                EXPECT_EQ(inDir(disk), c.before);
            }
            // Recovering once more changes nothing.
            Journal again = readJournal(disk.journal);
            EXPECT_EQ(recoverJournal(again, disk).outcome, Recovery::Outcome::kNothing);
        }
    }
}

TEST(Undo, AnUndoStoppedAnywhereIsFinished) {
    const RunCase c = runCases()[2];  // the cycle of three: its undo needs a temporary name
    for (int phase = 1; phase <= 2; ++phase) {
        for (size_t stopAt = 0; stopAt < 3; ++stopAt) {
            SCOPED_TRACE("phase " + std::to_string(phase) + ", move " + std::to_string(stopAt));
            MemoryDisk disk = diskWith(c.before);
            renameRun(disk, requestsOf(c.moves));
            disk.onCheckpoint = [&](int p, size_t index) {
                return p == phase && index == stopAt ? RunCheck::kAbandon : RunCheck::kGoOn;
            };
            undo(disk);
            disk.onCheckpoint = nullptr;
            Journal journal = readJournal(disk.journal);
            ASSERT_EQ(journal.kind, OperationKind::kUndo);
            recoverJournal(journal, disk);
            EXPECT_EQ(inDir(disk), c.before);
            EXPECT_FALSE(isUndoable(readJournal(disk.journal)));
        }
    }
}

TEST(Undo, NeverReplacesAndReportsWhatCannotGoBack) {
    MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}, {"c", "C"}});
    renameRun(disk, requestsOf({{"a", "x"}, {"b", "y"}, {"c", "z"}}));
    disk.addFile(kDir + "a", "new a");  // the old name is taken again
    disk.removeFile(kDir + "y");        // the renamed file was deleted
    MovePlan plan;
    const RunResult result = undo(disk, &plan);
    EXPECT_EQ(plan.refused, (std::vector<std::pair<size_t, MoveFailure>>{
                                {0, MoveFailure::kNameTaken}, {1, MoveFailure::kSourceGone}}));
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(inDir(disk), (Files{{"a", "new a"}, {"x", "A"}, {"c", "C"}}));
}

// A distribution's journal as the window writes it, cut off after its second
// move was made but before that was noted.
TEST(Undo, ACutOffDistributionKeepsWhatMovedAndItsUndoRemovesTheEmptiedFolders) {
    MemoryDisk disk = diskWith({{"apple", "1"}, {"avocado", "2"}, {"berry", "3"}});
    disk.addFolder("D:\\p\\A");
    disk.addFolder("D:\\p\\B");
    disk.addFolder("D:\\p\\keep");
    disk.addFile("D:\\p\\keep\\own", "own");
    disk.journal = journalHeader(OperationKind::kLetters, "7") +
                   journalMove(0, kDir + "apple", "", kDir + "A\\apple") +
                   journalMove(1, kDir + "avocado", "", kDir + "A\\avocado") +
                   journalMove(2, kDir + "berry", "", kDir + "B\\berry") + journalPlanEnd(3) +
                   journalFolder("D:\\p\\A") + journalFolder("D:\\p\\B") +
                   journalFolder("D:\\p\\keep");
    disk.move(kDir + "apple", kDir + "A\\apple");
    disk.journal += journalItemMark('K', 0);
    disk.move(kDir + "avocado", kDir + "A\\avocado");

    Journal journal = readJournal(disk.journal);
    const Recovery recovery = recoverJournal(journal, disk);
    EXPECT_EQ(recovery.outcome, Recovery::Outcome::kDistributionEnded);
    EXPECT_EQ(recovery.moved, 1u);
    EXPECT_TRUE(journal.moves.at(1).done);
    EXPECT_TRUE(journal.moves.at(2).failed);
    undo(disk);
    EXPECT_EQ(inDir(disk),
              (Files{{"apple", "1"}, {"avocado", "2"}, {"berry", "3"}, {"keep\\own", "own"}}));
    EXPECT_EQ(disk.folders(), (std::set<std::string>{"D:\\p", "D:\\p\\keep"}));
}

// Rows inside the folder of another row (a folder row with its own listing
// below it): every file ends under its new name, the undo brings everything
// back, and a run stopped anywhere is recovered whole, never leaving a file
// or folder under a temporary name.
TEST(RenameRun, RowsInsideAnotherRowsFolder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> moves;
        Files after;
    } cases[] = {
        {"a folder and a file in it",
         {{"a", "a2"}, {"a\\x", "a\\y"}},
         {{"a2\\y", "x"}, {"a2\\s\\f", "f"}, {"b\\g", "g"}}},
        {"the file listed before its folder, and a folder two deep",
         {{"a\\s\\f", "a\\s\\f2"}, {"a\\s", "a\\t"}, {"a", "c"}, {"a\\x", "a\\y"}},
         {{"c\\y", "x"}, {"c\\t\\f2", "f"}, {"b\\g", "g"}}},
        {"two folders swap their names while files inside are renamed",
         {{"a", "b"}, {"b", "a"}, {"a\\x", "a\\x2"}, {"b\\g", "b\\g2"}},
         {{"b\\x2", "x"}, {"b\\s\\f", "f"}, {"a\\g2", "g"}}},
        {"a folder's name changes its case only",
         {{"a", "A"}, {"a\\s", "a\\S"}, {"a\\s\\f", "a\\s\\F"}},
         {{"A\\x", "x"}, {"A\\S\\F", "f"}, {"b\\g", "g"}}},
        {"a folder's new name ends in a character whose trail byte is \"\\\"",
         {{"a", "a" + kTrail5C}, {"a\\s", "a\\s2"}},
         {{"a" + kTrail5C + "\\x", "x"}, {"a" + kTrail5C + "\\s2\\f", "f"}, {"b\\g", "g"}}},
    };
    auto fresh = [] {
        MemoryDisk disk;
        for (const char* folder : {"D:\\p", "D:\\p\\a", "D:\\p\\a\\s", "D:\\p\\b"})
            disk.addFolder(folder);
        disk.addFile(kDir + "a\\x", "x");
        disk.addFile(kDir + "a\\s\\f", "f");
        disk.addFile(kDir + "b\\g", "g");
        return disk;
    };
    const Files before = inDir(fresh());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<MoveRequest> requests = requestsOf(c.moves);
        {
            MemoryDisk disk = fresh();
            const RunResult result = renameRun(disk, requests);
            EXPECT_TRUE(result.failures.empty());
            EXPECT_TRUE(result.stuck.empty());
            EXPECT_EQ(inDir(disk), c.after);
            const RunResult undone = undo(disk);
            EXPECT_TRUE(undone.failures.empty());
            EXPECT_EQ(inDir(disk), before);
        }
        // Stopped before every move of the run, recovered, then undone.
        std::vector<std::pair<int, size_t>> checkpoints;
        {
            MemoryDisk disk = fresh();
            disk.onCheckpoint = [&](int phase, size_t index) {
                checkpoints.emplace_back(phase, index);
                return RunCheck::kGoOn;
            };
            renameRun(disk, requests);
        }
        for (const auto& [phase, index] : checkpoints) {
            SCOPED_TRACE("stopped in phase " + std::to_string(phase) + " before move " +
                         std::to_string(index));
            MemoryDisk disk = fresh();
            disk.onCheckpoint = [&, phase = phase, index = index](int p, size_t i) {
                return p == phase && i == index ? RunCheck::kAbandon : RunCheck::kGoOn;
            };
            renameRun(disk, requests);
            disk.onCheckpoint = nullptr;
            Journal journal = readJournal(disk.journal);
            recoverJournal(journal, disk);
            EXPECT_FALSE(hasTemporaryName(disk));
            EXPECT_EQ(inDir(disk), phase == 1 ? before : c.after);
            if (phase == 2) {
                undo(disk);
                EXPECT_EQ(inDir(disk), before);
            }
        }
    }
}

// An undo of a cycle while the file now at one of its names is held open by
// another program: the files of the cycle end under names the user knows
// (here the names the run gave them), none under a temporary name, and the
// rows that did not go back are reported.
TEST(Undo, ACycleWithAFileHeldOpenEndsUnderKnownNames) {
    const Files renamed = {{"a", "C"}, {"b", "A"}, {"c", "B"}};
    for (const char* held : {"a", "b", "c"}) {
        SCOPED_TRACE(std::string("held open: ") + held);
        MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}, {"c", "C"}});
        renameRun(disk, requestsOf({{"a", "b"}, {"b", "c"}, {"c", "a"}}));
        ASSERT_EQ(inDir(disk), renamed);
        disk.locked.insert(pathKey(kDir + held));
        const RunResult result = undo(disk);
        EXPECT_FALSE(hasTemporaryName(disk));
        EXPECT_TRUE(result.stuck.empty());
        EXPECT_EQ(inDir(disk), renamed);
        EXPECT_EQ(result.failures.size(), 3u);
        // Once the file is free the undo can be made again.
        disk.locked.clear();
        const Journal journal = readJournal(disk.journal);
        EXPECT_TRUE(journal.done);
    }
}

// A journal write that fails (a full disk) stops the run where it is; the
// recovery that follows finishes it or rolls it back, every file under its
// old or its new name.
TEST(RenameRun, AFailedJournalWriteStopsTheRunAtAPointRecoveryUnderstands) {
    for (const RunCase& c : runCases()) {
        if (!c.refused.empty()) continue;
        for (size_t failAt = 1;; ++failAt) {
            SCOPED_TRACE(std::string(c.what) + ", journal write " + std::to_string(failAt));
            MemoryDisk disk = diskWith(c.before);
            const auto contents = disk.contents();
            disk.failJournalWritesFrom = failAt;
            const RunResult result = renameRun(disk, requestsOf(c.moves));
            if (result.end == RunResult::End::kCompleted) break;  // every write made
            EXPECT_EQ(result.end, RunResult::End::kJournalStopped);
            disk.failJournalWritesFrom = static_cast<size_t>(-1);
            Journal journal = readJournal(disk.journal);
            recoverJournal(journal, disk);
            EXPECT_EQ(disk.contents(), contents);
            EXPECT_FALSE(hasTemporaryName(disk));
            const Files now = inDir(disk);
            EXPECT_TRUE(now == c.before || now == c.after);
        }
    }
}

// A numeric distribution whose row asked for another folder during the run
// adds that move at the end of the journal; killed after the move but before
// its mark, the recovery still finds it made, and the undo brings it back.
TEST(Undo, ACutOffDistributionFindsAMoveAddedAtTheEnd) {
    MemoryDisk disk = diskWith({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    for (const char* folder : {"D:\\p\\1-2", "D:\\p\\3-3", "D:\\p\\1-1"}) disk.addFolder(folder);
    disk.journal = journalHeader(OperationKind::kNumbers, "8") +
                   journalMove(0, kDir + "a", "", kDir + "1-2\\a") +
                   journalMove(1, kDir + "b", "", kDir + "1-2\\b") +
                   journalMove(2, kDir + "c", "", kDir + "3-3\\c") + journalPlanEnd(3) +
                   journalFolder("D:\\p\\1-2") + journalFolder("D:\\p\\3-3") +
                   journalFolder("D:\\p\\1-1");
    disk.move(kDir + "a", kDir + "1-2\\a");
    disk.journal += journalItemMark('K', 0);
    // Row 2 now belongs in "1-1": move 1 is noted as not made, move 3 added.
    disk.journal += journalItemMark('X', 1) + journalMove(3, kDir + "b", "", kDir + "1-1\\b");
    disk.move(kDir + "b", kDir + "1-1\\b");

    Journal journal = readJournal(disk.journal);
    const Recovery recovery = recoverJournal(journal, disk);
    EXPECT_EQ(recovery.moved, 1u);
    EXPECT_TRUE(journal.moves.at(3).done);
    EXPECT_TRUE(journal.moves.at(2).failed);
    undo(disk);
    EXPECT_EQ(inDir(disk), (Files{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(disk.folders(), (std::set<std::string>{"D:\\p"}));
}

// The journal knows each moved file by its identity: the undo and a recovery
// move a path only while it holds that file, and report the others.
TEST(Undo, GoesByTheFileNotByTheName) {
    MemoryDisk disk = diskWith({{"a", "A"}, {"x", "X"}});
    renameRun(disk, requestsOf({{"a", "b"}, {"x", "y"}}));
    // The user renames b to c and makes a new b.
    ASSERT_EQ(disk.move(kDir + "b", kDir + "c"), MoveFailure::kNone);
    disk.addFile(kDir + "b", "new b");
    MovePlan plan;
    const RunResult result = undo(disk, &plan);
    EXPECT_EQ(plan.refused,
              (std::vector<std::pair<size_t, MoveFailure>>{{0, MoveFailure::kReplaced}}));
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(inDir(disk), (Files{{"b", "new b"}, {"c", "A"}, {"x", "X"}}));
}

TEST(RenameRun, ARecoveryLeavesAFileThatTookTheNameMeanwhileAlone) {
    struct Case {
        const char* what;
        std::function<void(MemoryDisk&)> meanwhile;
        Files after;
    } cases[] = {
        {"the file still to move was replaced by another",
         [](MemoryDisk& disk) {
             disk.removeFile(kDir + "a");
             disk.addFile(kDir + "a", "other a");
         },
         {{"a", "other a"}}},
        {"another file took the new name of a file that moved away",
         [](MemoryDisk& disk) {
             ASSERT_EQ(disk.move(kDir + "a", kDir + "elsewhere"), MoveFailure::kNone);
             disk.addFile(kDir + "b", "other b");
         },
         {{"elsewhere", "A"}, {"b", "other b"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryDisk disk = diskWith({{"a", "A"}});
        disk.onCheckpoint = [](int phase, size_t) {
            return phase == 2 ? RunCheck::kAbandon : RunCheck::kGoOn;
        };
        renameRun(disk, requestsOf({{"a", "b"}}));
        disk.onCheckpoint = nullptr;
        c.meanwhile(disk);
        Journal journal = readJournal(disk.journal);
        const Recovery recovery = recoverJournal(journal, disk);
        EXPECT_EQ(recovery.moved, 0u);
        EXPECT_EQ(inDir(disk), c.after);
        // Nothing of it is undone later either.
        EXPECT_FALSE(isUndoable(readJournal(disk.journal)));
    }
}

// ---- The journal ----------------------------------------------------------

TEST(Journal, PathsKeepEveryByte) {
    std::string every;
    for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
    const std::vector<std::string> paths = {
        every, "-", "%", "a b", "D:\\\xD6\xD0\\\x81\x5C", std::string(1, '\x7F')};
    std::string bytes = journalHeader(OperationKind::kRename, "ABC");
    for (size_t i = 0; i < paths.size(); ++i) bytes += journalMove(i, paths[i], paths[i], "x");
    bytes += journalFolder(every);
    const Journal journal = readJournal(bytes);
    ASSERT_TRUE(journal.valid);
    EXPECT_EQ(journal.damagedLines, 0u);
    ASSERT_EQ(journal.moves.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(journal.moves.at(i).from, paths[i]);
        EXPECT_EQ(journal.moves.at(i).temp, paths[i]);
    }
    EXPECT_EQ(journal.folders, std::vector<std::string>{every});
    // Every line is one line: no path byte ends it early.
    EXPECT_EQ(journal.lines, paths.size() + 2);
}

TEST(Journal, AMoveKeepsTheIdentityOfItsFile) {
    MovedFileId file;
    file.index = 0x1234567890ull;
    file.size = 42;
    file.writeTime = 0x1D9ABCDEF012345ull;
    MovedFileId folder;
    folder.folder = true;
    folder.index = 7;
    const std::string bytes = journalHeader(OperationKind::kRename, "1") +
                              journalMove(0, "D:\\a", "", "D:\\b", file) +
                              journalMove(1, "D:\\c", "", "D:\\d", folder) +
                              journalMove(2, "D:\\e", "", "D:\\f");
    const Journal journal = readJournal(bytes);
    EXPECT_EQ(journal.damagedLines, 0u);
    ASSERT_EQ(journal.moves.size(), 3u);
    ASSERT_TRUE(journal.moves.at(0).file && journal.moves.at(1).file);
    EXPECT_TRUE(sameFile(*journal.moves.at(0).file, file));
    EXPECT_EQ(journal.moves.at(0).file->writeTime, file.writeTime);
    EXPECT_TRUE(journal.moves.at(1).file->folder);
    EXPECT_EQ(journal.moves.at(1).file->index, 7u);
    EXPECT_FALSE(journal.moves.at(2).file.has_value());
    // What may be one file: what both know agrees.
    MovedFileId noIndex = file;
    noIndex.index = 0;
    MovedFileId edited = file;
    edited.writeTime += 1;
    MovedFileId renamedFolder = folder;
    renamedFolder.writeTime = 99;
    EXPECT_TRUE(sameFile(file, noIndex));
    EXPECT_FALSE(sameFile(file, edited));
    EXPECT_FALSE(sameFile(file, folder));
    EXPECT_TRUE(sameFile(folder, renamedFolder));
    for (const char* field : {"1:2", "1:2:3:4", "x:1:2", "d:", "D:1", "1:2:3A"}) {
        std::string line = journalLine(std::string("M 0 D:\\a - D:\\b ") + field);
        EXPECT_EQ(readJournal(journalHeader(OperationKind::kRename, "1") + line).damagedLines, 1u)
            << field;
    }
}

TEST(Journal, DamagedAndHalfWrittenLinesAreLeftOut) {
    const std::string header = journalHeader(OperationKind::kRename, "1");
    const std::string m0 = journalMove(0, "D:\\a", "D:\\~qv1.0.tmp", "D:\\b");
    const std::string m1 = journalMove(1, "D:\\b", "D:\\~qv1.1.tmp", "D:\\a");
    const std::string end = journalPlanEnd(2);
    const std::string p = journalMark('P');
    std::string flipped = m1;
    flipped[12] ^= 0x01;
    std::string damagedHeader = header;
    damagedHeader[12] ^= 0x01;
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
        size_t moves, damaged;
        uint64_t missing;
        bool started, phaseOne;
    } cases[] = {
        {"whole", header + m0 + m1 + end + p, true, 2, 0, 0, true, true},
        {"a flipped bit in a move", header + m0 + flipped + end + p, true, 1, 1, 1, true, true},
        {"cut off inside the plan", header + m0 + m1.substr(0, 10), true, 1, 1, 0, false, false},
        {"cut off inside the last mark", header + m0 + m1 + end + p.substr(0, 9), true, 2, 1, 0,
         true, false},
        {"no header", m0 + m1 + end, false, 0, 3, 0, false, false},
        {"a damaged header", damagedHeader + m0, false, 0, 2, 0, false, false},
        {"a mark for a move never named", header + m0 + journalItemMark('K', 7), true, 1, 1, 0,
         false, false},
        {"a move named twice", header + m0 + m0 + end, true, 1, 1, 1, true, false},
        {"empty", "", false, 0, 0, 0, false, false},
        {"lines of text", "hello\nworld\n", false, 0, 2, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Journal journal = readJournal(c.bytes);
        EXPECT_EQ(journal.valid, c.valid);
        EXPECT_EQ(journal.moves.size(), c.moves);
        EXPECT_EQ(journal.damagedLines, c.damaged);
        EXPECT_EQ(journal.missingMoves(), c.missing);
        EXPECT_EQ(journal.started(), c.started);
        EXPECT_EQ(journal.phaseOneDone, c.phaseOne);
    }
}

TEST(Journal, WhatRecoveryAddsAfterAHalfWrittenLineIsReadBack) {
    MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}});
    disk.onCheckpoint = [](int phase, size_t) {
        return phase == 2 ? RunCheck::kAbandon : RunCheck::kGoOn;
    };
    renameRun(disk, requestsOf({{"a", "b"}, {"b", "a"}}));
    disk.onCheckpoint = nullptr;
    disk.journal += journalItemMark('K', 0).substr(0, 5);  // killed inside a write
    Journal journal = readJournal(disk.journal);
    EXPECT_TRUE(journal.tornTail);
    EXPECT_EQ(recoverJournal(journal, disk).outcome, Recovery::Outcome::kFinished);
    const Journal reread = readJournal(disk.journal);
    EXPECT_TRUE(reread.done);
    EXPECT_EQ(reread.damagedLines, 1u);
    EXPECT_TRUE(isUndoable(reread));
}

TEST(Journal, ARunWhoseJournalLostAMoveLeavesThatFileAlone) {
    MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}});
    disk.onCheckpoint = [](int phase, size_t) {
        return phase == 2 ? RunCheck::kAbandon : RunCheck::kGoOn;
    };
    MovePlan plan;
    renameRun(disk, requestsOf({{"a", "b"}, {"b", "a"}}), &plan);
    disk.onCheckpoint = nullptr;
    // The line of the move through the temporary name ("a" to "b") is damaged.
    ASSERT_EQ(plan.moves.size(), 2u);
    ASSERT_FALSE(plan.moves[1].temp.empty());
    const size_t at = disk.journal.find(
        "\n" + journalMove(1, plan.moves[1].from, plan.moves[1].temp, plan.moves[1].to,
                            plan.moves[1].file));
    ASSERT_NE(at, std::string::npos);
    disk.journal[at + 20] ^= 0x04;
    Journal journal = readJournal(disk.journal);
    EXPECT_EQ(journal.missingMoves(), 1u);
    recoverJournal(journal, disk);
    EXPECT_EQ(disk.files(), (Files{{kDir + "a", "B"}, {plan.moves[1].temp, "A"}}));
}

TEST(MovePlan, PathKeysAndTemporaryNames) {
    EXPECT_EQ(pathKey("d:/Photos\\a.JPG"), "D:\\PHOTOS\\A.JPG");
    EXPECT_EQ(pathKey("\xA3\xE1\xA3\xC1"), "\xA3\xC1\xA3\xC1");  // full-width a and A
    EXPECT_EQ(pathKey("\x81\x61"), "\x81\x61");                  // a trail byte "a" stays
    // The small Roman numerals are one name with the capitals, as on disk.
    for (unsigned char t = 0; t < 10; ++t) {
        const std::string small = {'\xA2', static_cast<char>(0xA1 + t)};
        const std::string capital = {'\xA2', static_cast<char>(0xF1 + t)};
        EXPECT_EQ(pathKey(small + ".txt"), pathKey(capital + ".txt")) << int(t);
    }
    EXPECT_NE(pathKey("\xA2\xAB"), pathKey("\xA2\xFB"));  // no numeral: stays
    // é is code page 936's two bytes, É a four-byte code: one name, and a key
    // longer than the path. The path part of a key's beginning is found
    // character by character.
    const std::string smallE = "\xA8\xA6", capitalE = "\x81\x30\x87\x37";
    EXPECT_EQ(pathKey("D:\\caf" + smallE), pathKey("D:\\CAF" + capitalE));
    EXPECT_EQ(pathKey("D:\\" + smallE).size(), 7u);
    EXPECT_EQ(pathLengthOfKeyPrefix("D:\\" + smallE + "\\f.txt", 7), 5u);
    EXPECT_EQ(pathLengthOfKeyPrefix("D:\\" + capitalE + "\\f.txt", 7), 7u);
    EXPECT_EQ(pathLengthOfKeyPrefix("D:\\" + smallE + "\\f.txt", 6), std::string::npos);
    // Letters beyond code page 936 too: a change of their case alone is a
    // cycle for the planner, as the file system takes both for one name.
    using qvtest::textOf;
    struct Fold {
        std::u32string small, capital;
        bool oneName;
    } folds[] = {
        {U"\u00e4.txt", U"\u00c4.TXT", true},      // ä Ä, four bytes each
        {U"\u03ad\u03c9", U"\u0388\u03a9", true},  // έω ΈΩ
        {U"\u0451\u0436", U"\u0401\u0416", true},  // ёж ЁЖ
        {U"\u0101", U"\u0100", true},              // ā two bytes, Ā four
        {U"\u4e2d\uac00", U"\u4e2d\uac00", true},  // 中가: no case
        {U"\U00010428", U"\U00010400", false},     // Deseret: beyond the BMP
    };
    for (const Fold& f : folds) {
        const std::string small = textOf(f.small), capital = textOf(f.capital);
        EXPECT_EQ(pathKey(small) == pathKey(capital), f.oneName) << small;
    }
    EXPECT_EQ(folderPartOf("D:\\a\\\x81\x5C"), "D:\\a\\");
    EXPECT_EQ(folderPartOf("plain"), "");
    const std::string temp = temporaryPathFor("D:\\a\\b.txt", "0F3", 12);
    EXPECT_EQ(temp, "D:\\a\\~qv0F3.12.tmp");
    EXPECT_TRUE(isTemporaryName("~qv0F3.12.tmp"));
    for (const char* name : {"~qv.1.tmp", "~qv0F3.tmp", "~qv0f3.1.tmp", "~qv0F3.1a.tmp",
                             "qv0F3.1.tmp", "~qv0F3.1.txt", "~qv12345678901234567.1.tmp"}) {
        EXPECT_FALSE(isTemporaryName(name)) << name;
    }
    EXPECT_EQ(runIdOf(0), "0");
    EXPECT_EQ(runIdOf(0xDEADBEEF01ull), "DEADBEEF01");
}

}  // namespace
}  // namespace qv
