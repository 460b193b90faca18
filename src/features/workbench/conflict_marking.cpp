#include "features/workbench/conflict_marking.h"

#include <optional>
#include <utility>

#include "base/key_table.h"
#include "base/text936.h"
#include "base/text_codec.h"
#include "features/workbench/path_test.h"

namespace qv {

namespace {

bool isForbiddenUnit(char16_t c) {
    if (c < 0x20) return true;
    switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            return false;
    }
}

char16_t asciiUpperUnit(char16_t c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }

// The part before the first dot, without the blanks that end it, is one of
// the devices: CON, PRN, AUX, NUL, COM1-9, LPT1-9 (and COM or LPT with a
// superscript 1, 2 or 3, which the system also takes for a device).
bool isDeviceName(const std::u16string& name) {
    size_t end = name.find(u'.');
    if (end == std::u16string::npos) end = name.size();
    while (end > 0 && name[end - 1] == u' ') --end;
    if (end != 3 && end != 4) return false;  // every name but a few stops here
    char16_t base[4];
    for (size_t k = 0; k < end; ++k) base[k] = asciiUpperUnit(name[k]);
    const std::u16string_view head(base, 3);
    if (end == 3) return head == u"CON" || head == u"PRN" || head == u"AUX" || head == u"NUL";
    if (head != u"COM" && head != u"LPT") return false;
    const char16_t d = base[3];
    return (d >= u'1' && d <= u'9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
}

}  // namespace

std::string nameFaultText(NameFault fault) {
    switch (fault) {
        case NameFault::kNone:
            return std::string();
        case NameFault::kUnspellable:
            return "新文件名含有被截断的字符";
        case NameFault::kEmpty:
            return "新文件名为空";
        case NameFault::kBadCharacter:
            return "文件名含有不允许的字符";
        case NameFault::kDeviceName:
            return "文件名是系统保留的设备名";
        case NameFault::kTrailingDotSpace:
            return "文件名以点或空格结尾";
        case NameFault::kNameTooLong:
            return "文件名超过 255 个字符";
        case NameFault::kPathTooLong:
            return "路径超过 32767 个字符";
        case NameFault::kNotFullPath:
            return "所在文件夹不是完整的本地路径";
        case NameFault::kNoSuchFolder:
            return "新文件名中的子文件夹不存在";
    }
    return std::string();
}

namespace {

// What a name's fault needs of its folder, found once for a run of rows in
// one folder.
struct FolderFacts {
    bool spells = false;
    size_t units = 0;  // UTF-16 units
    // A full path on a drive: the path test of the rename run passes for
    // every name of this folder that passes the name checks (such a name holds
    // no ":", "" or "/").
    bool full = false;
};

FolderFacts factsOf(std::string_view folder) {
    FolderFacts facts;
    std::u16string wide;
    facts.spells = textToUtf16(folder, wide);
    facts.units = wide.size();
    facts.full = passesPathTest(std::string(folder) + "a");
    return facts;
}

// `keptEnd`: the name ends in the character the file's own name ends in now.
NameFault nameFaultIn(const FolderFacts& folder, std::string_view name, std::u16string& wide,
                      bool keptEnd = false) {
    if (!textToUtf16(name, wide)) return NameFault::kUnspellable;
    if (wide.empty()) return NameFault::kEmpty;
    for (char16_t c : wide)
        if (isForbiddenUnit(c)) return NameFault::kBadCharacter;
    if (isDeviceName(wide)) return NameFault::kDeviceName;
    if ((wide.back() == u'.' || wide.back() == u' ') && !keptEnd)
        return NameFault::kTrailingDotSpace;
    if (wide.size() > kLongestNameUnits) return NameFault::kNameTooLong;
    if (!folder.spells) return NameFault::kUnspellable;
    // The long form adds "\\?\" in front.
    if (4 + folder.units + wide.size() > kLongestPathUnits) return NameFault::kPathTooLong;
    if (!folder.full) return NameFault::kNotFullPath;
    return NameFault::kNone;
}

}  // namespace

NameFault nameFaultOf(std::string_view folder, std::string_view name) {
    std::u16string wide;
    return nameFaultIn(factsOf(folder), name, wide);
}

namespace {

// The fault of the subfolder part of a new name ("a\b\", up to and with its
// last "\"): each folder name is judged as a file name, and the folder must be
// there.
NameFault subfolderFault(const std::string& folder, std::string_view sub, const NameProbe& probe,
                         std::u16string& wide) {
    size_t start = 0;
    for (size_t i = 0; i < sub.size();) {
        const size_t length = charLengthAt(sub, i);
        if (length == 1 && sub[i] == '\\') {
            const std::string_view part = sub.substr(start, i - start);
            if (part.empty()) return NameFault::kEmpty;
            if (!textToUtf16(part, wide)) return NameFault::kUnspellable;
            for (char16_t c : wide)
                if (isForbiddenUnit(c)) return NameFault::kBadCharacter;
            if (isDeviceName(wide)) return NameFault::kDeviceName;
            if (wide.back() == u'.' || wide.back() == u' ') return NameFault::kTrailingDotSpace;
            if (wide.size() > kLongestNameUnits) return NameFault::kNameTooLong;
            start = i + 1;
        }
        i += length;
    }
    const std::string target = folder + std::string(sub.substr(0, sub.size() - 1));
    const std::optional<MovedFileId> held = probe.identity(target);
    if (held ? !held->folder : !probe.exists(target)) return NameFault::kNoSuchFolder;
    return NameFault::kNone;
}

}  // namespace

namespace {

// a + b in one allocation (operator+ copies a and then grows the copy).
std::string joined(std::string_view a, std::string_view b) {
    std::string text;
    text.reserve(a.size() + b.size());
    text.append(a).append(b);
    return text;
}

}  // namespace

RenameRow renameRowOf(const FileTable& table, int row) {
    RenameRow r;
    r.folder = table.cellText(row, kPathColumn);
    table.appendLoadedName(row, r.oldName);
    table.appendNewName(row, r.newName);
    return r;
}

std::string markReasonText(const RowMark& mark) {
    if (mark.fault != NameFault::kNone) return nameFaultText(mark.fault);
    return failureReasonText(mark.failure);
}

namespace {

// A row's three texts, valid while the row is looked at.
struct RowTexts {
    std::string_view folder, oldName, newName;
};

// checkRenameRows over `count` rows that rowOf(k, texts) gives; pathsOf(k,
// from, to) writes row k's two full paths (folder + old name, folder + new
// name).
template <class RowOf, class PathsOf>
RenameCheck checkRows(size_t count, RowOf rowOf, PathsOf pathsOf, const NameProbe& probe,
                      std::string_view runId, RenameCheckDepth depth, PlanScratch* scratch) {
    const bool withPlan = depth == RenameCheckDepth::kMarksAndPlan;
    RenameCheck check;
    check.marks.resize(count);
    if (withPlan) check.requests.reserve(count);
    check.rowOfRequest.reserve(count);
    std::u16string wide;
    // The facts of each folder, found once (rows come folder by folder, or,
    // once sorted, from a few folders in turn).
    KeyTable<FolderFacts> factsByFolder;
    std::string_view lastFolder;
    const FolderFacts* folder = nullptr;
    RowTexts row;
    for (size_t k = 0; k < count; ++k) {
        rowOf(k, row);
        if (row.newName == row.oldName) {
            // Asks for nothing: a name already on the disk is not judged.
        } else {
            const size_t subSize = folderPartOf(row.newName).size();
            if (subSize > 0) {
                // Into a subfolder: rare, judged on its own.
                const std::string rowFolder(row.folder);
                const std::string_view sub = row.newName.substr(0, subSize);
                NameFault fault = subfolderFault(rowFolder, sub, probe, wide);
                if (fault == NameFault::kNone) {
                    fault = nameFaultIn(factsOf(rowFolder + std::string(sub)),
                                        row.newName.substr(subSize), wide);
                }
                check.marks[k].fault = fault;
            } else {
                if (!folder || lastFolder != row.folder) {
                    folder = factsByFolder.find(row.folder);
                    if (!folder)
                        folder = factsByFolder.tryEmplace(row.folder, factsOf(row.folder)).first;
                    lastFolder = row.folder;
                }
                // A file whose name ends in a dot or a space (made on another
                // system) may keep that end: the disk holds such names, and
                // the run reaches them by their long form.
                const bool keptEnd = !row.oldName.empty() && !row.newName.empty() &&
                                     row.oldName.back() == row.newName.back() &&
                                     (row.oldName.back() == '.' || row.oldName.back() == ' ');
                check.marks[k].fault = nameFaultIn(*folder, row.newName, wide, keptEnd);
            }
            if (check.marks[k].fault != NameFault::kNone) continue;
        }
        if (withPlan) {
            check.requests.emplace_back(joined(row.folder, row.oldName),
                                        joined(row.folder, row.newName));
        }
        check.rowOfRequest.push_back(k);
    }
    if (withPlan) {
        check.plan = planMoves(check.requests, probe, TemporaryNames::kCyclesOnly, runId);
    } else {
        // The paths are made again when the planner asks, one request at a time.
        check.plan = refusedMoves(
            check.rowOfRequest.size(),
            [&](size_t request, std::string& from, std::string& to) {
                pathsOf(check.rowOfRequest[request], from, to);
            },
            probe, scratch);
    }
    for (const auto& [request, failure] : check.plan.refused)
        check.marks[check.rowOfRequest[request]].failure = failure;
    for (const RowMark& mark : check.marks)
        if (mark.marked()) ++check.markedCount;
    return check;
}

}  // namespace

RenameCheck checkRenameRows(const std::vector<RenameRow>& rows, const NameProbe& probe,
                            std::string_view runId, RenameCheckDepth depth) {
    return checkRows(
        rows.size(),
        [&](size_t k, RowTexts& texts) {
            texts = RowTexts{rows[k].folder, rows[k].oldName, rows[k].newName};
        },
        [&](size_t k, std::string& from, std::string& to) {
            from.assign(rows[k].folder).append(rows[k].oldName);
            to.assign(rows[k].folder).append(rows[k].newName);
        },
        probe, runId, depth, nullptr);
}

RenameCheck checkRenameRows(const FileTable& table, const NameProbe& probe, std::string_view runId,
                            RenameCheckDepth depth, PlanScratch* scratch) {
    std::string oldName, newName;
    return checkRows(
        static_cast<size_t>(table.rowCount()),
        [&](size_t k, RowTexts& texts) {
            const int row = static_cast<int>(k);
            oldName.clear();
            newName.clear();
            table.appendLoadedName(row, oldName);
            table.appendNewName(row, newName);
            texts = RowTexts{table.cellText(row, kPathColumn), oldName, newName};
        },
        [&](size_t k, std::string& from, std::string& to) {
            const int row = static_cast<int>(k);
            const std::string& folder = table.cellText(row, kPathColumn);
            table.appendLoadedName(row, from.assign(folder));
            table.appendNewName(row, to.assign(folder));
        },
        probe, runId, depth, scratch);
}

}  // namespace qv
