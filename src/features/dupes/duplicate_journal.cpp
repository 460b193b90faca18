/*
 * Reads and writes the duplicate filter's journal records, and turns a journal that has been read
 * into recovery and undo plans. readDuplicateJournal passes each checksummed line from
 * walkJournalLines to applyRecord. applyRecord accepts a record only when its letter suits the
 * kind set by the header line and its fields parse, and it fills the moves or links maps keyed by
 * record number. A cut-off run is closed by planLinkRecovery or planAsideRecovery, which compare
 * what a NameProbe sees on disk with the recorded identities. A run that ended is turned back by
 * undoPlanOf or unlinkPlanOf, and only once isUndoable allows it.
 */
#include "features/dupes/duplicate_journal.h"

#include <algorithm>

namespace qv {

namespace {

constexpr std::string_view kMagic = "QVJ1";

// Splits at each single blank, so two blanks in a row give an empty field and an empty record
// gives one empty field. The result is never empty, which is why applyRecord can read f[0] without
// a check. Example: "K 3" gives {"K", "3"}.
std::vector<std::string_view> splitFields(std::string_view record) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (true) {
        const std::size_t blank = record.find(' ', at);
        fields.push_back(
            record.substr(at, blank == std::string_view::npos ? record.npos : blank - at));
        if (blank == std::string_view::npos) break;
        at = blank + 1;
    }
    return fields;
}

// Finds the kind whose duplicateOperationName equals the text, trying each of the three kinds. Any
// other text, including an empty one, gives nullopt.
std::optional<DuplicateOperation> kindOfName(std::string_view name) {
    for (DuplicateOperation kind : {DuplicateOperation::kMoveAside, DuplicateOperation::kLinks,
                                    DuplicateOperation::kUnlinks}) {
        if (duplicateOperationName(kind) == name) return kind;
    }
    return std::nullopt;
}

// Applies one record whose checksum was right; false when it cannot be trusted.
bool applyRecord(DuplicateJournal& journal, std::string_view record, bool firstLine) {
    const std::vector<std::string_view> f = splitFields(record);
    // A record letter is exactly one character: an empty first field or a longer one is refused.
    if (f[0].size() != 1) return false;
    const char letter = f[0][0];
    // The header must be the first line and only the first: an H anywhere later, or any other
    // letter on the first line, fails.
    if (firstLine != (letter == 'H')) return false;
    // On every line after the header this is the kind the header set. On the header line itself it
    // is still the default and is not used.
    const bool aside = journal.kind == DuplicateOperation::kMoveAside;
    switch (letter) {
        case 'H': {
            // Exactly four fields: the letter, the magic text, the kind name and the run id.
            if (f.size() != 4 || f[1] != kMagic || !isRunId(f[3])) return false;
            const std::optional<DuplicateOperation> kind = kindOfName(f[2]);
            if (!kind) return false;
            journal.valid = true;
            journal.kind = *kind;
            journal.runId = std::string(f[3]);
            return true;
        }
        case 'M': {
            // Move records belong only to aside runs, with a literal "-" between the two paths. A
            // number already seen is refused, so a repeated M cannot overwrite the first one.
            if (!aside || f.size() != 6 || f[3] != "-") return false;
            const std::optional<std::uint64_t> n = journalNumberOf(f[1]);
            std::optional<std::string> from = journalPathOf(f[2], false);
            std::optional<std::string> to = journalPathOf(f[4], false);
            const std::optional<MovedFileId> file = journalFileOf(f[5]);
            if (!n || !from || !to || !file || journal.moves.count(*n)) return false;
            JournalMove& move = journal.moves[*n];
            move.from = std::move(*from);
            move.to = std::move(*to);
            move.file = file;
            return true;
        }
        case 'L': {
            // Link records belong only to links and unlinks runs: seven fields, and a repeated
            // number is refused.
            if (aside || f.size() != 7) return false;
            const std::optional<std::uint64_t> n = journalNumberOf(f[1]);
            std::optional<std::string> path = journalPathOf(f[2], false);
            std::optional<std::string> temp = journalPathOf(f[3], false);
            std::optional<std::string> kept = journalPathOf(f[4], false);
            const std::optional<MovedFileId> copy = journalFileOf(f[5]);
            const std::optional<MovedFileId> keptFile = journalFileOf(f[6]);
            if (!n || !path || !temp || !kept || !copy || !keptFile || journal.links.count(*n))
                return false;
            LinkRecord& link = journal.links[*n];
            link.path = std::move(*path);
            link.temp = std::move(*temp);
            link.kept = std::move(*kept);
            link.copy = *copy;
            link.keptFile = *keptFile;
            return true;
        }
        case 'E': {
            // Only one E is accepted. A second one fails even when the first count was zero,
            // because the test is whether planCount has a value.
            if (f.size() != 2 || journal.planCount) return false;
            const std::optional<std::uint64_t> n = journalNumberOf(f[1]);
            if (!n) return false;
            journal.planCount = *n;
            return true;
        }
        case 'F': {
            if (!aside || f.size() != 2) return false;
            std::optional<std::string> folder = journalPathOf(f[1], false);
            if (!folder) return false;
            // A created folder is only written after E, so it counts as progress and makes
            // started() true.
            journal.progress = true;
            journal.folders.push_back(std::move(*folder));
            return true;
        }
        case 'K':
        case 'X': {
            // A move aside made gives the file at its new place.
            const bool landed = aside && letter == 'K' && f.size() == 3;
            if (f.size() != 2 && !landed) return false;
            const std::optional<std::uint64_t> n = journalNumberOf(f[1]);
            if (!n) return false;
            bool* done = nullptr;
            bool* failed = nullptr;
            if (aside) {
                const auto it = journal.moves.find(*n);
                // A mark whose number has no M or L record before it is refused, so a mark can
                // only follow its plan record.
                if (it == journal.moves.end()) return false;
                if (landed) {
                    const std::optional<MovedFileId> file = journalFileOf(f[2]);
                    if (!file) return false;
                    it->second.landed = file;
                }
                done = &it->second.done;
                failed = &it->second.failed;
            } else {
                const auto it = journal.links.find(*n);
                if (it == journal.links.end()) return false;
                done = &it->second.done;
                failed = &it->second.failed;
            }
            // Any mark counts as progress. K sets done and X sets failed on the record found
            // above.
            journal.progress = true;
            (letter == 'K' ? *done : *failed) = true;
            return true;
        }
        case 'D': {
            // D carries no fields and ends the run. It does not check that every record was
            // marked.
            if (f.size() != 1) return false;
            journal.progress = true;
            journal.done = true;
            return true;
        }
        default:
            return false;
    }
}

// Whether `path` still holds `file`: the path must exist and, when the probe can give an identity,
// be the same file. When no identity can be read, the path existing is enough.
bool holds(const NameProbe& probe, const std::string& path, const MovedFileId& file) {
    if (!probe.exists(path)) return false;
    const std::optional<MovedFileId> now = probe.identity(path);
    return !now || sameFile(*now, file);
}

// The moved file at its new place, wherever that is: the same size and
// last-write time (a copy to another volume has an index of its own).
bool holdsMoved(const NameProbe& probe, const std::string& path, const MovedFileId& file) {
    // Like holds, but compares only size and last-write time, and never matches a folder on either
    // side.
    if (!probe.exists(path)) return false;
    const std::optional<MovedFileId> now = probe.identity(path);
    return !now || (!now->folder && !file.folder && now->size == file.size &&
                    now->writeTime == file.writeTime);
}

}  // namespace

