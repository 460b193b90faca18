/*
 * Carries out the filter's move-aside and hard-link runs over a deletion plan, their undo, and the
 * ending of a run that the journal shows was cut off. Each run checks every item first. It then
 * writes its whole plan to the journal before touching the disk, performs the steps one by one
 * with a K or X mark for each, and closes with a D mark. runLinkRecords serves both the link run
 * and the unlink undo: only the check and the way the temporary file is produced differ, and the
 * final one-step rename is shared. Runs note each file's fate in the duplicateFileFates registry,
 * and the undo forgets the entries it takes back.
 */
#include "features/dupes/duplicate_actions_win.h"

#include <windows.h>

#include <map>
#include <optional>
#include <utility>

#include "features/dupes/duplicate_journal.h"
#include "features/dupes/file_digest_win.h"
#include "features/dupes/move_aside.h"
#include "winui/failure_report_win.h"
#include "winfile/paths_win.h"
#include "fileops/move_engine.h"
#include "fileops/operation_journal_win.h"
#include "fileops/operation_runner_win.h"

namespace qv {

// Reasons shown after a path in the failure report; checkForLink, linkErrorReason and the unlink
// check pick among them.
const char kLinkNoKeptFile[] = "本组没有保留的文件";
const char kLinkOtherVolume[] = "与保留的文件不在同一个卷上";
const char kLinkNotSupported[] = "文件系统不支持硬链接";
const char kLinkAlreadyOneFile[] = "已是保留文件的硬链接";
const char kUnlinkNoLongerLink[] = "已不是当初的硬链接，未作改动";

namespace {

// Empty unless a test sets them, so every use checks them first. A true return abandons the run
// without writing the D mark, leaving the journal as a killed program would.
std::function<bool(std::size_t)> g_linkStopHook;
std::function<bool(std::size_t)> g_asideStopHook;

// An unknown file index is stored as 0; the unlink check treats index 0 as never matching, so such
// a file is never taken for the link.
MovedFileId movedIdOf(const FileStamp& stamp) {
    MovedFileId id;
    id.index = stamp.id.known ? stamp.id.index : 0;
    id.size = stamp.size;
    id.writeTime = stamp.lastWrite;
    return id;
}

// The disk as the recovery and the undo see it: names and identities asked
// of the system one by one.
class DiskProbe : public NameProbe {
  public:
    // Each query goes straight to the disk with nothing cached, so the recovery planners see the
    // state at the moment they ask.
    bool exists(const std::string& path) const override { return pathExists(path); }
    std::optional<MovedFileId> identity(const std::string& path) const override {
        return identityOfPath(path);
    }
};

// The one step of the replacement: `temp` takes the place of `path` in one
// rename (MoveFileExW with MOVEFILE_REPLACE_EXISTING is one rename of the file
// system, under Wine too), never a copy across volumes.
bool replaceInOneStep(const std::string& temp, const std::string& path, DWORD& error) {
    // An empty long path means the conversion failed; it is reported as ERROR_INVALID_NAME, so
    // callers build their message as for any system error.
    const std::wstring from = longPathOf(temp), to = longPathOf(path);
    if (from.empty() || to.empty()) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    // With MOVEFILE_WRITE_THROUGH the call returns only once the move is flushed to disk, so the
    // mark written after it never runs ahead of the rename.
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // Read at once, before any other call can overwrite the thread's last error.
    error = GetLastError();
    return false;
}

// CreateHardLinkW fails when `link` already exists. runLinkRecords relies on that error code to
// avoid deleting a file it did not make.
bool makeHardLink(const std::string& link, const std::string& existing, DWORD& error) {
    const std::wstring at = longPathOf(link), to = longPathOf(existing);
    if (at.empty() || to.empty()) {
        error = ERROR_INVALID_NAME;
        return false;
    }
    if (CreateHardLinkW(at.c_str(), to.c_str(), nullptr)) return true;
    error = GetLastError();
    return false;
}

// FILE_WRITE_ATTRIBUTES is enough for SetFileTime, and full sharing keeps other open handles from
// blocking the call.
bool setLastWriteTime(const std::string& path, std::uint64_t ticks) {
    HANDLE file = CreateFileW(longPathOf(path).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The 64-bit tick count is split into FILETIME's low and high halves: for example
    // 0x0000000100000002 gives low 2 and high 1.
    FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // Only the last-write time is passed; the creation and access times stay as they are.
    const bool set = SetFileTime(file, nullptr, nullptr, &time) != FALSE;
    CloseHandle(file);
    return set;
}

// Three error codes all mean the file system cannot link. Any other code gets the system's own
// text after a fixed prefix.
std::string linkErrorReason(DWORD error) {
    switch (error) {
        case ERROR_NOT_SAME_DEVICE:
            return kLinkOtherVolume;
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
        case ERROR_CALL_NOT_IMPLEMENTED:
            return kLinkNotSupported;
        default:
            return "无法创建硬链接：" + systemErrorText(error);
    }
}

// The checks of a copy up for linking: the kept file it becomes a link to,
// or the reason why none.
struct LinkCheck {
    // An empty reason means the check passed and `kept` and `keptNow` are filled; otherwise only
    // `reason` and possibly `copyNow` are meaningful.
    std::string reason;
    KeptCopy kept;
    FileStamp copyNow, keptNow;
};

// Checks run in a fixed order: the copy must still be readable, it must still carry the stamp it
// was hashed with, its group must have a kept file, and then the kept files are tried in turn.
LinkCheck checkForLink(const DeletionItem& item, const std::vector<FileIdentity>& doomedFiles,
                       const Between& between) {
    LinkCheck check;
    if (!readStamp(item.path, check.copyNow)) {
        check.reason = pathExists(item.path) ? kSpareUnreadable : kReasonSourceGone;
        return check;
    }
    if (!sameStamp(check.copyNow, item.stamp)) {
        check.reason = kSpareChanged;
        return check;
    }
    if (item.wholeGroup || item.kept.empty()) {
        check.reason = kLinkNoKeptFile;
        return check;
    }
    // The most telling reason among the kept files that could not be used.
    std::string reason = kSpareNoKeptCopy;
    for (const KeptCopy& kept : item.kept) {
        FileStamp keptNow;
        // A kept file that cannot be read, or that differs in size, cannot hold the same bytes, so
        // it is skipped without comparing contents.
        if (!readStamp(kept.path, keptNow) || keptNow.size != check.copyNow.size) continue;
        // differentFiles false means the two are not proven different. Only equal and known
        // identities are reported as already linked; an unknown identity is skipped silently.
        if (!differentFiles(keptNow.id, check.copyNow.id)) {
            if (keptNow.id == check.copyNow.id && keptNow.id.known) reason = kLinkAlreadyOneFile;
            continue;
        }
        bool doomed = false;
        // A kept file that the plan itself lists among the files to go cannot serve as the link's
        // target.
        for (const FileIdentity& id : doomedFiles) doomed = doomed || id == keptNow.id;
        if (doomed) continue;
        const Comparison c = compareFiles(item.path, kept.path, between);
        // A stopped comparison ends the search with the reason found so far.
        if (c == Comparison::kStopped) break;
        if (c != Comparison::kEqual) continue;
        // Hard links cannot cross volumes, so the volume serials are compared after the bytes and
        // before any attempt.
        if (keptNow.id.volume != check.copyNow.id.volume) {
            reason = kLinkOtherVolume;
            continue;
        }
        FileStamp after;
        // The copy is read again because it could have been written during the byte comparison,
        // which would make the equal result stale.
        if (!readStamp(item.path, after) || !sameStamp(after, item.stamp)) {
            check.reason = kSpareChanged;
            return check;
        }
        check.kept = kept;
        check.keptNow = keptNow;
        return check;
    }
    check.reason = reason;
    return check;
}

// Each link of a links or unlinks run in turn; `makeTemp` puts the file that
// is to take the path's place under the temporary name.
// What was done and what failed is added to `outcome`; `doneLinks` gets the
// numbers of the links made.
void runLinkRecords(DuplicateOperation kind, const std::string& runId,
                    const std::vector<LinkRecord>& links,
                    const std::function<bool(const LinkRecord&, std::string&)>& isStillAsPlanned,
                    const std::function<bool(const LinkRecord&, DWORD&)>& makeTemp,
                    DuplicateRunOutcome& outcome, std::vector<std::size_t>* doneLinks) {
    // The head holds the header, every numbered link record and the plan end. It goes out in one
    // write before anything changes, so recovery always finds the whole plan.
    JournalFile journal;
    std::string head = duplicateJournalHeader(kind, runId);
    for (std::size_t n = 0; n < links.size(); ++n) head += journalLink(n, links[n]);
    head += journalPlanEnd(links.size());
    // Nothing on disk has changed at this point, so the outcome reports only the journal failure.
    if (!journal.start() || !journal.write(head, true)) {
        outcome.journalFailed = true;
        return;
    }
    for (std::size_t n = 0; n < links.size(); ++n) {
        const LinkRecord& link = links[n];
        std::string reason;
        DWORD error = 0;
        bool made = false;
        // On a failed check the reason comes from the check itself and no temporary file exists.
        if (!isStillAsPlanned(link, reason)) {
            // left as it is
        } else if (!makeTemp(link, error)) {
            // What the step left under the temporary name goes; a file that
            // held the name before is none of the run's.
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
                tryDeleteFile(link.temp);
            // A link run maps the error to a link reason; an unlink run reports a copy failure.
            reason = kind == DuplicateOperation::kLinks ? linkErrorReason(error)
                                                        : "无法复制：" + systemErrorText(error);
        } else {
            // The hook fires after the temporary file exists and before the rename. Returning
            // leaves that file on disk and no mark for step n.
            if (g_linkStopHook && g_linkStopHook(n)) {
                outcome.abandoned = true;
                return;
            }
            // The check is repeated just before the rename because time has passed since the first
            // one. If the check failed, its reason is kept; the rename's error text is used only
            // when no reason was set.
            if (isStillAsPlanned(link, reason) && replaceInOneStep(link.temp, link.path, error)) {
                made = true;
            } else {
                tryDeleteFile(link.temp);
                if (reason.empty()) reason = "无法替换：" + systemErrorText(error);
            }
        }
        if (made) {
            ++outcome.count;
            if (doneLinks) doneLinks->push_back(n);
        } else {
            outcome.failures.add(link.path, reason);
        }
        // Each step gets its own mark. If a mark cannot be written, the run stops with
        // journalFailed, no later step is tried, and no D mark is written.
        if (!journal.write(journalItemMark(made ? 'K' : 'X', n), false)) {
            outcome.journalFailed = true;
            return;
        }
    }
    // The D mark closes the run; its write result is not checked.
    journal.write(journalMark('D'), true);
}

}  // namespace

void setLinkStopHookForTests(std::function<bool(std::size_t)> hook) {
    g_linkStopHook = std::move(hook);
}

void setAsideStopHookForTests(std::function<bool(std::size_t)> hook) {
    g_asideStopHook = std::move(hook);
}

// A function-local static gives the program one registry, created on first use.
FileFates& duplicateFileFates() {
    static FileFates fates;
    return fates;
}

// ---- Move aside -------------------------------------------------------------

DuplicateRunOutcome moveAsideRun(const DeletionPlan& plan, const std::string& saveDirectory,
                                 const Between& between) {
    DuplicateRunOutcome outcome;
    // `done` is sized to the plan's items; move and link numbers are mapped back through `checked`
    // and `itemOf`.
    outcome.done.assign(plan.items.size(), false);
    // The checks first, as the deletion's: only a file whose bytes a kept file
    // holds leaves its place.
    std::vector<std::size_t> checked;  // plan items
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const DeletionItem& item = plan.items[i];
        // spareReason applies the deletion's checks. A false from `between` after any item returns
        // before anything is journaled or moved.
        const std::string reason = spareReason(item, plan.doomedFiles, between);
        if (between && !between()) return outcome;
        if (!reason.empty()) {
            outcome.failures.add(item.path, reason);
            continue;
        }
        checked.push_back(i);
        paths.push_back(item.path);
    }
    // Rows of the aside plan index `paths`, so `checked[row]` gives the plan item. Refused rows
    // are reported and never moved.
    const MoveAsidePlan aside = planMoveAside(saveDirectory, paths);
    for (const auto& [row, refusal] : aside.refused)
        outcome.failures.add(paths[row], moveAsideRefusalText(refusal));
    if (aside.moves.empty()) return outcome;

