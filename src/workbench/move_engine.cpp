#include "workbench/move_engine.h"

#include "common/text936.h"

namespace qv {

namespace {

// Puts back every file of the first phase that sits under its temporary name.
void rollBackPhaseOne(const MovePlan& plan, size_t movesTried, const std::vector<bool>& failed,
                      MovePorts& ports, RunResult& result) {
    for (size_t k = 0; k < movesTried; ++k) {
        const PlannedMove& m = plan.moves[k];
        if (m.temp.empty() || failed[k]) continue;
        if (ports.move(m.temp, m.from) != MoveFailure::kNone) {
            ports.writeJournal(journalItemMark('S', k), false);
            result.stuck.emplace_back(m.request, m.temp);
        }
    }
    ports.writeJournal(journalMark('R'), true);
    result.end = RunResult::End::kRolledBack;
}

}  // namespace

RunResult runPlan(OperationKind kind, std::string_view runId, const MovePlan& plan,
                  const std::vector<std::string>& folders, MovePorts& ports) {
    RunResult result;
    std::string head = journalHeader(kind, runId);
    for (size_t k = 0; k < plan.moves.size(); ++k) {
        const PlannedMove& m = plan.moves[k];
        head += journalMove(k, m.from, m.temp, m.to);
    }
    for (const std::string& folder : folders) head += journalFolder(folder);
    head += journalPlanEnd(plan.moves.size());
    if (!ports.startJournal() || !ports.writeJournal(head, true)) {
        result.end = RunResult::End::kJournalFailed;
        return result;
    }

    std::vector<bool> failed(plan.moves.size(), false);
    for (size_t k = 0; k < plan.moves.size(); ++k) {
        const PlannedMove& m = plan.moves[k];
        if (m.temp.empty()) continue;
        const RunCheck check = ports.checkpoint(1, k);
        if (check == RunCheck::kAbandon) {
            result.end = RunResult::End::kAbandoned;
            return result;
        }
        if (check == RunCheck::kRollBack) {
            rollBackPhaseOne(plan, k, failed, ports, result);
            return result;
        }
        const MoveFailure f = ports.move(m.from, m.temp);
        if (f != MoveFailure::kNone) {
            failed[k] = true;
            ports.writeJournal(journalItemMark('X', k), false);
            result.failures.emplace_back(m.request, f);
        }
    }
    ports.writeJournal(journalMark('P'), true);

    for (size_t k = 0; k < plan.moves.size(); ++k) {
        if (failed[k]) continue;
        const PlannedMove& m = plan.moves[k];
        if (ports.checkpoint(2, k) == RunCheck::kAbandon) {
            result.end = RunResult::End::kAbandoned;
            return result;
        }
        if (m.temp.empty()) {
            // A straight move is noted only when it fails: finishing a cut-off
            // run finds the others by looking (see recoverJournal).
            const MoveFailure f = ports.move(m.from, m.to);
            if (f == MoveFailure::kNone) {
                ++result.moved;
            } else {
                ports.writeJournal(journalItemMark('X', k), false);
                result.failures.emplace_back(m.request, f);
            }
            continue;
        }
        const MoveFailure f = ports.move(m.temp, m.to);
        if (f == MoveFailure::kNone) {
            ++result.moved;
            continue;
        }
        result.failures.emplace_back(m.request, f);
        // Noted before the file goes back, so that a later reading knows where
        // to look for it.
        ports.writeJournal(journalItemMark('B', k), false);
        if (ports.move(m.temp, m.from) != MoveFailure::kNone) {
            ports.writeJournal(journalItemMark('S', k), false);
            result.stuck.emplace_back(m.request, m.temp);
        }
    }
    for (const std::string& folder : folders) {
        if (ports.removeFolderIfEmpty(folder)) ++result.foldersRemoved;
    }
    ports.writeJournal(journalMark('D'), true);
    return result;
}

Recovery recoverJournal(Journal& journal, MovePorts& ports) {
    Recovery recovery;
    recovery.kind = journal.kind;
    if (!journal.started() || journal.done || journal.rolledBack) return recovery;
    // A line cut off when the program stopped stays damaged; what follows must
    // not be glued to it.
    if (journal.tornTail && ports.writeJournal("\n", false)) journal.tornTail = false;

    auto mark = [&](char letter, uint64_t n, JournalMove& m) {
        ports.writeJournal(journalItemMark(letter, n), false);
        if (letter == 'K') m.done = true;
        if (letter == 'X') m.failed = true;
        if (letter == 'B') m.goingBack = true;
        if (letter == 'S') {
            m.stuck = true;
            recovery.stuck.push_back(m.temp);
        }
    };

    if (journal.kind == OperationKind::kLetters || journal.kind == OperationKind::kNumbers) {
        // Moves are made and noted one after the other: only the first one not
        // noted may have been made before the program stopped.
        bool first = true;
        for (auto& [n, m] : journal.moves) {
            if (m.done || m.failed) continue;
            const bool made = first && !ports.exists(m.from) && ports.exists(m.to);
            first = false;
            mark(made ? 'K' : 'X', n, m);
            if (made) ++recovery.moved;
        }
        ports.writeJournal(journalMark('D'), true);
        journal.done = true;
        recovery.outcome = Recovery::Outcome::kDistributionEnded;
        return recovery;
    }

    if (journal.kind == OperationKind::kRename && !journal.phaseOneDone) {
        for (auto& [n, m] : journal.moves) {
            if (m.temp.empty() || m.failed || !ports.exists(m.temp)) continue;
            if (ports.move(m.temp, m.from) == MoveFailure::kNone) {
                ++recovery.moved;
            } else {
                mark('S', n, m);
                ++recovery.failed;
            }
        }
        ports.writeJournal(journalMark('R'), true);
        journal.rolledBack = true;
        recovery.outcome = Recovery::Outcome::kRolledBack;
        return recovery;
    }

    if (!journal.phaseOneDone) {  // an undo: its first phase is finished
        for (auto& [n, m] : journal.moves) {
            if (m.temp.empty() || m.failed || ports.exists(m.temp)) continue;
            if (ports.move(m.from, m.temp) != MoveFailure::kNone) {
                mark('X', n, m);
                ++recovery.failed;
            }
        }
        ports.writeJournal(journalMark('P'), true);
        journal.phaseOneDone = true;
    }
    for (auto& [n, m] : journal.moves) {
        if (m.failed || m.stuck || m.done) continue;
        if (m.temp.empty()) {
            // Straight moves ran in this order, and a made one is not noted:
            // a file at its new name is taken for moved (the move would fail
            // anyway, never replacing), one still where it was is moved now.
            if (ports.exists(m.to)) {
                mark('K', n, m);
            } else if (ports.exists(m.from)) {
                const bool ok = ports.move(m.from, m.to) == MoveFailure::kNone;
                mark(ok ? 'K' : 'X', n, m);
                ok ? ++recovery.moved : ++recovery.failed;
            } else {
                mark('X', n, m);  // gone
            }
            continue;
        }
        if (!ports.exists(m.temp)) continue;  // at its new name, or back where it was
        if (!m.goingBack) {
            if (ports.move(m.temp, m.to) == MoveFailure::kNone) {
                ++recovery.moved;
                continue;
            }
            mark('B', n, m);
            ++recovery.failed;
        }
        if (ports.move(m.temp, m.from) != MoveFailure::kNone) mark('S', n, m);
    }
    if (journal.kind == OperationKind::kUndo) {
        for (const std::string& folder : journal.folders) ports.removeFolderIfEmpty(folder);
    }
    ports.writeJournal(journalMark('D'), true);
    journal.done = true;
    recovery.outcome = Recovery::Outcome::kFinished;
    return recovery;
}

namespace {

// Where a move of an ended operation left its file; empty when it did not move.
std::string whereNow(const JournalMove& m) {
    if (m.failed) return std::string();
    if (m.temp.empty()) return m.done ? m.to : std::string();
    if (m.stuck) return m.temp;
    if (m.goingBack) return std::string();
    return m.to;
}

}  // namespace

bool isUndoable(const Journal& journal) {
    if (!journal.started() || !journal.done || journal.rolledBack ||
        journal.kind == OperationKind::kUndo)
        return false;
    if (!journal.folders.empty()) return true;
    for (const auto& entry : journal.moves)
        if (!whereNow(entry.second).empty()) return true;
    return false;
}

std::optional<UndoPlan> undoPlanOf(const Journal& journal) {
    if (!isUndoable(journal)) return std::nullopt;
    UndoPlan plan;
    for (const auto& entry : journal.moves) {
        const JournalMove& m = entry.second;
        std::string now = whereNow(m);
        if (now.empty()) continue;
        plan.requests.push_back({std::move(now), m.from});
        const std::string folder = folderPartOf(m.from);
        plan.names.push_back(m.from.substr(folder.size()));
    }
    plan.folders.assign(journal.folders.rbegin(), journal.folders.rend());
    return plan;
}

std::string runIdOf(uint64_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string id;
    do {
        id.insert(id.begin(), kHex[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return id;
}

}  // namespace qv
