#include "fileops/move_engine.h"

#include <algorithm>
#include <unordered_set>

#include "base/key_table.h"
#include "base/text936.h"

namespace qv {

namespace {

// Puts back every file of the first phase that sits under its temporary name,
// the last taken first (a folder's temporary name is taken before the names
// of what lies inside it).
void rollBackPhaseOne(const MovePlan& plan, const std::vector<size_t>& taken,
                      const std::vector<bool>& failed, MovePorts& ports, RunResult& result) {
    for (size_t i = taken.size(); i-- > 0;) {
        const size_t k = taken[i];
        const PlannedMove& m = plan.moves[k];
        if (failed[k]) continue;
        if (ports.move(m.temp, m.from) != MoveFailure::kNone) {
            ports.writeJournal(journalItemMark('S', k), false);
            result.stuck.emplace_back(m.request, m.temp);
        }
    }
    ports.writeJournal(journalMark('R'), true);
    result.end = RunResult::End::kRolledBack;
}

// A journal write failed: the run stops where it is, and the journal on disk
// tells the next recovery what to finish or put back.
RunResult journalStopped(RunResult result) {
    result.end = RunResult::End::kJournalStopped;
    return result;
}

}  // namespace

RunResult runPlan(OperationKind kind, std::string_view runId, const MovePlan& plan,
                  const std::vector<std::string>& folders, MovePorts& ports) {
    RunResult result;
    std::string head = journalHeader(kind, runId);
    size_t bytes = head.size();
    for (const PlannedMove& m : plan.moves) bytes += m.from.size() + m.temp.size() + m.to.size() + 80;
    head.reserve(bytes);
    for (size_t k = 0; k < plan.moves.size(); ++k) {
        const PlannedMove& m = plan.moves[k];
        appendJournalMove(head, k, m.from, m.temp, m.to, m.file);
    }
    for (const std::string& folder : folders) head += journalFolder(folder);
    head += journalPlanEnd(plan.moves.size());
    if (!ports.startJournal() || !ports.writeJournal(head, true)) {
        result.end = RunResult::End::kJournalFailed;
        return result;
    }

    std::vector<bool> failed(plan.moves.size(), false);
    const std::vector<size_t> phaseOne = phaseOneOrder(plan.moves);
    for (size_t i = 0; i < phaseOne.size(); ++i) {
        const size_t k = phaseOne[i];
        const PlannedMove& m = plan.moves[k];
        const RunCheck check = ports.checkpoint(1, k);
        if (check == RunCheck::kAbandon) {
            result.end = RunResult::End::kAbandoned;
            return result;
        }
        if (check == RunCheck::kRollBack) {
            rollBackPhaseOne(plan, std::vector<size_t>(phaseOne.begin(), phaseOne.begin() + i),
                             failed, ports, result);
            return result;
        }
        const MoveFailure f = ports.move(m.from, m.temp);
        if (f != MoveFailure::kNone) {
            failed[k] = true;
            result.failures.emplace_back(m.request, f);
            if (!ports.writeJournal(journalItemMark('X', k), false)) return journalStopped(result);
        }
    }
    if (!ports.writeJournal(journalMark('P'), true)) return journalStopped(result);

    // The last move of a cycle (out of the temporary name) that fails: the
    // cycle's straight moves made so far go back, last first, and the file
    // returns to its old name, or, where that cannot be freed, goes on to its
    // new one. Each step is noted before it is made (B), so that a recovery
    // knows which way each file of the cycle is going.
    std::vector<bool> done(plan.moves.size(), false);
    auto breakCycle = [&](size_t member) -> bool {
        const PlannedMove& last = plan.moves[member];
        if (!ports.writeJournal(journalItemMark('B', member), true)) return false;
        const size_t first = cycleStartOf(plan.moves, member);
        for (size_t j = member; j-- > first;) {
            if (!done[j]) continue;
            const PlannedMove& m = plan.moves[j];
            if (!ports.writeJournal(journalItemMark('B', j), false)) return false;
            if (ports.move(m.to, m.from) != MoveFailure::kNone) {  // it stays renamed
                if (!ports.writeJournal(journalItemMark('K', j), false)) return false;
                break;
            }
            done[j] = false;
            --result.moved;
            result.failures.emplace_back(m.request, MoveFailure::kCycleUndone);
        }
        if (ports.move(last.temp, last.from) == MoveFailure::kNone) return true;
        if (ports.move(last.temp, last.to) == MoveFailure::kNone) {
            ++result.moved;
            result.failures.erase(
                std::find_if(result.failures.begin(), result.failures.end(),
                             [&](const auto& f) { return f.first == last.request; }));
            return ports.writeJournal(journalItemMark('K', member), false);
        }
        result.stuck.emplace_back(last.request, last.temp);
        return ports.writeJournal(journalItemMark('S', member), false);
    };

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
                done[k] = true;
                ++result.moved;
                continue;
            }
            result.failures.emplace_back(m.request, f);
            if (!ports.writeJournal(journalItemMark('X', k), false)) return journalStopped(result);
            continue;
        }
        const MoveFailure f = ports.move(m.temp, m.to);
        if (f == MoveFailure::kNone) {
            done[k] = true;
            ++result.moved;
            continue;
        }
        result.failures.emplace_back(m.request, f);
        if (!breakCycle(k)) return journalStopped(result);
    }
    for (const std::string& folder : folders) {
        if (ports.removeFolderIfEmpty(folder)) ++result.foldersRemoved;
    }
    if (!ports.writeJournal(journalMark('D'), true)) return journalStopped(result);
    return result;
}