    const std::string runId = newRunId();
    JournalFile journal;
    std::string head = duplicateJournalHeader(DuplicateOperation::kMoveAside, runId);
    for (std::size_t n = 0; n < aside.moves.size(); ++n) {
        const MoveAsideMove& m = aside.moves[n];
        // Each move is journaled with the identity of the file as it was hashed, taken from the
        // plan's stamp.
        appendJournalMove(head, n, m.from, std::string_view(), m.to,
                          movedIdOf(plan.items[checked[m.row]].stamp));
    }
    head += journalPlanEnd(aside.moves.size());
    if (!journal.start() || !journal.write(head, true)) {
        outcome.journalFailed = true;
        return outcome;
    }
    for (const std::string& folder : aside.folders) {
        // Existing folders are skipped, so the journal names only folders this run creates.
        if (isDirectory(folder)) continue;
        // Noted before it is made: a folder the journal does not name is
        // never removed by the undo.
        if (!journal.write(journalFolder(folder), true)) {
            outcome.journalFailed = true;
            return outcome;
        }
        tryCreateDirectory(folder);
    }
    for (std::size_t n = 0; n < aside.moves.size(); ++n) {
        const MoveAsideMove& m = aside.moves[n];
        const std::size_t item = checked[m.row];
        FileStamp now;
        std::string reason;
        bool moved = false;
        // The stamp is read again right before each move, since the file may have changed after
        // the checks.
        if (!readStamp(m.from, now)) {
            reason = pathExists(m.from) ? kSpareUnreadable : kReasonSourceGone;
        } else if (!sameStamp(now, plan.items[item].stamp)) {
            reason = kSpareChanged;
        } else if (tryMoveFile(m.from, m.to)) {
            moved = true;
        } else {
            reason = failureReasonOf(GetLastError(), pathExists(m.from));
        }
        // The hook fires after the move and before its mark, so the file is moved with nothing
        // noted, as in a killed run.
        if (moved && g_asideStopHook && g_asideStopHook(n)) {
            outcome.abandoned = true;
            return outcome;
        }
        if (moved) {
            outcome.done[item] = true;
            ++outcome.count;
            // The fate is keyed by the old path and the hashed stamp, with the new path as its
            // destination.
            duplicateFileFates().note(m.from, plan.items[item].stamp, FileFate::kMovedAside, m.to);
        } else {
            outcome.failures.add(m.from, reason);
        }
        // The file as it is at its new place: on another volume the move
        // was a copy, and the undo takes back this file, not the one hashed.
        const std::optional<MovedFileId> landed = moved ? identityOfPath(m.to) : std::nullopt;
        // When the new place's identity can be read, the mark carries it. Otherwise the mark is a
        // plain K, or X for a failure.
        const std::string mark =
            landed ? journalAsideMade(n, *landed) : journalItemMark(moved ? 'K' : 'X', n);
        if (!journal.write(mark, false)) {
            outcome.journalFailed = true;
            return outcome;
        }
        // The return value of `between` is ignored here: once the plan is journaled, the moves run
        // to the end.
        if (between) between();
    }
    journal.write(journalMark('D'), true);
    return outcome;
}

// ---- Hard links ---------------------------------------------------------------

DuplicateRunOutcome linksRun(const DeletionPlan& plan, const Between& between) {
    DuplicateRunOutcome outcome;
    outcome.done.assign(plan.items.size(), false);
    // `itemOf` maps a request number to its plan item. `copyStamps` keeps the stamp read at check
    // time, aligned with `requests`. stillAsPlanned indexes it by a link's position in `links`, so
    // the two must be in the same order.
    std::vector<std::size_t> itemOf;
    std::vector<LinkRequest> requests;
    std::vector<FileStamp> copyStamps;
    for (std::size_t i = 0; i < plan.items.size(); ++i) {
        const DeletionItem& item = plan.items[i];
        const LinkCheck check = checkForLink(item, plan.doomedFiles, between);
        if (between && !between()) return outcome;
        if (!check.reason.empty()) {
            outcome.failures.add(item.path, check.reason);
            continue;
        }
        itemOf.push_back(i);
        copyStamps.push_back(check.copyNow);
        requests.push_back(
            {item.path, movedIdOf(check.copyNow), check.kept.path, movedIdOf(check.keptNow)});
    }
    if (requests.empty()) return outcome;
    const std::string runId = newRunId();
    const std::vector<LinkRecord> links = planLinks(requests, runId);
    std::vector<std::size_t> done;
    // The copy is still the file that was checked, and the kept file too.
    const auto stillAsPlanned = [&](const LinkRecord& link, std::string& reason) {
        // The pointer offset is a valid index only because runLinkRecords passes references to
        // elements of `links` itself.
        const std::size_t n = static_cast<std::size_t>(&link - links.data());
        FileStamp now;
        if (!readStamp(link.path, now)) {
            reason = pathExists(link.path) ? kSpareUnreadable : kReasonSourceGone;
            return false;
        }
        if (!sameStamp(now, copyStamps[n])) {
            reason = kSpareChanged;
            return false;
        }
        // The kept file must still be the one checked; otherwise the copy has no kept copy to link
        // to.
        const std::optional<MovedFileId> kept = identityOfPath(link.kept);
        if (!kept || !sameFile(*kept, link.keptFile)) {
            reason = kSpareNoKeptCopy;
            return false;
        }
        return true;
    };
    const auto linkUnderTemp = [](const LinkRecord& link, DWORD& error) {
        // The link to the kept file is made under the temporary name; runLinkRecords then renames
        // it over the copy.
        return makeHardLink(link.temp, link.kept, error);
    };
    runLinkRecords(DuplicateOperation::kLinks, runId, links, stillAsPlanned, linkUnderTemp, outcome,
                   &done);
    // `done` holds link numbers, which `itemOf` turns into plan rows.
    for (std::size_t n : done) {
        outcome.done[itemOf[n]] = true;
        const DeletionItem& item = plan.items[itemOf[n]];
        duplicateFileFates().note(item.path, item.stamp, FileFate::kLinked, links[n].kept);
    }
    return outcome;
}

// ---- Undo -------------------------------------------------------------------

bool duplicateUndoAvailable() { return isUndoable(readDuplicateJournal(readJournalFile())); }

DuplicateUndoOutcome undoLastDuplicateOperation(const Between& between) {
    DuplicateUndoOutcome outcome;
    const DuplicateJournal last = readDuplicateJournal(readJournalFile());
    // If the last operation cannot be undone, an empty outcome is returned with `undone` false.
    if (!isUndoable(last)) return outcome;
    // The undo is a run of its own with a fresh id.
    const std::string runId = newRunId();

    if (const std::optional<UndoPlan> undo = undoPlanOf(last)) {
        // The moves back are an ordinary undo of moves, journaled as one.
        JournalFile journal;
        // `idle` ignores the result of `between`, so the undo cannot be stopped by it.
        const auto idle = [&] {
            if (between) between();
        };
        PlatformMovePorts ports(journal, nullptr, idle);
        const FolderListingProbe names(idle);
        const MovePlan plan = planMoves(undo->requests, names, TemporaryNames::kCyclesOnly, runId);
        const RunResult result = runPlan(OperationKind::kUndo, runId, plan, undo->folders, ports);
        journal.close();
        // Only a journal failure or stop counts as not undone; any other end reports the files
        // moved and lists the rest as failures.
        if (result.end == RunResult::End::kJournalFailed ||
            result.end == RunResult::End::kJournalStopped) {
            outcome.journalFailed = true;
            return outcome;
        }
        outcome.undone = true;
        // The files back at their places are no longer moved aside.
        std::vector<bool> notBack(undo->requests.size(), false);
        for (const auto& entry : plan.refused) notBack[entry.first] = true;
        for (const auto& entry : result.failures) notBack[entry.first] = true;
        for (const auto& entry : result.stuck) notBack[entry.first] = true;
        for (std::size_t r = 0; r < undo->requests.size(); ++r)
            if (!notBack[r]) duplicateFileFates().forget(undo->requests[r].to);
        outcome.summary =
            "已撤销移动到储存目录：" + std::to_string(result.moved) + " 个文件移回原处";
        // The folder count is appended only when folders were removed.
        if (result.foldersRemoved > 0)
            outcome.summary += "，删除 " + std::to_string(result.foldersRemoved) + " 个空子目录";
        for (const auto& [request, failure] : plan.refused)
            outcome.failures.add(undo->requests[request].to, failureReasonText(failure));
        for (const auto& [request, failure] : result.failures)
            outcome.failures.add(undo->requests[request].to, failureReasonText(failure));
        for (const auto& [request, temp] : result.stuck)
            outcome.failures.add(undo->requests[request].to,
                                 "未能改回原名，暂存为 " + fileNameOf(temp, true));
        return outcome;
    }

    const std::optional<std::vector<LinkRecord>> unlinks = unlinkPlanOf(last, runId);
    // With no unlink plan either, there is nothing to undo.
    if (!unlinks) return outcome;
    // The path is still one file with the kept file: its file index alone
    // says so (the kept file may have been written since, in place, through
    // either name: its size and time then changed, but not its index).
    const auto stillLink = [](const LinkRecord& link, std::string& reason) {
        const std::optional<MovedFileId> now = identityOfPath(link.path);
        // Index 0 stands for an unknown index, and a folder never qualifies. Only a matching known
        // index keeps the link eligible.
        if (now && !now->folder && now->index != 0 && now->index == link.keptFile.index)
            return true;
        reason = pathExists(link.path) ? kUnlinkNoLongerLink : kReasonSourceGone;
        return false;
    };
    // A copy of its own: the file's bytes as they are now under the temporary
    // name; with the copy's last-write time back while they are still the
    // bytes that were linked, else as written since (and reported).
    std::vector<bool> changedSince(unlinks->size(), false);
    // `unchanged` compares the current size and write time with the kept file's values recorded
    // when the link was made.
    const auto copyUnderTemp = [&](const LinkRecord& link, DWORD& error) {
        const std::optional<MovedFileId> now = identityOfPath(link.path);
        const bool unchanged = now && now->size == link.keptFile.size &&
                               now->writeTime == link.keptFile.writeTime;
        // The copy is read through the linked path, so it holds the bytes as they are now.
        if (!tryCopyFile(link.path, link.temp, true)) {
            error = GetLastError();
            return false;
        }
        // The copy's own write time is restored only for unchanged bytes. If that fails, the step
        // fails and runLinkRecords deletes the temporary file.
        if (unchanged && !setLastWriteTime(link.temp, link.copy.writeTime)) {
            error = GetLastError();
            return false;
        }
        // The same pointer-offset indexing as in linksRun, here into `*unlinks`.
        if (!unchanged) changedSince[static_cast<std::size_t>(&link - unlinks->data())] = true;
        return true;
    };
    DuplicateRunOutcome run;
    std::vector<std::size_t> done;
    runLinkRecords(DuplicateOperation::kUnlinks, runId, *unlinks, stillLink, copyUnderTemp, run,
                   &done);
    if (run.journalFailed) {
        outcome.journalFailed = true;
        return outcome;
    }
    // An abandoned unlink returns with `undone` false and no D mark, which is left for recovery.
    if (run.abandoned) return outcome;
    outcome.undone = true;
    outcome.summary =
        "已撤销替换为硬链接：" + std::to_string(run.count) + " 个文件恢复为独立的副本";
    // Those whose kept file was written since hold its bytes as they are now.
    std::size_t changed = 0;
    // Counts the restored copies whose bytes were written after linking, and forgets each restored
    // path.
    for (std::size_t n : done) {
        changed += changedSince[n] ? 1 : 0;
        duplicateFileFates().forget((*unlinks)[n].path);
    }
    if (changed > 0)
        outcome.summary += "（其中 " + std::to_string(changed) +
                           " 个文件在替换后被改动过，恢复的副本是改动后的内容）";
    outcome.failures = run.failures;
    return outcome;
}

// ---- Recovery -----------------------------------------------------------------

std::vector<std::string> recoverDuplicateOperation() {
    std::vector<std::string> lines;
    const DuplicateJournal journal = readDuplicateJournal(readJournalFile());
    // There is nothing to recover when no run started or the last one already ends with D.
    if (!journal.started() || journal.done) return lines;
    JournalFile file;
    // If the journal cannot be reopened, nothing is touched and the user is told.
    if (!file.reopen()) {
        lines.push_back("上次的重复文件操作在中途被中断，操作记录无法写入，未作处理");
        return lines;
    }
    // A torn tail is a partly written last line; the newline makes the next mark start on a line
    // of its own.
    if (journal.tornTail) file.write("\n", false);
    const DiskProbe disk;
    std::size_t made = 0, notMade = 0;
    std::vector<std::pair<std::uint64_t, char>> marks;
    if (journal.kind == DuplicateOperation::kMoveAside) {
        marks = planAsideRecovery(journal, disk);
    } else {
        const LinkRecovery recovery = planLinkRecovery(journal, disk);
        // Leftover temporary names of a link run are removed before the marks are written.
        for (const std::string& temp : recovery.removeTemps) tryDeleteFile(temp);
        marks = recovery.marks;
    }
    std::string bytes;
    for (const auto& [n, mark] : marks) {
        // A move aside found made notes the file at its new place, which the
        // undo takes back (across volumes not the file that was hashed).
        std::optional<MovedFileId> landed;
        if (mark == 'K' && journal.kind == DuplicateOperation::kMoveAside) {
            const auto move = journal.moves.find(n);
            if (move != journal.moves.end()) landed = identityOfPath(move->second.to);
        }
        bytes += landed ? journalAsideMade(n, *landed) : journalItemMark(mark, n);
        if (mark == 'K') ++made;
    }
    // What the whole run did, the steps noted before it stopped included.
    const std::size_t total = journal.kind == DuplicateOperation::kMoveAside ? journal.moves.size()
                                                                             : journal.links.size();
    for (const auto& entry : journal.links) made += entry.second.done ? 1 : 0;
    for (const auto& entry : journal.moves) made += entry.second.done ? 1 : 0;
    notMade = total - made;
    // All recovery marks and the D mark go out in one write.
    bytes += journalMark('D');
    file.write(bytes, true);
    file.close();
    // "可以撤销" only where the undo has something to take back.
    const bool undoable = isUndoable(readDuplicateJournal(readJournalFile()));
    switch (journal.kind) {
        case DuplicateOperation::kMoveAside:
            // When files were moved, the message offers the undo without consulting `undoable`.
            if (made > 0) {
                lines.push_back(
                    "上次的移动到储存目录在中途被中断：已移动的文件留在储存目录中，可以撤销");
            } else {
                lines.push_back("上次的移动到储存目录在中途被中断，已结束：没有文件被移动" +
                                std::string(undoable ? "，可以撤销" : ""));
            }
            break;
        case DuplicateOperation::kLinks:
            lines.push_back("上次的替换为硬链接在中途被中断，已结束：" + std::to_string(made) +
                            " 个文件已是硬链接，" + std::to_string(notMade) + " 个文件保持原样" +
                            (undoable ? "，可以撤销" : ""));
            break;
        case DuplicateOperation::kUnlinks:
            lines.push_back("上次的撤销硬链接在中途被中断，已结束：" + std::to_string(made) +
                            " 个文件已恢复为独立的副本，" + std::to_string(notMade) +
                            " 个文件仍是硬链接");
            break;
    }
    // Damaged journal lines are reported on a line of their own.
    if (journal.damagedLines > 0)
        lines.push_back("上次操作的记录有 " + std::to_string(journal.damagedLines) +
                        " 行已损坏，其中涉及的文件未作改动");
    return lines;
}

void registerDuplicateRecovery() {
    // The same recovery function is registered for all three operation kinds.
    for (const OperationKind kind :
         {OperationKind::kMoveAside, OperationKind::kLinks, OperationKind::kUnlinks})
        registerRecovery(kind, recoverDuplicateOperation);
}

}  // namespace qv
