// The journal of moving duplicates aside and of replacing them with hard
// links: its records read back, its kinds kept apart from the workbench's,
// damage left out, a cut-off run ended by what the disk shows at every point
// where it can stop, and the undo plans.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "features/dupes/duplicate_journal.h"
#include "fileops/journal.h"
#include "fileops/move_engine.h"
#include "fileops/move_plan.h"

using qv::DuplicateJournal;
using qv::DuplicateOperation;
using qv::LinkRecord;
using qv::MovedFileId;

namespace {

const MovedFileId kCopy{false, 0x11, 4096, 0x1D9A0000};
const MovedFileId kKept{false, 0x22, 4096, 0x1D9B0000};
const MovedFileId kOther{false, 0x33, 4096, 0x1D9A0000};  // a new copy: its own index
const MovedFileId kKeptWritten{false, 0x22, 5000, 0x1D9C0000};  // the kept file, written since

// A disk of paths and the files they hold.
class Disk : public qv::NameProbe {
  public:
    std::map<std::string, std::optional<MovedFileId>> files;  // by pathKey
    void put(const std::string& path, std::optional<MovedFileId> id) {
        files[qv::pathKey(path)] = id;
    }
    bool exists(const std::string& path) const override {
        return files.count(qv::pathKey(path)) != 0;
    }
    std::optional<MovedFileId> identity(const std::string& path) const override {
        const auto it = files.find(qv::pathKey(path));
        return it == files.end() ? std::nullopt : it->second;
    }
};

LinkRecord linkOf(const std::string& path, const std::string& temp, const std::string& kept) {
    LinkRecord link;
    link.path = path;
    link.temp = temp;
    link.kept = kept;
    link.copy = kCopy;
    link.keptFile = kKept;
    return link;
}

std::string linksJournal(DuplicateOperation kind, const std::string& tail) {
    return qv::duplicateJournalHeader(kind, "7F") +
           qv::journalLink(0, linkOf("D:\\a\\x.txt", "D:\\a\\~qv7F.0.tmp", "D:\\k\\x.txt")) +
           qv::journalPlanEnd(1) + tail;
}

}  // namespace

TEST(DuplicateJournal, LinkRecordsReadBackWithEveryByteOfTheirPaths) {
    // A blank, "%", "-", a line feed, 한 and 乗 (81 5C) in the paths.
    const LinkRecord first = linkOf("D:\\my files\\50%-off\n.txt", "D:\\my files\\~qv7F.0.tmp",
                                    "E:\\\x83\x36\x84\x33\\\x81\x5C.txt");
    const LinkRecord second = linkOf("D:\\b", "D:\\~qv7F.1.tmp", "D:\\k");
    const std::string bytes = qv::duplicateJournalHeader(DuplicateOperation::kLinks, "7F") +
                              qv::journalLink(0, first) + qv::journalLink(1, second) +
                              qv::journalPlanEnd(2) + qv::journalItemMark('K', 0) +
                              qv::journalItemMark('X', 1) + qv::journalMark('D');
    const DuplicateJournal journal = qv::readDuplicateJournal(bytes);
    ASSERT_TRUE(journal.valid);
    EXPECT_EQ(journal.kind, DuplicateOperation::kLinks);
    EXPECT_EQ(journal.runId, "7F");
    EXPECT_EQ(journal.damagedLines, 0u);
    EXPECT_TRUE(journal.done);
    ASSERT_EQ(journal.links.size(), 2u);
    const LinkRecord& read = journal.links.at(0);
    EXPECT_EQ(read.path, first.path);
    EXPECT_EQ(read.temp, first.temp);
    EXPECT_EQ(read.kept, first.kept);
    EXPECT_TRUE(qv::sameFile(read.copy, kCopy));
    EXPECT_EQ(read.copy.index, kCopy.index);
    EXPECT_EQ(read.keptFile.index, kKept.index);
    EXPECT_EQ(read.keptFile.writeTime, kKept.writeTime);
    EXPECT_TRUE(read.done);
    EXPECT_TRUE(journal.links.at(1).failed);
}