namespace {

// The journal's moves in index order.
std::vector<JournalMove*> movesInOrder(Journal& journal) {
    std::vector<JournalMove*> moves;
    moves.reserve(journal.moves.size());
    for (auto& entry : journal.moves) moves.push_back(&entry.second);
    return moves;
}

// Gives the moves of a vector of pointers the shape the cycle helpers read.
struct MoveView {
    const std::vector<JournalMove*>& moves;
    size_t size() const { return moves.size(); }
    const JournalMove& operator[](size_t k) const { return *moves[k]; }
};

}  // namespace

namespace {

// The keys of the journal's paths that are a folder holding another of its
// paths. (The keys are made in one piece of memory: a journal may name
// hundreds of thousands of paths.)
std::unordered_set<std::string> journalFoldersHoldingPaths(const Journal& journal) {
    KeyList list;
    list.reserve(journal.moves.size() * 3);
    for (const auto& [n, m] : journal.moves)
        for (const std::string* path : {&m.from, &m.to, &m.temp})
            if (!path->empty()) list.add(*path);
    std::vector<std::string_view> keys;
    std::unordered_set<std::string_view> paths;
    keys.reserve(list.size());
    paths.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        keys.push_back(list[i]);
        paths.insert(keys.back());
    }
    return foldersHolding(keys, paths);
}

// Whether a move of the journal moves a folder that holds another of its paths.
bool movesFolders(const Journal& journal) { return !journalFoldersHoldingPaths(journal).empty(); }

}  // namespace