std::string_view duplicateOperationName(DuplicateOperation kind) {
    switch (kind) {
        case DuplicateOperation::kMoveAside:
            return "aside";
        case DuplicateOperation::kLinks:
            return "links";
        case DuplicateOperation::kUnlinks:
            return "unlinks";
    }
    // A value outside the three enumerators gets the aside name.
    return "aside";
}

// Example: kMoveAside with run id r gives the record "H QVJ1 aside r", which journalLine then
// wraps into a line.
std::string duplicateJournalHeader(DuplicateOperation kind, std::string_view runId) {
    std::string record = "H ";
    record += kMagic;
    record += ' ';
    record += duplicateOperationName(kind);
    record += ' ';
    record += runId;
    return journalLine(record);
}

// The fields are in the order the L case of applyRecord reads them back: number, path, temp, kept,
// copy identity, kept identity.
std::string journalLink(std::uint64_t n, const LinkRecord& link) {
    return journalLine("L " + std::to_string(n) + " " + journalPathField(link.path) + " " +
                       journalPathField(link.temp) + " " + journalPathField(link.kept) + " " +
                       journalFileField(link.copy) + " " + journalFileField(link.keptFile));
}

// The three-field K, which only an aside run accepts when read back.
std::string journalAsideMade(std::uint64_t n, const MovedFileId& file) {
    return journalLine("K " + std::to_string(n) + " " + journalFileField(file));
}