TEST(DuplicateJournal, AsideRecordsReadBack) {
    const std::string bytes = qv::duplicateJournalHeader(DuplicateOperation::kMoveAside, "A1") +
                              qv::journalMove(0, "C:\\a\\x.txt", "", "D:\\S\\C\\a\\x.txt", kCopy) +
                              qv::journalMove(1, "C:\\b\\x.txt", "", "D:\\S\\C\\b\\x.txt", kOther) +
                              qv::journalPlanEnd(2) + qv::journalFolder("D:\\S\\C") +
                              qv::journalFolder("D:\\S\\C\\a") + qv::journalItemMark('K', 0) +
                              qv::journalMark('D');
    const DuplicateJournal journal = qv::readDuplicateJournal(bytes);
    ASSERT_TRUE(journal.valid);
    EXPECT_EQ(journal.kind, DuplicateOperation::kMoveAside);
    EXPECT_EQ(journal.damagedLines, 0u);
    ASSERT_EQ(journal.moves.size(), 2u);
    EXPECT_EQ(journal.moves.at(1).to, "D:\\S\\C\\b\\x.txt");
    EXPECT_EQ(journal.folders, (std::vector<std::string>{"D:\\S\\C", "D:\\S\\C\\a"}));
    EXPECT_TRUE(journal.moves.at(0).done);
    EXPECT_FALSE(journal.moves.at(1).done);
}

