// The order-independent rename run and its undo on a file system in memory:
// planning (which moves wait for which, which are refused), the two phases,
// the journal they leave, the run stopped anywhere and finished or rolled back
// afterwards, and the undo. After every run every content is on the disk
// exactly once.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "memory_disk.h"
#include "workbench/journal.h"
#include "workbench/move_engine.h"
#include "workbench/move_plan.h"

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

RunResult renameRun(MemoryDisk& disk, const std::vector<MoveRequest>& requests,
                    MovePlan* planOut = nullptr) {
    const MovePlan plan = planMoves(requests, disk, TemporaryNames::kEveryMove, kRunId);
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
    MemoryDisk disk = diskWith({{"a", "A"}});
    disk.onCheckpoint = [&](int phase, size_t) {
        if (phase == 2) {
            disk.addFile(kDir + "n", "stranger n");
            disk.addFile(kDir + "a", "stranger a");
        }
        return RunCheck::kGoOn;
    };
    MovePlan plan;
    const RunResult result = renameRun(disk, requestsOf({{"a", "n"}}), &plan);
    ASSERT_EQ(result.stuck.size(), 1u);
    EXPECT_EQ(result.stuck[0].second, plan.moves[0].temp);
    EXPECT_EQ(disk.files().at(plan.moves[0].temp), "A");
    // The undo brings it home once its old name is free again.
    disk.onCheckpoint = nullptr;
    disk.removeFile(kDir + "a");
    undo(disk);
    EXPECT_EQ(inDir(disk), (Files{{"a", "A"}, {"n", "stranger n"}}));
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
    for (size_t stopAt = 0; stopAt < 3; ++stopAt) {
        SCOPED_TRACE(stopAt);
        MemoryDisk disk = diskWith({{"a", "A"}, {"b", "B"}, {"c", "C"}});
        disk.onCheckpoint = [&](int phase, size_t index) {
            return phase == 1 && index == stopAt ? RunCheck::kRollBack : RunCheck::kGoOn;
        };
        const RunResult result = renameRun(disk, requestsOf({{"a", "b"}, {"b", "c"}, {"c", "a"}}));
        EXPECT_EQ(result.end, RunResult::End::kRolledBack);
        EXPECT_EQ(inDir(disk), (Files{{"a", "A"}, {"b", "B"}, {"c", "C"}}));
        const Journal journal = readJournal(disk.journal);
        EXPECT_TRUE(journal.rolledBack);
        EXPECT_FALSE(isUndoable(journal));
    }
}

// The program stopped before each move of each phase: the next start finishes
// a run past its first phase and rolls back one inside it; either way every
// content is there once, and a finished run can be undone.
TEST(RenameRun, ARunStoppedAnywhereIsFinishedOrRolledBackAndCanThenBeUndone) {
    for (const RunCase& c : runCases()) {
        if (!c.refused.empty()) continue;
        const size_t n = c.moves.size();
        for (int phase = 1; phase <= 2; ++phase) {
            for (size_t stopAt = 0; stopAt < n; ++stopAt) {
                SCOPED_TRACE(std::string(c.what) + ", phase " + std::to_string(phase) +
                             ", before move " + std::to_string(stopAt));
                MemoryDisk disk = diskWith(c.before);
                const auto contents = disk.contents();
                disk.onCheckpoint = [&](int p, size_t index) {
                    return p == phase && index == stopAt ? RunCheck::kAbandon : RunCheck::kGoOn;
                };
                EXPECT_EQ(renameRun(disk, requestsOf(c.moves)).end, RunResult::End::kAbandoned);
                EXPECT_EQ(disk.contents(), contents);
                disk.onCheckpoint = nullptr;

                Journal journal = readJournal(disk.journal);
                EXPECT_TRUE(journal.started());
                const Recovery recovery = recoverJournal(journal, disk);
                EXPECT_EQ(disk.contents(), contents);
                if (phase == 1) {
                    EXPECT_EQ(recovery.outcome, Recovery::Outcome::kRolledBack);
                    EXPECT_EQ(recovery.moved, stopAt);
                    EXPECT_EQ(inDir(disk), c.before);
                    EXPECT_FALSE(isUndoable(readJournal(disk.journal)));
                } else {
                    EXPECT_EQ(recovery.outcome, Recovery::Outcome::kFinished);
                    EXPECT_EQ(recovery.moved, n - stopAt);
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
    // The line of move 1 is damaged.
    const size_t at = disk.journal.find(
        "\n" + journalMove(1, plan.moves[1].from, plan.moves[1].temp, plan.moves[1].to));
    ASSERT_NE(at, std::string::npos);
    disk.journal[at + 20] ^= 0x04;
    Journal journal = readJournal(disk.journal);
    EXPECT_EQ(journal.missingMoves(), 1u);
    recoverJournal(journal, disk);
    EXPECT_EQ(disk.files(), (Files{{kDir + "b", "A"}, {plan.moves[1].temp, "B"}}));
}

TEST(MovePlan, PathKeysAndTemporaryNames) {
    EXPECT_EQ(pathKey("d:/Photos\\a.JPG"), "D:\\PHOTOS\\A.JPG");
    EXPECT_EQ(pathKey("\xA3\xE1\xA3\xC1"), "\xA3\xC1\xA3\xC1");  // full-width a and A
    EXPECT_EQ(pathKey("\x81\x61"), "\x81\x61");                  // a trail byte "a" stays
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