Recovery recoverJournal(Journal& journal, MovePorts& ports) {
    Recovery recovery;
    recovery.kind = journal.kind;
    if (!journal.cutOff()) return recovery;
    // The duplicate filter's runs are ended by its own code, from its records.
    if (isDuplicateFilterKind(journal.kind)) return recovery;
    // A line cut off when the program stopped stays damaged; what follows must
    // not be glued to it.
    if (journal.tornTail && ports.writeJournal("\n", false)) journal.tornTail = false;

    // Whether a path holds the file of a move: it exists, and where the
    // journal and the disk know the file, it is that file (not one that took
    // the name since).
    auto holds = [&](const std::string& path, const JournalMove& m) {
        if (!ports.exists(path)) return false;
        if (!m.file) return true;
        const std::optional<MovedFileId> now = ports.identity(path);
        return !now || sameFile(*now, *m.file);
    };

    std::vector<uint64_t> numbers;
    for (const auto& entry : journal.moves) numbers.push_back(entry.first);
    const std::vector<JournalMove*> moves = movesInOrder(journal);
    const MoveView view{moves};
    auto mark = [&](char letter, size_t k) {
        JournalMove& m = *moves[k];
        ports.writeJournal(journalItemMark(letter, numbers[k]), false);
        if (letter == 'K') m.done = true;
        if (letter == 'X') m.failed = true;
        if (letter == 'B') m.goingBack = true;
        if (letter == 'S') {
            m.stuck = true;
            recovery.stuck.push_back(m.temp);
        }
    };

    if (journal.kind == OperationKind::kLetters || journal.kind == OperationKind::kNumbers) {
        // Each move is noted after it was made, and a move the run added in
        // the middle comes last in the journal: every move not noted is
        // looked for, and taken for made when its file is at its new place
        // and gone from its old one.
        for (size_t k = 0; k < moves.size(); ++k) {
            const JournalMove& m = *moves[k];
            if (m.done || m.failed) continue;
            const bool made = holds(m.to, m) && !(m.file ? holds(m.from, m) : ports.exists(m.from));
            mark(made ? 'K' : 'X', k);
            if (made) ++recovery.moved;
        }
        ports.writeJournal(journalMark('D'), true);
        journal.done = true;
        recovery.outcome = Recovery::Outcome::kDistributionEnded;
        return recovery;
    }

    const std::vector<size_t> phaseOne = phaseOneOrder(view);
    if (journal.kind == OperationKind::kRename && !journal.phaseOneDone) {
        for (size_t i = phaseOne.size(); i-- > 0;) {
            const size_t k = phaseOne[i];
            const JournalMove& m = *moves[k];
            if (m.failed || !ports.exists(m.temp)) continue;
            if (ports.move(m.temp, m.from) == MoveFailure::kNone) {
                ++recovery.moved;
            } else {
                mark('S', k);
                ++recovery.failed;
            }
        }
        ports.writeJournal(journalMark('R'), true);
        journal.rolledBack = true;
        recovery.outcome = Recovery::Outcome::kRolledBack;
        return recovery;
    }

    if (!journal.phaseOneDone) {  // an undo: its first phase is finished
        for (size_t k : phaseOne) {
            const JournalMove& m = *moves[k];
            if (m.failed || ports.exists(m.temp)) continue;
            if (ports.move(m.from, m.temp) != MoveFailure::kNone) {
                mark('X', k);
                ++recovery.failed;
            }
        }
        ports.writeJournal(journalMark('P'), true);
        journal.phaseOneDone = true;
    }

    // A cycle whose last move (out of the temporary name) failed: the
    // straight moves of the cycle that were made go back, last first, then
    // the file under the temporary name to its old name (or on to its new one
    // when the old one cannot be freed).
    std::vector<bool> handled(moves.size(), false);
    auto unwindCycle = [&](size_t member) {
        const size_t first = cycleStartOf(view, member);
        for (size_t j = first; j <= member; ++j) handled[j] = true;
        if (!moves[member]->goingBack) mark('B', member);
        const JournalMove& last = *moves[member];
        if (!ports.exists(last.temp)) return;  // already back, or on at its new name
        for (size_t j = member; j-- > first;) {
            const JournalMove& m = *moves[j];
            if (m.failed || ports.exists(m.from) || !holds(m.to, m)) continue;
            if (!m.goingBack) mark('B', j);
            if (ports.move(m.to, m.from) != MoveFailure::kNone) {  // it stays renamed
                mark('K', j);
                break;
            }
            ++recovery.moved;
        }
        if (ports.move(last.temp, last.from) == MoveFailure::kNone) {
            ++recovery.moved;
        } else if (ports.move(last.temp, last.to) == MoveFailure::kNone) {
            mark('K', member);
            ++recovery.moved;
        } else {
            mark('S', member);
            ++recovery.failed;
        }
    };

    // Moves are made in plan order. When some of them move folders that hold
    // the paths of earlier ones, those paths are out of date once a later
    // move was made: every move before the last one made was then made (or
    // noted as failed) and is left as it is, and only the moves after it,
    // whose paths still hold, are looked at.
    size_t frontier = 0;
    if (movesFolders(journal)) {
        for (size_t k = moves.size(); k-- > 0;) {
            const JournalMove& m = *moves[k];
            if (m.failed || !m.file) continue;
            const bool made = m.temp.empty() ? holds(m.to, m)
                                             : !ports.exists(m.temp) && holds(m.to, m);
            if (made) {
                frontier = k + 1;
                break;
            }
        }
    }

    for (size_t k = frontier; k < moves.size(); ++k) {
        if (handled[k]) continue;
        const JournalMove& m = *moves[k];
        const bool inCycle = !m.temp.empty() && cycleStartOf(view, k) != k;
        if (inCycle && m.goingBack && !m.done) {
            unwindCycle(k);
            continue;
        }
        if (m.temp.empty()) {
            const size_t member = cycleMemberOf(view, k);
            if (member != k && moves[member]->goingBack && !moves[member]->done) {
                unwindCycle(member);
                continue;
            }
        }
        if (m.failed || m.stuck || m.done) continue;
        if (m.temp.empty()) {
            // Straight moves ran in this order, and a made one is not noted:
            // its file at its new name is taken for moved (the move would fail
            // anyway, never replacing), still where it was it is moved now.
            if (holds(m.to, m)) {
                mark('K', k);
            } else if (holds(m.from, m)) {
                const bool ok = ports.move(m.from, m.to) == MoveFailure::kNone;
                mark(ok ? 'K' : 'X', k);
                ok ? ++recovery.moved : ++recovery.failed;
            } else {
                mark('X', k);  // gone, or another file holds its names
                if (ports.exists(m.from) || ports.exists(m.to)) ++recovery.failed;
            }
            continue;
        }
        if (!ports.exists(m.temp)) continue;  // at its new name, or back where it was
        if (!m.goingBack) {
            if (ports.move(m.temp, m.to) == MoveFailure::kNone) {
                ++recovery.moved;
                continue;
            }
            ++recovery.failed;
            if (inCycle) {
                unwindCycle(k);
                continue;
            }
            mark('B', k);
        }
        if (ports.move(m.temp, m.from) != MoveFailure::kNone) mark('S', k);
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
// The straight moves of a rename run are noted only when they fail or go
// back; the others were made.
std::string whereNow(const Journal& journal, const JournalMove& m) {
    if (m.failed) return std::string();
    if (m.done) return m.to;
    if (m.temp.empty()) {
        if (m.goingBack) return std::string();
        return journal.kind == OperationKind::kRename ? m.to : std::string();
    }
    if (m.stuck) return m.temp;
    if (m.goingBack) return std::string();
    return m.to;
}

// Moves of folders that hold another path of the operation, in the order the
// operation made them, so that a path can be followed through them.
class FolderSteps {
  public:
    explicit FolderSteps(const Journal& journal) {
        // Folders: paths of the journal that hold another of its paths.
        const std::unordered_set<std::string> folders = journalFoldersHoldingPaths(journal);
        if (folders.empty()) return;
        std::vector<const JournalMove*> moves;
        for (const auto& entry : journal.moves) moves.push_back(&entry.second);
        first_.assign(moves.size(), 0);
        last_.assign(moves.size(), 0);
        auto step = [&](const std::string& src, const std::string& dst) {
            if (dst.empty() || (!folders.count(pathKey(src)) && !folders.count(pathKey(dst))))
                return;
            steps_.push_back({src, dst});
        };
        const bool twoPhases = journal.kind == OperationKind::kRename ||
                               journal.kind == OperationKind::kUndo;
        if (twoPhases) {
            for (size_t k : phaseOneOrder(MoveList{moves})) {
                first_[k] = steps_.size();
                if (!moves[k]->failed) step(moves[k]->from, moves[k]->temp);
            }
        }
        for (size_t k = 0; k < moves.size(); ++k) {
            const JournalMove& m = *moves[k];
            if (m.temp.empty() || !twoPhases) first_[k] = steps_.size();
            const std::string now = whereNow(journal, m);
            if (m.temp.empty()) {
                step(m.from, now);
            } else if (!m.failed && !m.stuck) {
                step(m.temp, now.empty() ? m.from : now);
            }
            last_[k] = steps_.size();
        }
    }

    bool any() const { return !steps_.empty(); }
    // The path that a path left by move k has now, after the folder moves
    // made later.
    std::string after(size_t k, std::string path) const {
        for (size_t s = last_[k]; s < steps_.size(); ++s) path = follow(path, steps_[s].src, steps_[s].dst);
        return path;
    }
    // The path that a path of move k had before the operation.
    std::string before(size_t k, std::string path) const {
        for (size_t s = first_[k]; s-- > 0;) path = follow(path, steps_[s].dst, steps_[s].src);
        return path;
    }

  private:
    struct MoveList {
        const std::vector<const JournalMove*>& moves;
        size_t size() const { return moves.size(); }
        const JournalMove& operator[](size_t k) const { return *moves[k]; }
    };
    struct Step {
        std::string src, dst;
    };
    static std::string follow(const std::string& path, const std::string& from,
                              const std::string& to) {
        const std::string key = pathKey(path), fromKey = pathKey(from);
        if (key.size() > fromKey.size() && key[fromKey.size()] == '\\' &&
            key.compare(0, fromKey.size(), fromKey) == 0 &&
            charLengthAt(key, fromKey.size()) == 1) {
            const size_t inside = pathLengthOfKeyPrefix(path, fromKey.size());
            if (inside != std::string::npos) return to + path.substr(inside);
        }
        return path;
    }
    std::vector<Step> steps_;
    std::vector<size_t> first_, last_;
};

}  // namespace

bool isUndoable(const Journal& journal) {
    if (!journal.started() || !journal.done || journal.rolledBack ||
        journal.kind == OperationKind::kUndo || isDuplicateFilterKind(journal.kind))
        return false;
    if (!journal.folders.empty()) return true;
    for (const auto& entry : journal.moves)
        if (!whereNow(journal, entry.second).empty()) return true;
    return false;
}

std::optional<UndoPlan> undoPlanOf(const Journal& journal) {
    if (!isUndoable(journal)) return std::nullopt;
    UndoPlan plan;
    const FolderSteps folderSteps(journal);
    plan.requests.reserve(journal.moves.size());
    plan.names.reserve(journal.moves.size());
    size_t k = 0;
    for (const auto& entry : journal.moves) {
        const JournalMove& m = entry.second;
        std::string now = whereNow(journal, m);
        if (!now.empty()) {
            std::string from = m.from;
            if (folderSteps.any()) {
                now = folderSteps.after(k, std::move(now));
                from = folderSteps.before(k, std::move(from));
            }
            plan.names.push_back(from.substr(folderLengthOf(from)));
            plan.requests.push_back({std::move(now), std::move(from), m.file});
        }
        ++k;
    }
    if (folderSteps.any()) {
        // Each request's old place, as it is named before the undo: inside a
        // folder that the undo moves back (the innermost), under the name that
        // folder has now. The old places by key; a request's key is looked up
        // there up to each of its "\", the last first (one look-up per level,
        // not one comparison with every other request).
        // Each key is made once, for both.
        KeyList keys;
        keys.reserve(plan.requests.size());
        for (const MoveRequest& request : plan.requests) keys.add(request.to);
        KeyTable<size_t> oldPlaces;  // old key, request
        oldPlaces.reserve(plan.requests.size());
        for (size_t i = 0; i < plan.requests.size(); ++i) oldPlaces.tryEmplace(keys[i], i);
        std::vector<size_t> separators;
        for (size_t i = 0; i < plan.requests.size(); ++i) {
            MoveRequest& request = plan.requests[i];
            const std::string_view key = keys[i];
            separatorsOf(key, separators);
            for (auto s = separators.rbegin(); s != separators.rend(); ++s) {
                const size_t* found = oldPlaces.find(key.substr(0, *s));
                if (!found) continue;
                const size_t inside = pathLengthOfKeyPrefix(request.to, *s);
                if (inside == std::string::npos) continue;
                request.to = plan.requests[*found].from + request.to.substr(inside);
                break;
            }
        }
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