// One journal file for the whole program. The workbench's reader knows the
// filter's kinds, so that a cut-off run of the filter is seen as one (and the
// journal is not emptied over it, nor its lines taken for damage), but it
// neither finishes nor undoes them with its moves; the filter's reader takes
// none of the workbench's journals.
TEST(DuplicateJournal, TheWorkbenchSeesTheFiltersRunsButLeavesThemToTheFilter) {
    struct Case {
        const char* what;
        std::string bytes;
        qv::OperationKind kind;
        bool cutOff;
    };
    const std::string aside = qv::duplicateJournalHeader(DuplicateOperation::kMoveAside, "7F") +
                              qv::journalMove(0, "D:\\a\\x.txt", "", "D:\\S\\D\\a\\x.txt", kCopy) +
                              qv::journalPlanEnd(1) + qv::journalFolder("D:\\S\\D");
    const Case cases[] = {
        {"links, cut off", linksJournal(DuplicateOperation::kLinks, ""), qv::OperationKind::kLinks,
         true},
        {"links, ended",
         linksJournal(DuplicateOperation::kLinks,
                      qv::journalItemMark('K', 0) + qv::journalMark('D')),
         qv::OperationKind::kLinks, false},
        {"unlinks, cut off",
         linksJournal(DuplicateOperation::kUnlinks, qv::journalItemMark('X', 0)),
         qv::OperationKind::kUnlinks, true},
        {"aside, cut off", aside, qv::OperationKind::kMoveAside, true},
        {"aside, ended", aside + qv::journalItemMark('K', 0) + qv::journalMark('D'),
         qv::OperationKind::kMoveAside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qv::Journal asWorkbench = qv::readJournal(c.bytes);
        EXPECT_TRUE(asWorkbench.valid);
        EXPECT_EQ(asWorkbench.kind, c.kind);
        EXPECT_TRUE(qv::isDuplicateFilterKind(asWorkbench.kind));
        EXPECT_EQ(asWorkbench.damagedLines, 0u);
        EXPECT_EQ(asWorkbench.started() && !asWorkbench.done, c.cutOff);
        EXPECT_FALSE(qv::isUndoable(asWorkbench));
        EXPECT_FALSE(qv::undoPlanOf(asWorkbench).has_value());
        // Its own reader reads the same bytes whole.
        const DuplicateJournal asFilter = qv::readDuplicateJournal(c.bytes);
        EXPECT_TRUE(asFilter.valid);
        EXPECT_EQ(asFilter.damagedLines, 0u);
        EXPECT_EQ(asFilter.started() && !asFilter.done, c.cutOff);
        EXPECT_EQ(qv::duplicateOperationName(asFilter.kind),
                  qv::operationKindName(asWorkbench.kind));
    }
    // An L record has no place in a journal of the workbench.
    EXPECT_EQ(qv::readJournal(qv::journalHeader(qv::OperationKind::kRename, "7F") +
                              qv::journalLink(0, linkOf("D:\\a", "D:\\~t", "D:\\k")))
                  .damagedLines,
              1u);
    for (qv::OperationKind kind : {qv::OperationKind::kRename, qv::OperationKind::kLetters,
                                   qv::OperationKind::kNumbers, qv::OperationKind::kUndo})
        EXPECT_FALSE(qv::isDuplicateFilterKind(kind));
    const std::string rename = qv::journalHeader(qv::OperationKind::kRename, "7F") +
                               qv::journalMove(0, "D:\\a", "", "D:\\b") + qv::journalPlanEnd(1) +
                               qv::journalMark('D');
    EXPECT_TRUE(qv::readJournal(rename).valid);
    const DuplicateJournal asFilter = qv::readDuplicateJournal(rename);
    EXPECT_FALSE(asFilter.valid);
    EXPECT_FALSE(asFilter.started());
    EXPECT_FALSE(qv::readDuplicateJournal("").valid);
}

TEST(DuplicateJournal, DamagedAndMisplacedLinesAreLeftOut) {
    std::string badCrc = qv::journalItemMark('K', 0);
    badCrc[0] = badCrc[0] == '0' ? '1' : '0';
    const struct {
        const char* what;
        std::string tail;
        bool done;  // link 0 marked done
    } cases[] = {
        {"a wrong checksum", badCrc, false},
        {"a move record in a links journal", qv::journalMove(1, "D:\\a", "", "D:\\b", kCopy),
         false},
        {"a folder record in a links journal", qv::journalFolder("D:\\f"), false},
        {"a mark of a link the journal does not name", qv::journalItemMark('K', 5), false},
        {"a second plan end", qv::journalPlanEnd(1), false},
        {"a torn last line", qv::journalItemMark('K', 0).substr(0, 10), false},
    };
    for (const auto& c : cases) {
        const DuplicateJournal journal =
            qv::readDuplicateJournal(linksJournal(DuplicateOperation::kLinks, c.tail));
        ASSERT_TRUE(journal.valid) << c.what;
        EXPECT_EQ(journal.damagedLines, 1u) << c.what;
        EXPECT_EQ(journal.links.at(0).done, c.done) << c.what;
        EXPECT_TRUE(journal.started()) << c.what;
    }
    // A damaged header: nothing after it is taken.
    std::string bytes = linksJournal(DuplicateOperation::kLinks, qv::journalMark('D'));
    bytes[10] = 'x';
    const DuplicateJournal headless = qv::readDuplicateJournal(bytes);
    EXPECT_FALSE(headless.valid);
    EXPECT_TRUE(headless.links.empty());
    EXPECT_EQ(headless.damagedLines, headless.lines);
}

// Every point where a links run can stop: the disk says whether the path was
// replaced, and a temporary name left over is removed (it is only another
// name of the kept file).
TEST(DuplicateJournal, ACutOffLinksRunEndsByWhatTheDiskShows) {
    const std::string path = "D:\\a\\x.txt", temp = "D:\\a\\~qv7F.0.tmp", kept = "D:\\k\\x.txt";
    const struct {
        const char* what;
        std::optional<MovedFileId> atPath;  // nothing: no file there
        bool tempThere;
        char mark;
    } cases[] = {
        {"before the link was made", kCopy, false, 'X'},
        {"the link made under the temporary name", kCopy, true, 'X'},
        {"the path replaced by the link", kKept, false, 'K'},
        {"the path's file not known", std::nullopt, false, 'X'},
    };
    for (const auto& c : cases) {
        Disk disk;
        disk.put(kept, kKept);
        if (c.atPath) disk.put(path, c.atPath);
        if (c.tempThere) disk.put(temp, kKept);
        if (!c.atPath) disk.put(path, std::nullopt);
        const DuplicateJournal journal =
            qv::readDuplicateJournal(linksJournal(DuplicateOperation::kLinks, ""));
        const qv::LinkRecovery recovery = qv::planLinkRecovery(journal, disk);
        ASSERT_EQ(recovery.marks.size(), 1u) << c.what;
        EXPECT_EQ(recovery.marks[0].second, c.mark) << c.what;
        EXPECT_EQ(recovery.removeTemps,
                  c.tempThere ? std::vector<std::string>{temp} : std::vector<std::string>{})
            << c.what;
    }
    // Links already marked, and a run that ended, need nothing.
    Disk disk;
    disk.put(path, kKept);
    EXPECT_TRUE(qv::planLinkRecovery(qv::readDuplicateJournal(linksJournal(
                                         DuplicateOperation::kLinks, qv::journalItemMark('X', 0))),
                                     disk)
                    .marks.empty());
    EXPECT_TRUE(qv::planLinkRecovery(qv::readDuplicateJournal(linksJournal(
                                         DuplicateOperation::kLinks, qv::journalMark('D'))),
                                     disk)
                    .marks.empty());
    // Before the plan was complete nothing was touched.
    const std::string unplanned = qv::duplicateJournalHeader(DuplicateOperation::kLinks, "7F") +
                                  qv::journalLink(0, linkOf(path, temp, kept));
    EXPECT_TRUE(qv::planLinkRecovery(qv::readDuplicateJournal(unplanned), disk).marks.empty());
}

TEST(DuplicateJournal, ACutOffUnlinksRunEndsByWhatTheDiskShows) {
    const std::string path = "D:\\a\\x.txt", temp = "D:\\a\\~qv7F.0.tmp";
    const struct {
        const char* what;
        MovedFileId atPath;
        bool tempThere;
        char mark;
    } cases[] = {
        {"before the copy was made", kKept, false, 'X'},
        {"the copy made under the temporary name", kKept, true, 'X'},
        {"the path replaced by the copy", kOther, false, 'K'},
        // The kept file written in place since the links were made: still
        // one file with the path, as its index says.
        {"the kept file written since, before the copy", kKeptWritten, false, 'X'},
    };
    for (const auto& c : cases) {
        Disk disk;
        disk.put(path, c.atPath);
        if (c.tempThere) disk.put(temp, kOther);
        const qv::LinkRecovery recovery = qv::planLinkRecovery(
            qv::readDuplicateJournal(linksJournal(DuplicateOperation::kUnlinks, "")), disk);
        ASSERT_EQ(recovery.marks.size(), 1u) << c.what;
        EXPECT_EQ(recovery.marks[0].second, c.mark) << c.what;
        EXPECT_EQ(recovery.removeTemps.size(), c.tempThere ? 1u : 0u) << c.what;
    }
}

TEST(DuplicateJournal, ACutOffAsideRunEndsByWhatTheDiskShows) {
    const std::string bytes = qv::duplicateJournalHeader(DuplicateOperation::kMoveAside, "A1") +
                              qv::journalMove(0, "C:\\a", "", "D:\\S\\C\\a", kCopy) +
                              qv::journalMove(1, "C:\\b", "", "D:\\S\\C\\b", kOther) +
                              qv::journalMove(2, "C:\\c", "", "D:\\S\\C\\c", kKept) +
                              qv::journalPlanEnd(3) + qv::journalItemMark('K', 0);
    Disk disk;
    disk.put("D:\\S\\C\\a", kCopy);
    disk.put("D:\\S\\C\\b", kOther);  // moved, not yet noted
    disk.put("C:\\c", kKept);         // not moved
    disk.put("D:\\S\\C\\c", kCopy);   // another file holds its new name
    const auto marks = qv::planAsideRecovery(qv::readDuplicateJournal(bytes), disk);
    const std::vector<std::pair<std::uint64_t, char>> expected = {{1, 'K'}, {2, 'X'}};
    EXPECT_EQ(marks, expected);
}

TEST(DuplicateJournal, UndoOfAnAsideRunMovesBackWhatMovedAndRemovesItsFolders) {
    const std::string bytes = qv::duplicateJournalHeader(DuplicateOperation::kMoveAside, "A1") +
                              qv::journalMove(0, "C:\\a\\x.txt", "", "D:\\S\\C\\a\\x.txt", kCopy) +
                              qv::journalMove(1, "C:\\b\\x.txt", "", "D:\\S\\C\\b\\x.txt", kOther) +
                              qv::journalPlanEnd(2) + qv::journalFolder("D:\\S\\C") +
                              qv::journalFolder("D:\\S\\C\\a") + qv::journalItemMark('K', 0) +
                              qv::journalItemMark('X', 1);
    EXPECT_FALSE(qv::isUndoable(qv::readDuplicateJournal(bytes)));  // not ended
    const DuplicateJournal journal = qv::readDuplicateJournal(bytes + qv::journalMark('D'));
    ASSERT_TRUE(qv::isUndoable(journal));
    const std::optional<qv::UndoPlan> plan = qv::undoPlanOf(journal);
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->requests.size(), 1u);
    EXPECT_EQ(plan->requests[0].from, "D:\\S\\C\\a\\x.txt");
    EXPECT_EQ(plan->requests[0].to, "C:\\a\\x.txt");
    ASSERT_TRUE(plan->requests[0].file.has_value());
    EXPECT_EQ(plan->requests[0].file->index, kCopy.index);
    EXPECT_EQ(plan->names, (std::vector<std::string>{"x.txt"}));
    EXPECT_EQ(plan->folders, (std::vector<std::string>{"D:\\S\\C\\a", "D:\\S\\C"}));
    EXPECT_FALSE(qv::unlinkPlanOf(journal, "B2").has_value());

    // Nothing moved and no folder made: nothing to undo.
    const std::string none = qv::duplicateJournalHeader(DuplicateOperation::kMoveAside, "A1") +
                             qv::journalMove(0, "C:\\a", "", "D:\\S\\C\\a", kCopy) +
                             qv::journalPlanEnd(1) + qv::journalItemMark('X', 0) +
                             qv::journalMark('D');
    EXPECT_FALSE(qv::isUndoable(qv::readDuplicateJournal(none)));
}

