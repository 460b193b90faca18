#include "fileops/operation_runner_win.h"

#include <map>
#include <optional>

#include "winui/failure_report_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "fileops/move_engine.h"
#include "fileops/operation_log.h"

namespace qv {

namespace {

// The tests' stop of a run (see setStopHookForTests).
std::function<bool(int, size_t)> g_stopHook;

// The closing report of a job: one line per failed item in item order, with
// the name it had and the reason.
FailureList failureListOf(const std::map<size_t, std::string>& reasons,
                          const std::function<std::string(size_t)>& nameOf) {
    FailureList failures;
    for (const auto& [item, reason] : reasons) failures.add(nameOf(item), reason);
    return failures;
}

// Reasons by request: refused before the run, failed in it (a refusal of the
// file system with the system's own words), left under a temporary name.
std::map<size_t, std::string> reasonsOf(const MovePlan& plan, const RunResult& result,
                                        const std::vector<MoveRequest>& requests,
                                        const PlatformMovePorts& ports) {
    std::map<size_t, std::string> reasons;
    for (const auto& [request, failure] : plan.refused) reasons[request] = failureReasonText(failure);
    for (const auto& [request, failure] : result.failures) {
        reasons[request] = failureReasonText(failure);
        const DWORD error =
            failure == MoveFailure::kRefused ? ports.refusalOf(requests[request].from) : 0;
        if (error != 0) reasons[request] += "：" + systemErrorText(error);
    }
    for (const auto& [request, temp] : result.stuck)
        reasons[request] = "未能改回原名，暂存为 " + fileNameOf(temp, true);
    return reasons;
}

// The folders an undo of the moves looks in: where each file is and where it
// was (a folder that the operation moved can add others, which the plan lists
// when it looks there).
std::vector<std::string> foldersOf(const Journal& journal) {
    FolderList list;
    for (const auto& entry : journal.moves) {
        list.add(entry.second.to);
        list.add(entry.second.from);
    }
    return list.folders();
}

std::vector<std::string> foldersOf(const MovePlan& plan) {
    FolderList list;
    for (const PlannedMove& m : plan.moves) {
        list.add(m.to);
        list.add(m.from);
    }
    return list.folders();
}

std::string operationName(OperationKind kind) {
    switch (kind) {
        case OperationKind::kRename: return "重命名";
        case OperationKind::kLetters: return "字母分配";
        case OperationKind::kNumbers: return "数字分配";
        case OperationKind::kUndo: return "撤销";
        case OperationKind::kMoveAside: return "移动到储存目录";
        case OperationKind::kLinks: return "替换为硬链接";
        case OperationKind::kUnlinks: return "撤销硬链接";
    }
    return "重命名";
}

}  // namespace

void OperationRunner::setStopHookForTests(std::function<bool(int, size_t)> hook) {
    g_stopHook = std::move(hook);
}

// ---- The rename run -----------------------------------------------------

// Every request's file moved to its new name. The moves were planned so that
// their order does not matter (a new name taken only by a file this run
// renames away is no conflict); the plan is written to the journal before
// anything moves. Then each file moves straight to its new name, in an order
// that frees every name before it is taken; only one file of each cycle (a
// swap, a rotation, a change of case) goes through a temporary name, which it
// takes in a first phase. Window events are let through between moves.
// Closing the window in the first phase puts every file back; in the second
// the run goes on to its end. Rows that failed while moving are reported in
// one message box at the end; those the plan refused were shown before the
// run, and are not reported again.
bool OperationRunner::endedEarly(const RunResult& result) {
    switch (result.end) {
        case RunResult::End::kAbandoned:
            return true;
        case RunResult::End::kJournalStopped:
            host_.resumeIdleWork();
            recoverAfterJournalStop();
            return true;
        case RunResult::End::kJournalFailed:
            host_.resumeIdleWork();
            reportJournalFailure();
            return true;
        default:
            return false;
    }
}

void OperationRunner::runRename(const std::vector<MoveRequest>& requests, const MovePlan& plan,
                                const std::string& runId) {
    recoverIfCutOff();
    JournalFile journal;
    PlatformMovePorts ports(
        journal,
        [this](int phase, size_t index) {
            if (g_stopHook && g_stopHook(phase, index)) return RunCheck::kAbandon;
            if (!host_.closed()) host_.pumpIfDue();
            return host_.closed() && phase == 1 ? RunCheck::kRollBack : RunCheck::kGoOn;
        },
        [this] {
            if (!host_.closed()) host_.pumpIfDue();
        });
    RunResult result;
    lastRun_ = {};
    if (!plan.moves.empty()) {
        lastRun_ = {runId, foldersOf(plan)};
        result = runPlan(OperationKind::kRename, runId, plan, {}, ports);
        journal.close();
        if (endedEarly(result)) return;
        refreshUndoAvailable();
    }
    if (result.end == RunResult::End::kRolledBack) return;
    host_.resumeIdleWork();
    const FailureList failures = failureListOf(
        reasonsOf(MovePlan(), result, requests, ports),  // the run's own failures

        [&](size_t i) { return fileNameOf(requests[i].from, true); });
    showFailureReport(failures,
                      "重命名完毕，但有 " + std::to_string(failures.count()) + " 行未能重命名：");
}

// ---- Undo and the journal -------------------------------------------------

namespace {

std::map<OperationKind, RecoveryHandler>& recoveryHandlers() {
    static std::map<OperationKind, RecoveryHandler> handlers;
    return handlers;
}

}  // namespace

void registerRecovery(OperationKind kind, RecoveryHandler handler) {
    recoveryHandlers()[kind] = std::move(handler);
}

void OperationRunner::setUndoAvailable(bool available) {
    undoAvailable_ = available;
    host_.undoAvailabilityChanged(available);
}

void OperationRunner::refreshUndoAvailable() {
    setUndoAvailable(isUndoable(readLastJournal()));
}

void OperationRunner::reportJournalFailure() {
    timedMessageBox("无法写入操作记录，本次没有移动任何文件：\r\n" + journalPathText(), MB_OK,
                    kProgramTitle);
}

void OperationRunner::recoverIfCutOff() {
    if (journalAwaitsRecovery()) recoverLastOperation();
}

void OperationRunner::recoverAfterJournalStop() {
    recoverLastOperation();
    timedMessageBox("写入操作记录失败，操作已在中途停止，已移动的文件已按记录完成或退回：\r\n" +
                        journalPathText(),
                    MB_OK, kProgramTitle);
}

// An operation that the journal shows cut off (the program was closed or
// killed while it ran) is finished or rolled back, and the log says which.
// What the journal cannot be trusted with is left alone and reported there too.
// The operations of other features (the duplicate filter's) are ended by the
// handler their feature registered; the workbench does not undo them.
void OperationRunner::recoverLastOperation() {
    const std::string bytes = readJournalFile();
    Journal journal = readJournal(bytes);
    if (journal.valid && isDuplicateFilterKind(journal.kind)) {
        const auto handler = recoveryHandlers().find(journal.kind);
        const std::vector<std::string> lines =
            handler != recoveryHandlers().end() && handler->second ? handler->second()
                                                                   : std::vector<std::string>{};
        if (!lines.empty()) {
            std::vector<std::string> log{kLogRuleLine};
            log.insert(log.end(), lines.begin(), lines.end());
            log.emplace_back(kLogRuleLine);
            host_.logLines(log);
        }
        setUndoAvailable(false);
        return;
    }
    if (!bytes.empty() && !journal.valid) {
        host_.logLines({kLogRuleLine, "上次操作的记录无法读取，没有据此移动任何文件", kLogRuleLine});
    }
    const bool cutOff = journal.cutOff();
    if (!cutOff && !(journal.started() && journal.damagedLines > 0)) {
        setUndoAvailable(isUndoable(journal));
        return;
    }
    std::vector<std::string> log{kLogRuleLine};
    if (journal.damagedLines > 0) {
        log.push_back("上次操作的记录有 " + std::to_string(journal.damagedLines) +
                      " 行已损坏，其中涉及的文件未作改动");
    }
    if (cutOff) {
        JournalFile file;
        Recovery recovery;
        if (file.reopen()) {
            PlatformMovePorts ports(file, nullptr, nullptr);
            recovery = recoverJournal(journal, ports);
        }
        const std::string moved = std::to_string(recovery.moved);
        switch (recovery.outcome) {
            case Recovery::Outcome::kNothing:
                log.push_back("上次的" + operationName(journal.kind) +
                              "在中途被中断，操作记录无法写入，未作处理");
                break;
            case Recovery::Outcome::kRolledBack:
                log.push_back("上次的重命名在中途被中断，已回滚：" + moved + " 个文件恢复原名");
                break;
            case Recovery::Outcome::kFinished:
                log.push_back(recovery.kind == OperationKind::kUndo
                                  ? "上次的撤销在中途被中断，已完成：" + moved + " 个文件移回原处"
                                  : "上次的重命名在中途被中断，已完成：" + moved +
                                        " 个文件改为新名称");
                break;
            case Recovery::Outcome::kDistributionEnded:
                log.push_back("上次的" + operationName(journal.kind) +
                              "在中途被中断：已移动的文件留在新位置，可以撤销");
                break;
        }
        if (recovery.failed > 0)
            log.push_back("有 " + std::to_string(recovery.failed) + " 个文件未能移动");
        if (!recovery.stuck.empty()) {
            std::string names;
            for (size_t i = 0; i < recovery.stuck.size() && i < FailureList::kShownNames; ++i)
                names += (i ? "、" : "") + fileNameOf(recovery.stuck[i], true);
            log.push_back("有 " + std::to_string(recovery.stuck.size()) +
                          " 个文件仍在临时名称下：" + names);
        }
    }
    log.emplace_back(kLogRuleLine);
    host_.logLines(log);
    setUndoAvailable(isUndoable(journal));
}

// "撤销上次操作": every file that the last operation moved goes back to where
// it was, never replacing anything, and the folders it created are removed
// when they are empty again. The undo is itself journaled, so that it is
// finished even when the program stops in the middle of it. Afterwards there
// is nothing to undo until the next operation; the window is told which files
// moved, and shows them where they are now.
void OperationRunner::undoLast() {
    listingAfterUndo_.reset();
    if (busy_ || !undoAvailable_) return;
    Busy busy(*this);
    // The folders are listed on another thread while the undo is planned from
    // the journal and its moves are planned: a fresh look, as nothing has
    // moved yet. The folders of the run this window made last are listed at
    // once, before the journal says whether that run is the one to undo.
    auto names = std::make_unique<FolderListingProbe>(nullptr);
    names->listAhead(lastRun_.folders);
    // The journal is read once for both questions: whether the last operation
    // was cut off, and what it moved.
    Journal last = readLastJournal();
    if (last.cutOff()) {
        names->endAhead();  // the recovery moves files: listed anew after it
        lastRun_ = {};
        recoverLastOperation();
        last = readLastJournal();
    }
    if (!isUndoable(last)) {
        setUndoAvailable(false);
        return;
    }
    if (last.runId != lastRun_.runId) {  // not the run listed ahead (or none was)
        names->endAhead();
        names->listAhead(foldersOf(last));
    }
    lastRun_ = {};  // after the undo there is nothing to undo
    const std::optional<UndoPlan> undo = undoPlanOf(last);
    if (!undo) {
        setUndoAvailable(false);
        return;
    }
    host_.pauseIdleWork();
    JournalFile journal;
    PlatformMovePorts ports(
        journal,
        [this](int phase, size_t index) {
            if (g_stopHook && g_stopHook(phase, index)) return RunCheck::kAbandon;
            if (!host_.closed()) host_.pumpIfDue();
            return RunCheck::kGoOn;
        },
        [this] {
            if (!host_.closed()) host_.pumpIfDue();
        });
    const std::string runId = newRunId();
    names->setIdle([this] {
        if (!host_.closed()) host_.pumpIfDue();
    });
    const MovePlan plan = planMoves(undo->requests, *names, TemporaryNames::kCyclesOnly, runId);
    const RunResult result = runPlan(OperationKind::kUndo, runId, plan, undo->folders, ports);
    journal.close();
    if (endedEarly(result)) return;
    setUndoAvailable(false);
    if (host_.closed()) return;

    std::vector<bool> failed(undo->requests.size(), false);
    for (const auto& entry : result.failures) failed[entry.first] = true;
    for (const auto& entry : result.stuck) failed[entry.first] = true;
    std::vector<std::pair<std::string, std::string>> moved;
    for (const PlannedMove& m : plan.moves)
        if (!failed[m.request]) moved.emplace_back(m.from, m.to);
    host_.filesMoved(moved);
    host_.resumeIdleWork();
    // The listing made for the plan serves the marking that follows, once it
    // follows the moves: the folders are not listed a second time.
    if (result.failures.empty() && result.stuck.empty() && plan.refused.empty() &&
        undo->folders.empty()) {
        names->setIdle(nullptr);
        if (names->followMoves(moved)) listingAfterUndo_ = std::move(names);
    }

    const std::map<size_t, std::string> reasons = reasonsOf(plan, result, undo->requests, ports);
    std::vector<std::string> log{kLogRuleLine, "撤销上次操作：" + operationName(last.kind),
                                 "已移回 " + std::to_string(result.moved) + " 个文件"};
    if (result.foldersRemoved > 0)
        log.push_back("已删除 " + std::to_string(result.foldersRemoved) + " 个空子目录");
    if (!reasons.empty())
        log.push_back("有 " + std::to_string(reasons.size()) + " 个文件未能移回，留在原处");
    log.emplace_back(kLogRuleLine);
    host_.logLines(log);
    const FailureList failures =
        failureListOf(reasons, [&](size_t i) { return undo->names[i]; });
    showFailureReport(failures, "撤销完毕，但有 " + std::to_string(failures.count()) +
                                    " 个文件未能移回原处：");
}

// ---- The journal of a distribution ----------------------------------------

bool DistributionJournal::start(OperationKind kind, const std::vector<Move>& moves) {
    moves_ = moves;
    std::string head = journalHeader(kind, newRunId());
    for (size_t k = 0; k < moves_.size(); ++k)
        appendJournalMove(head, k, moves_[k].from, std::string_view(), moves_[k].to);
    head += journalPlanEnd(moves_.size());
    return journal_.start() && journal_.write(head, true);
}

bool DistributionJournal::createFolder(const std::string& path) {
    if (!tryCreateDirectory(path)) return true;
    return journal_.write(journalFolder(path), false);
}

bool DistributionJournal::move(size_t k, const std::string& from, const std::string& to) {
    if (k >= moves_.size() || moves_[k].from != from || moves_[k].to != to) {
        if (!skip(k)) return false;
        k = moves_.size();
        moves_.push_back({from, to});
        if (!journal_.write(journalMove(k, from, std::string(), to), true)) return false;
    }
    if (tryMoveFile(from, to)) return journal_.write(journalItemMark('K', k), false);
    const DWORD error = GetLastError();
    const MoveFailure failure = moveFailureOf(error, pathExists(from));
    std::string reason = failureReasonText(failure);
    if (failure == MoveFailure::kRefused) reason += "：" + systemErrorText(error);
    failures_.add(fileNameOf(from, true), reason);
    return journal_.write(journalItemMark('X', k), false);
}

bool DistributionJournal::skip(size_t k) {
    return k >= moves_.size() || journal_.write(journalItemMark('X', k), false);
}

bool DistributionJournal::finish() {
    const bool written = journal_.write(journalMark('D'), true);
    journal_.close();
    return written;
}

}  // namespace qv