DuplicateJournal readDuplicateJournal(std::string_view bytes) {
    DuplicateJournal journal;
    const JournalWalk walk = walkJournalLines(
        bytes, [&](std::string_view record, bool first) { return applyRecord(journal, record, first); });
    if (!walk.headerTrusted) {
        // Without its header nothing can be placed: not this journal.
        DuplicateJournal untrusted;
        // Every line counts as damaged, and whatever applyRecord filled in is dropped, so valid
        // stays false.
        untrusted.lines = walk.lines;
        untrusted.damagedLines = walk.lines;
        return untrusted;
    }
    journal.lines = walk.lines;
    journal.damagedLines = walk.damagedLines;
    journal.tornTail = walk.tornTail;
    return journal;
}

std::vector<LinkRecord> planLinks(const std::vector<LinkRequest>& requests,
                                  std::string_view runId) {
    std::vector<LinkRecord> links;
    links.reserve(requests.size());
    // The temporary name uses each request's position n together with the run id, so the names
    // within one run differ by index.
    for (std::size_t n = 0; n < requests.size(); ++n) {
        const LinkRequest& r = requests[n];
        LinkRecord link;
        link.path = r.path;
        link.temp = temporaryPathFor(r.path, runId, n);
        link.kept = r.kept;
        link.copy = r.copy;
        link.keptFile = r.keptFile;
        links.push_back(std::move(link));
    }
    return links;
}

LinkRecovery planLinkRecovery(const DuplicateJournal& journal, const NameProbe& probe) {
    LinkRecovery recovery;
    // Only a run that got past planning (an E or a progress record) and has no D can have been cut
    // off. Aside journals go to planAsideRecovery instead.
    if (!journal.started() || journal.done || journal.kind == DuplicateOperation::kMoveAside)
        return recovery;
    for (const auto& [n, link] : journal.links) {
        // Records already marked K or X are settled.
        if (link.done || link.failed) continue;
        // The temporary name is only ever an extra name of data that the path
        // or the kept file still holds: removing it loses nothing.
        const bool tempThere = probe.exists(link.temp);
        // Any temporary name that exists is queued for removal, whatever it holds.
        if (tempThere) recovery.removeTemps.push_back(link.temp);
        // The replacement is one rename of the temporary name over the path:
        // with the temporary name still there it was not made. Without it,
        // the path's file tells: the kept file (links made it so, unlinks not
        // yet) or another (a copy of its own). What cannot be told is left
        // as not made: the path holds the data either way.
        const std::optional<MovedFileId> now =
            probe.exists(link.path) ? probe.identity(link.path) : std::nullopt;
        // An index of 0 on either side counts as unknown, and a path that is absent or has no
        // readable identity is never taken as made.
        const bool known = now && now->index != 0 && link.keptFile.index != 0;
        // One file with the kept file: the index tells, whatever was
        // written to it since.
        const bool keptNow = known && now->index == link.keptFile.index;
        // Links run: the temp is gone and the path's index equals keptFile's, so K. If the temp is
        // still there, the result is X even when the path already has that index. Unlinks run: the
        // temp is gone and the index differs, so K.
        const bool made = !tempThere && known &&
                          (journal.kind == DuplicateOperation::kLinks ? keptNow : !keptNow);
        recovery.marks.emplace_back(n, made ? 'K' : 'X');
    }
    return recovery;
}

