// Reads journals of the workbench's last operation from arbitrary bytes, and
// from well-formed journals that were then cut or damaged, and acts on them as
// the workbench does when it opens: recovery of a cut-off operation and the
// undo, on a small file system in memory. Checks that paths survive the
// journal byte for byte, that reading is bounded by the input, and that no
// file is lost or doubled whatever the journal says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/workbench/memory_disk.h"
#include "fileops/journal.h"
#include "fileops/move_engine.h"
#include "fileops/move_plan.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

size_t lineCount(const std::string& bytes) {
    size_t lines = 0, at = 0;
    while (at < bytes.size()) {
        ++lines;
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// Recovery and undo of whatever the journal says, on a disk where each move's
// file sits at one of its three places.
void actOn(const std::string& bytes, FuzzedDataProvider& in) {
    qv::Journal journal = qv::readJournal(bytes);
    check(journal.lines == lineCount(bytes), "every line is counted");
    check(journal.damagedLines <= journal.lines, "damage within the lines");
    check(journal.valid || journal.moves.empty(), "no moves without a header");
    for (const auto& entry : journal.moves) check(entry.first <= qv::kJournalMaxMoves, "bounded");
    if (journal.moves.size() > 64) return;

    qvtest::MemoryDisk disk;
    disk.addFolder("D:\\p");
    int content = 0;
    for (const auto& entry : journal.moves) {
        const qv::JournalMove& m = entry.second;
        for (const std::string* folder : {&m.from, &m.temp, &m.to}) {
            const std::string part = qv::folderPartOf(*folder);
            if (part.size() > 1) disk.addFolder(part.substr(0, part.size() - 1));
        }
        const std::string* place[] = {&m.from, &m.temp, &m.to};
        const std::string& where = *place[in.ConsumeIntegralInRange<int>(0, 2)];
        if (!where.empty() && !disk.exists(where)) disk.addFile(where, std::to_string(content++));
    }
    const auto contents = disk.contents();
    disk.journal = bytes;
    const bool started = journal.started();
    qv::recoverJournal(journal, disk);
    check(disk.contents() == contents, "recovery keeps every file once");
    if (started) {
        const qv::Journal after = qv::readJournal(disk.journal);
        // The duplicate filter's runs are ended by the filter's own code.
        check(!after.valid || after.done || after.rolledBack || !after.started() ||
                  qv::isDuplicateFilterKind(after.kind),
              "a recovered operation has ended");
    }
    if (const std::optional<qv::UndoPlan> undo = qv::undoPlanOf(journal)) {
        check(undo->names.size() == undo->requests.size(), "a name per undone file");
        const qv::MovePlan plan =
            qv::planMoves(undo->requests, disk, qv::TemporaryNames::kCyclesOnly, "F");
        qv::runPlan(qv::OperationKind::kUndo, "F", plan, undo->folders, disk);
        check(disk.contents() == contents, "the undo keeps every file once");
        check(!qv::isUndoable(qv::readJournal(disk.journal)), "an undo is not undone");
    }
}

// A well-formed journal of fuzzed paths and marks, then cut or damaged.
std::string madeJournal(FuzzedDataProvider& in) {
    const int moves = in.ConsumeIntegralInRange<int>(0, 6);
    std::vector<std::string> paths;
    std::string bytes = qv::journalHeader(
        static_cast<qv::OperationKind>(in.ConsumeIntegralInRange<int>(0, 3)), "A1");
    std::vector<std::string> fields;
    for (int k = 0; k < moves; ++k) {
        const std::string from = "D:\\p\\" + in.ConsumeRandomLengthString(12);
        const std::string temp = in.ConsumeBool() ? qv::temporaryPathFor(from, "A1", k) : "";
        const std::string to = "D:\\p\\" + in.ConsumeRandomLengthString(12);
        bytes += qv::journalMove(static_cast<size_t>(k), from, temp, to);
        fields.push_back(from);
        fields.push_back(temp);
        fields.push_back(to);
    }
    // The paths come back byte for byte.
    const qv::Journal whole = qv::readJournal(bytes);
    check(whole.damagedLines == 0, "a written journal reads whole");
    for (int k = 0; k < moves; ++k) {
        const auto it = whole.moves.find(static_cast<uint64_t>(k));
        if (it == whole.moves.end()) continue;  // a repeated path makes no second move
        check(it->second.from == fields[3 * k] && it->second.temp == fields[3 * k + 1] &&
                  it->second.to == fields[3 * k + 2],
              "paths survive the journal");
    }
    if (in.ConsumeBool()) bytes += qv::journalPlanEnd(static_cast<size_t>(moves));
    const int marks = in.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < marks; ++i) {
        static constexpr char kItemMarks[] = "KXBS";
        static constexpr char kMarks[] = "PDR";
        if (moves > 0 && in.ConsumeBool()) {
            bytes += qv::journalItemMark(kItemMarks[in.ConsumeIntegralInRange<int>(0, 3)],
                                         in.ConsumeIntegralInRange<size_t>(0, moves - 1));
        } else if (in.ConsumeBool()) {
            bytes += qv::journalMark(kMarks[in.ConsumeIntegralInRange<int>(0, 2)]);
        } else {
            bytes += qv::journalFolder("D:\\p\\" + in.ConsumeRandomLengthString(8));
        }
    }
    // Damage: a cut, and a few bytes changed.
    if (!bytes.empty() && in.ConsumeBool())
        bytes.resize(in.ConsumeIntegralInRange<size_t>(0, bytes.size()));
    const int flips = in.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < flips && !bytes.empty(); ++i)
        bytes[in.ConsumeIntegralInRange<size_t>(0, bytes.size() - 1)] ^=
            static_cast<char>(in.ConsumeIntegralInRange<int>(1, 255));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        const std::string bytes = madeJournal(in);
        actOn(bytes, in);
    } else {
        const std::string bytes = in.ConsumeRandomLengthString(400);
        actOn(bytes, in);
    }
    return 0;
}