TEST(DuplicateJournal, UndoOfALinksRunUnlinksEachLinkMadeUnderNewTemporaryNames) {
    const std::string bytes =
        qv::duplicateJournalHeader(DuplicateOperation::kLinks, "7F") +
        qv::journalLink(0, linkOf("D:\\a\\x.txt", "D:\\a\\~qv7F.0.tmp", "D:\\k\\x.txt")) +
        qv::journalLink(1, linkOf("D:\\b\\x.txt", "D:\\b\\~qv7F.1.tmp", "D:\\k\\x.txt")) +
        qv::journalLink(2, linkOf("D:\\c\\x.txt", "D:\\c\\~qv7F.2.tmp", "D:\\k\\x.txt")) +
        qv::journalPlanEnd(3) + qv::journalItemMark('K', 0) + qv::journalItemMark('X', 1) +
        qv::journalItemMark('K', 2) + qv::journalMark('D');
    const DuplicateJournal journal = qv::readDuplicateJournal(bytes);
    ASSERT_TRUE(qv::isUndoable(journal));
    EXPECT_FALSE(qv::undoPlanOf(journal).has_value());
    const auto plan = qv::unlinkPlanOf(journal, "B2");
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->size(), 2u);
    EXPECT_EQ((*plan)[0].path, "D:\\a\\x.txt");
    EXPECT_EQ((*plan)[1].path, "D:\\c\\x.txt");
    for (const LinkRecord& undo : *plan) {
        EXPECT_EQ(qv::folderPartOf(undo.temp), qv::folderPartOf(undo.path));
        EXPECT_TRUE(qv::isTemporaryName(undo.temp.substr(qv::folderPartOf(undo.temp).size())));
        EXPECT_NE(undo.temp.find("B2"), std::string::npos);  // the undo's own run id
        EXPECT_EQ(undo.copy.writeTime, kCopy.writeTime);     // the time the copy gets back
        EXPECT_FALSE(undo.done);
    }
    EXPECT_NE((*plan)[0].temp, (*plan)[1].temp);

    // Its journal reads back as an unlinks run, which is not undone in turn.
    std::string undoBytes = qv::duplicateJournalHeader(DuplicateOperation::kUnlinks, "B2");
    for (std::size_t n = 0; n < plan->size(); ++n) undoBytes += qv::journalLink(n, (*plan)[n]);
    undoBytes +=
        qv::journalPlanEnd(plan->size()) + qv::journalItemMark('K', 0) + qv::journalMark('D');
    const DuplicateJournal undo = qv::readDuplicateJournal(undoBytes);
    ASSERT_TRUE(undo.valid);
    EXPECT_EQ(undo.kind, DuplicateOperation::kUnlinks);
    EXPECT_EQ(undo.links.at(1).temp, (*plan)[1].temp);
    EXPECT_FALSE(qv::isUndoable(undo));
}