std::vector<std::pair<std::uint64_t, char>> planAsideRecovery(const DuplicateJournal& journal,
                                                              const NameProbe& probe) {
    std::vector<std::pair<std::uint64_t, char>> marks;
    // The same gate as planLinkRecovery, but for aside runs only.
    if (!journal.started() || journal.done || journal.kind != DuplicateOperation::kMoveAside)
        return marks;
    for (const auto& [n, m] : journal.moves) {
        if (m.done || m.failed) continue;
        // Made only when the new place holds a file of the hashed size and time and the old path
        // no longer holds the hashed file. An old path that still exists but has an unreadable
        // identity counts as holding it, so that move gets X.
        const bool made = holdsMoved(probe, m.to, *m.file) && !holds(probe, m.from, *m.file);
        marks.emplace_back(n, made ? 'K' : 'X');
    }
    return marks;
}

bool isUndoable(const DuplicateJournal& journal) {
    // An undo needs a run that ended with D. An unlinks run is itself an undo and is never undone.
    if (!journal.started() || !journal.done || journal.kind == DuplicateOperation::kUnlinks)
        return false;
    if (journal.kind == DuplicateOperation::kMoveAside) {
        // A created folder alone makes an aside run undoable even when no move was made, since the
        // undo still removes that folder.
        if (!journal.folders.empty()) return true;
        return std::any_of(journal.moves.begin(), journal.moves.end(),
                           [](const auto& entry) { return entry.second.done; });
    }
    return std::any_of(journal.links.begin(), journal.links.end(),
                       [](const auto& entry) { return entry.second.done; });
}

std::optional<UndoPlan> undoPlanOf(const DuplicateJournal& journal) {
    if (journal.kind != DuplicateOperation::kMoveAside || !isUndoable(journal)) return std::nullopt;
    UndoPlan plan;
    for (const auto& [n, m] : journal.moves) {
        if (!m.done) continue;
        // The name is the part of `from` after its folder part.
        plan.names.push_back(m.from.substr(folderPartOf(m.from).size()));
        // Moves each file from `to` back to `from`. It expects the identity that K recorded at the
        // new place, if any, and otherwise the identity as hashed.
        plan.requests.push_back({m.to, m.from, m.landed ? m.landed : m.file});
    }
    // The folders are reversed, so a folder created inside an earlier one is removed before its
    // parent.
    plan.folders.assign(journal.folders.rbegin(), journal.folders.rend());
    return plan;
}

std::optional<std::vector<LinkRecord>> unlinkPlanOf(const DuplicateJournal& journal,
                                                    std::string_view runId) {
    if (journal.kind != DuplicateOperation::kLinks || !isUndoable(journal)) return std::nullopt;
    std::vector<LinkRecord> plan;
    for (const auto& [n, link] : journal.links) {
        if (!link.done) continue;
        // The record keeps path, kept and both identities, clears done and gets a new temp. Temp
        // numbers are positions in this plan (0, 1, 2, ...) counting only the links that were
        // made, not the original record numbers.
        LinkRecord undo = link;
        undo.done = false;
        undo.temp = temporaryPathFor(link.path, runId, plan.size());
        plan.push_back(std::move(undo));
    }
    return plan;
}

}  // namespace qv
