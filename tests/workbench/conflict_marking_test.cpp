// The rows marked before the rename run, one table row per kind of fault, and
// the plan the marking gives run on a disk in memory: exactly the unmarked
// rows are renamed.
#include "features/workbench/conflict_marking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_codec.h"
#include "memory_disk.h"
#include "text_of_code_points.h"
#include "fileops/move_engine.h"

namespace qv {
namespace {

using qvtest::textOf;

const std::string kFolder = "D:\\p\\";

TEST(ConflictMarking, NameFaults) {
    const std::string smile = textOf(U"😀");  // two UTF-16 units, four bytes
    std::string smiles127, smiles128;
    for (int k = 0; k < 127; ++k) smiles127 += smile;
    smiles128 = smiles127 + smile;
    struct Case {
        std::string folder, name;
        NameFault fault;
    } cases[] = {
        {kFolder, "b.txt", NameFault::kNone},
        {kFolder, "\xD6\xD0\xCE\xC4.txt", NameFault::kNone},  // 中文
        {kFolder,
         "\x81\x5C"
         ".txt",
         NameFault::kNone},  // a trail byte 0x5C is no "\"
        {kFolder, ".txt", NameFault::kNone},
        {kFolder, "\x81", NameFault::kUnspellable},
        {kFolder, "a\x94\x39.txt", NameFault::kUnspellable},  // a four-byte code cut short
        {kFolder, "", NameFault::kEmpty},
        {kFolder, "a?b.txt", NameFault::kBadCharacter},
        {kFolder, "a<b", NameFault::kBadCharacter},
        {kFolder, "a>b", NameFault::kBadCharacter},
        {kFolder, "a:b", NameFault::kBadCharacter},
        {kFolder, "a\"b", NameFault::kBadCharacter},
        {kFolder, "a/b", NameFault::kBadCharacter},
        {kFolder, "sub\\b.txt", NameFault::kBadCharacter},
        {kFolder, "a|b", NameFault::kBadCharacter},
        {kFolder, "a*b", NameFault::kBadCharacter},
        {kFolder, "a\tb", NameFault::kBadCharacter},
        {kFolder, std::string("a\0b", 3), NameFault::kBadCharacter},
        {kFolder, "CON", NameFault::kDeviceName},
        {kFolder, "con.txt", NameFault::kDeviceName},
        {kFolder, "Nul .tar.gz", NameFault::kDeviceName},
        {kFolder, "PRN", NameFault::kDeviceName},
        {kFolder, "aux.jpg", NameFault::kDeviceName},
        {kFolder, "COM1.log", NameFault::kDeviceName},
        {kFolder, "lpt9", NameFault::kDeviceName},
        {kFolder, textOf(U"COM¹.txt"), NameFault::kDeviceName},
        {kFolder, "CONSOLE.txt", NameFault::kNone},
        {kFolder, "COM0", NameFault::kNone},
        {kFolder, "LPT10", NameFault::kNone},
        {kFolder, "a.con", NameFault::kNone},
        {kFolder, "a.txt.", NameFault::kTrailingDotSpace},
        {kFolder, "a ", NameFault::kTrailingDotSpace},
        {kFolder, ".", NameFault::kTrailingDotSpace},
        {kFolder, " a", NameFault::kNone},
        {kFolder, std::string(255, 'a'), NameFault::kNone},
        {kFolder, std::string(256, 'a'), NameFault::kNameTooLong},
        {kFolder, smiles127 + "a", NameFault::kNone},  // 255 units in 509 bytes
        {kFolder, smiles128, NameFault::kNameTooLong},
        // "\\?\" and a folder of 32,704 units leave 59 for the name.
        {"D:\\" + std::string(32700, 'x') + "\\", std::string(59, 'a'), NameFault::kNone},
        {"D:\\" + std::string(32700, 'x') + "\\", std::string(60, 'a'), NameFault::kPathTooLong},
        {"\\\\server\\share\\", "a.txt", NameFault::kNotFullPath},
        {"", "a.txt", NameFault::kNotFullPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.name.substr(0, 40)) + " in a folder of " +
                     std::to_string(c.folder.size()));
        EXPECT_EQ(nameFaultOf(c.folder, c.name), c.fault);
        EXPECT_TRUE(spellsCharacters(nameFaultText(c.fault)));
    }
}

struct RowCase {
    std::string oldName, newName;
    std::string reason;  // empty: applied
};

TEST(ConflictMarking, TheMarkingIsWhatTheRunDoes) {
    const RowCase rows[] = {
        {"a.txt", "b.txt", ""},  // b.txt is moved away by the next row
        {"b.txt", "c.txt", ""},
        {"x.txt", "y.txt", ""},  // a swap
        {"y.txt", "x.txt", ""},
        {"case.txt", "CASE.txt", ""},  // letter case alone
        {"d.txt", "taken.txt", "目标位置已有同名文件或文件夹"},
        {"e.txt", "same.txt", ""},
        {"f.txt", "SAME.txt", "与前面一行的新名称相同"},
        {"g.txt", "g?.txt", "文件名含有不允许的字符"},
        {"h.txt", "g.txt", "目标位置已有同名文件或文件夹"},  // g.txt stays: its row is marked
        {"i.txt", "", "新文件名为空"},
        {"j.txt", "CON.txt", "文件名是系统保留的设备名"},
        {"k.txt", "k.", "文件名以点或空格结尾"},
        {"made elsewhere.", "9.", ""},  // the file's own name ends so: it may keep that end
        {"made there ", "9 ", ""},
        {"dot.", "9 ", "文件名以点或空格结尾"},
        {"l.txt", std::string(300, 'l'), "文件名超过 255 个字符"},
        {"m.txt", "m\x81", "新文件名含有被截断的字符"},
        {"gone.txt", "here.txt", "源文件已不存在"},
        {"old. ", "old. ", ""},           // unchanged: a name already on the disk
        {"n.txt", "\xD6\xD0 n.txt", ""},  // 中 n.txt
        // A "\" names a subfolder beside the file, which must be there.
        {"o.txt", "sub\\o.txt", ""},
        {"p.txt", "none\\p.txt", "新文件名中的子文件夹不存在"},
        {"q.txt", "taken.txt\\q.txt", "新文件名中的子文件夹不存在"},  // a file, no folder
        {"r.txt", "sub\\..\\r.txt", "文件名以点或空格结尾"},
        {"s.txt", "\\s.txt", "新文件名为空"},
        {"t.txt", "sub\\CON", "文件名是系统保留的设备名"},
        {"u.txt", "su?b\\u.txt", "文件名含有不允许的字符"},
        {"v.txt",
         "\x81\x5C"
         "v.txt",
         ""},  // a trail byte 0x5C names no folder
    };
    qvtest::MemoryDisk disk;
    disk.addFolder("D:\\p");
    disk.addFolder("D:\\p\\sub");
    std::vector<RenameRow> input;
    for (const RowCase& r : rows) {
        if (r.oldName != "gone.txt") disk.addFile(kFolder + r.oldName, r.oldName);
        input.push_back({kFolder, r.oldName, r.newName});
    }
    disk.addFile(kFolder + "taken.txt", "taken");

    const RenameCheck check = checkRenameRows(input, disk, "A1");
    ASSERT_EQ(check.marks.size(), std::size(rows));
    size_t marked = 0;
    for (size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].oldName + " -> " + rows[k].newName.substr(0, 20));
        EXPECT_EQ(markReasonText(check.marks[k]), rows[k].reason);
        EXPECT_EQ(check.marks[k].marked(), !rows[k].reason.empty());
        marked += !rows[k].reason.empty();
    }
    EXPECT_EQ(check.markedCount, marked);

    // The marking alone (the window's, over the table's cells in place) marks
    // the same rows for the same reasons, without a plan to run.
    FileTable table;
    for (const RowCase& r : rows) {
        table.appendRow(rowOfEntry(kFolder + r.oldName, false, r.oldName, ""));
        table.setCellText(table.rowCount() - 1, kNewNameColumn, r.newName);
    }
    // Also through a planner room that judged a larger batch before, one that
    // claimed every file and new name of these rows: the room keeps nothing.
    PlanScratch scratch;
    FileTable other;
    for (int round = 0; round < 3; ++round) {
        for (const RowCase& r : rows) {
            const std::string name = round == 0 ? r.oldName : std::to_string(round) + r.oldName;
            other.appendRow(rowOfEntry(kFolder + name, false, name, ""));
            other.setCellText(other.rowCount() - 1, kNewNameColumn, r.newName);
        }
    }
    checkRenameRows(other, disk, "A1", RenameCheckDepth::kMarks, &scratch);
    for (const RenameCheck& marking :
         {checkRenameRows(input, disk, "A1", RenameCheckDepth::kMarks),
          checkRenameRows(table, disk, "A1", RenameCheckDepth::kMarks),
          checkRenameRows(table, disk, "A1", RenameCheckDepth::kMarks, &scratch),
          checkRenameRows(table, disk, "A1", RenameCheckDepth::kMarks, &scratch)}) {
        ASSERT_EQ(marking.marks.size(), std::size(rows));
        for (size_t k = 0; k < std::size(rows); ++k)
            EXPECT_EQ(markReasonText(marking.marks[k]), rows[k].reason) << rows[k].oldName;
        EXPECT_EQ(marking.markedCount, marked);
        EXPECT_TRUE(marking.plan.moves.empty());
        EXPECT_EQ(marking.plan.refused, check.plan.refused);
        EXPECT_EQ(marking.rowOfRequest, check.rowOfRequest);
    }

    // The plan of the marking, run: every unmarked row's file is under its new
    // name with its content, every marked row's file where it was.
    const RunResult result = runPlan(OperationKind::kRename, "A1", check.plan, {}, disk);
    EXPECT_EQ(result.end, RunResult::End::kCompleted);
    EXPECT_TRUE(result.failures.empty());
    const auto files = disk.files();
    for (const RowCase& r : rows) {
        if (r.oldName == "gone.txt") continue;
        SCOPED_TRACE(r.oldName);
        const std::string& where = r.reason.empty() ? r.newName : r.oldName;
        const auto it = files.find(kFolder + where);
        ASSERT_NE(it, files.end());
        EXPECT_EQ(it->second, r.oldName);
    }
    EXPECT_EQ(files.at(kFolder + "taken.txt"), "taken");
}

TEST(ConflictMarking, TableRowsAreReadAsTheRunReadsThem) {
    FileTable table;
    table.appendRow(rowOfEntry("D:\\p\\IMG_1.JPG", false, "IMG_1", ".JPG"));
    table.setCellText(0, kNewNameColumn, "photo");
    table.setCellText(0, kExtensionColumn, ".jpeg");
    const RenameRow row = renameRowOf(table, 0);
    EXPECT_EQ(row.folder, "D:\\p\\");
    EXPECT_EQ(row.oldName, "IMG_1.JPG");
    EXPECT_EQ(row.newName, "photo.jpeg");
}

}  // namespace
}  // namespace qv