TEST(DuplicateJournal, PlannedLinksTakeATemporaryNameBesideEachCopy) {
    const std::vector<qv::LinkRequest> requests = {
        {"D:\\a\\x.txt", kCopy, "D:\\k\\x.txt", kKept},
        {"D:\\\x81\x5C\\y.txt", kOther, "D:\\k\\x.txt", kKept},  // D:\乗\y.txt
    };
    const std::vector<LinkRecord> links = qv::planLinks(requests, "7F");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].temp, qv::temporaryPathFor("D:\\a\\x.txt", "7F", 0));
    EXPECT_EQ(qv::folderPartOf(links[1].temp), "D:\\\x81\x5C\\");
    EXPECT_NE(links[0].temp, links[1].temp);
    EXPECT_EQ(links[1].copy.index, kOther.index);
    EXPECT_EQ(links[1].kept, "D:\\k\\x.txt");
}

// A move aside to another volume is a copy: the file at its new place has an
// index of its own, and only its size and last-write time are the hashed
// file's. Cut off at each point of such a move, the run ends by what the disk
// shows; the undo takes back the file found at the new place.
TEST(DuplicateJournal, ACutOffMoveToAnotherVolumeEndsByWhatTheDiskShows) {
    const MovedFileId landed{false, 0x99, kCopy.size, kCopy.writeTime};  // the copy's own index
    const std::string from = "C:\\a\\x.txt", to = "D:\\S\\C\\a\\x.txt";
    const std::string bytes = qv::duplicateJournalHeader(DuplicateOperation::kMoveAside, "A1") +
                              qv::journalMove(0, from, "", to, kCopy) + qv::journalPlanEnd(1);
    const struct {
        const char* what;
        std::optional<MovedFileId> atFrom, atTo;  // nullopt: nothing there
        char mark;
    } cases[] = {
        {"not begun", kCopy, std::nullopt, 'X'},
        {"copied, the source not yet removed", kCopy, landed, 'X'},
        {"copied and the source removed", std::nullopt, landed, 'K'},
        {"moved within one volume", std::nullopt, kCopy, 'K'},
        {"another file at the new place", std::nullopt, kKept, 'X'},
    };
    for (const auto& c : cases) {
        Disk disk;
        if (c.atFrom) disk.put(from, c.atFrom);
        if (c.atTo) disk.put(to, c.atTo);
        const auto marks = qv::planAsideRecovery(qv::readDuplicateJournal(bytes), disk);
        ASSERT_EQ(marks.size(), 1u) << c.what;
        EXPECT_EQ(marks[0].second, c.mark) << c.what;
    }

    // The K record carries the file at the new place; the undo expects that one.
    const DuplicateJournal made =
        qv::readDuplicateJournal(bytes + qv::journalAsideMade(0, landed) + qv::journalMark('D'));
    EXPECT_EQ(made.damagedLines, 0u);
    ASSERT_TRUE(qv::isUndoable(made));
    const std::optional<qv::UndoPlan> plan = qv::undoPlanOf(made);
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->requests.size(), 1u);
    ASSERT_TRUE(plan->requests[0].file.has_value());
    EXPECT_EQ(plan->requests[0].file->index, landed.index);
    EXPECT_TRUE(qv::sameFile(*plan->requests[0].file, landed));
    // The workbench's reader takes the record in too: the run is complete.
    const qv::Journal asWorkbench =
        qv::readJournal(bytes + qv::journalAsideMade(0, landed) + qv::journalMark('D'));
    EXPECT_EQ(asWorkbench.damagedLines, 0u);
    EXPECT_FALSE(asWorkbench.cutOff());
    // Only a move aside's K carries a file; a link's does not.
    EXPECT_EQ(qv::readDuplicateJournal(linksJournal(DuplicateOperation::kLinks,
                                                    qv::journalAsideMade(0, landed)))
                  .damagedLines,
              1u);
}
