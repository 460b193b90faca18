// The workbench's commands: the sorts of the context menu, numbering, the
// affix, removal and extension rules, the rename run and the undo, the regular
// expression, letter case and template rules, and what the operation runner and
// the distribution panel ask of the window.
#include "features/workbench/workbench_window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>

#include "base/failure_report.h"
#include "base/key_table.h"
#include "features/workbench/distribution/ranges.h"
#include "winui/left_out_names_win.h"
#include "winui/path_list_host_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"
#include "features/workbench/photo_date_win.h"
#include "features/workbench/letter_case.h"
#include "fileops/move_plan.h"
#include "features/workbench/name_template.h"
#include "features/workbench/regex_replace.h"
#include "features/workbench/rule_dialogs_win.h"
#include "features/workbench/rules.h"
#include "features/workbench/workbench_window_parts_win.h"

namespace qv {

using namespace workbench_parts;

namespace {

using W = WorkbenchWindow;

constexpr int kAnswerYes = IDYES - 1;

// What the rule dialogs showed last, for the next time they open.
RegexQuery g_lastRegex;
std::string g_lastTemplate = "{拍摄日期:yyyyMMdd_HHmmss}_{序号:1,3}";

// The dates of the rows' files, read through the wide file layer when the
// template asks for them: the times of the file in local time, and the
// photo's date from its Exif data.
class FileRowDates : public RowDates {
  public:
    explicit FileRowDates(const FileTable& table) : table_(table) {}

    std::optional<DateTimeParts> date(int row, TemplateDate which) override {
        const std::string file = table_.sourceFile(row);
        if (which == TemplateDate::kTaken) return photoTakenDateOfFile(file);
        if (row != timesRow_) {
            timesRow_ = row;
            timesRead_ = GetFileAttributesExW(longPathOf(file).c_str(), GetFileExInfoStandard,
                                              &times_) != FALSE;
        }
        if (!timesRead_) return std::nullopt;
        return localParts(which == TemplateDate::kModified ? times_.ftLastWriteTime
                                                           : times_.ftCreationTime);
    }

  private:
    static std::optional<DateTimeParts> localParts(const FILETIME& time) {
        SYSTEMTIME utc, local;
        if (!FileTimeToSystemTime(&time, &utc) ||
            !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
            return std::nullopt;
        DateTimeParts parts;
        parts.year = local.wYear;
        parts.month = local.wMonth;
        parts.day = local.wDay;
        parts.hour = local.wHour;
        parts.minute = local.wMinute;
        parts.second = local.wSecond;
        return parts;
    }

    const FileTable& table_;
    int timesRow_ = -1;
    bool timesRead_ = false;
    WIN32_FILE_ATTRIBUTE_DATA times_ = {};
};

}  // namespace

// ---- Context menu 功能列表 -----------------------------------------------

// A sort by the new-name cells: whole rows move, their pending tests with them.
void WorkbenchWindow::sortRows(SortOrder order) {
    const int rows = table_.rowCount();
    TextList keys;
    keys.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) keys.push_back(table_.cellText(row, kNewNameColumn));
    const std::vector<int> newOrder = sortedRowOrder(keys, order);
    if (!table_.reorderRows(newOrder)) return;
    if (pendingCount_ > 0 && newOrder.size() == pathTests_.size()) {
        std::vector<PathTest> tests(pathTests_.size());
        TextList entries(explicitEntries_.size());
        for (size_t k = 0; k < newOrder.size(); ++k) {
            const size_t from = static_cast<size_t>(newOrder[k]);
            tests[k] = pathTests_[from];
            if (tests[k] == PathTest::kPendingExplicit)
                entries[k] = std::move(explicitEntries_[from]);
        }
        pathTests_ = std::move(tests);
        explicitEntries_ = std::move(entries);
        resolveCursor_ = 0;
    }
    refreshTable();
}

void WorkbenchWindow::on按数字排列Selected() { sortRows(SortOrder::kNumber); }
void WorkbenchWindow::on按文本排列Selected() { sortRows(SortOrder::kText); }
void WorkbenchWindow::on按日期排列Selected() { sortRows(SortOrder::kDate); }
void WorkbenchWindow::on按逻辑排列Selected() { sortRows(SortOrder::kLogical); }

void WorkbenchWindow::on刷新列表单Selected() { reload(false); }

void WorkbenchWindow::on刷新列表全Selected() { reload(true); }

// ---- Numbering ----------------------------------------------------------

NumberingScheme WorkbenchWindow::checkedScheme() const {
    std::array<bool, kNumberingSchemeCount> checked{};
    for (size_t i = 0; i < kSchemeButtons.size(); ++i)
        checked[i] = isChecked(control(kSchemeButtons[i]));
    return selectedScheme(checked);
}

void WorkbenchWindow::numberRowsWith(const NumberingPattern& pattern) {
    const NumberingScheme scheme = checkedScheme();
    HWND box = scheme == NumberingScheme::kNone ? nullptr
                                                : control(kStartBoxes[static_cast<size_t>(scheme)]);
    if (auto next = numberRows(table_, scheme, box ? windowText(box) : std::string(), pattern)) {
        setWindowText(box, *next);
    }
    refreshTable();
}

void WorkbenchWindow::resetStartBox(NumberingScheme scheme) {
    setWindowText(control(kStartBoxes[static_cast<size_t>(scheme)]), startBoxResetText(scheme));
}

std::string WorkbenchWindow::boxText(int id) const { return windowText(control(id)); }

void WorkbenchWindow::onN文件名按钮Click() { numberRowsWith(numberSpaceName()); }
void WorkbenchWindow::onN文件名2Click() { numberRowsWith(numberDotName()); }
void WorkbenchWindow::on按钮3Click() { numberRowsWith(numberSeparatorName(boxText(kId编辑框6))); }
void WorkbenchWindow::on按钮4Click() {
    numberRowsWith(numberEnclosedName(boxText(kId编辑框7), boxText(kId编辑框8)));
}
void WorkbenchWindow::onN文件名按钮1Click() { numberRowsWith(numberOnly(boxText(kId去除框1))); }

void WorkbenchWindow::on编辑框1LeftButtonDown() { resetStartBox(NumberingScheme::kI); }
void WorkbenchWindow::on编辑框2LeftButtonDown() { resetStartBox(NumberingScheme::kII); }
void WorkbenchWindow::on编辑框3LeftButtonDown() { resetStartBox(NumberingScheme::kIII); }
void WorkbenchWindow::on编辑框4LeftButtonDown() { resetStartBox(NumberingScheme::kIV); }
void WorkbenchWindow::on编辑框5LeftButtonDown() { resetStartBox(NumberingScheme::kV); }

// ---- Affix, removal and extension rules ---------------------------------

void WorkbenchWindow::on按钮8Click() {
    appendAffix(table_, boxText(kId编辑框20));
    refreshTable();
}

void WorkbenchWindow::on按钮6Click() {
    prependAffix(table_, boxText(kId编辑框11));
    refreshTable();
}

void WorkbenchWindow::on按钮5Click() {
    encloseName(table_, boxText(kId编辑框10), boxText(kId编辑框9));
    refreshTable();
}

void WorkbenchWindow::on初始按钮Click() {
    resetNewNames(table_);
    refreshTable();
}

void WorkbenchWindow::on去除按钮Click() {
    removeTextRule(table_, boxText(kId去除框));
    refreshTable();
}

void WorkbenchWindow::on去除按钮1Click() {
    removeLeftRule(table_, boxText(kId编辑框12));
    refreshTable();
}

void WorkbenchWindow::on去除按钮2Click() {
    removeRightRule(table_, boxText(kId编辑框13));
    refreshTable();
}

void WorkbenchWindow::on去除按钮3Click() {
    keepBeforeMarkerRule(table_, boxText(kId编辑框14));
    refreshTable();
}

void WorkbenchWindow::on去除按钮4Click() {
    keepAfterMarkerRule(table_, boxText(kId编辑框15));
    refreshTable();
}

void WorkbenchWindow::on去除按钮5Click() {
    removeMiddleRule(table_, boxText(kId编辑框16), boxText(kId编辑框17));
    refreshTable();
}

void WorkbenchWindow::on去除按钮6Click() {
    keepMiddleRule(table_, boxText(kId编辑框19), boxText(kId编辑框18));
    refreshTable();
}

void WorkbenchWindow::on去除按钮7Click() {
    keepMiddleFromEndRule(table_, boxText(kId编辑框22), boxText(kId编辑框21));
    refreshTable();
}

void WorkbenchWindow::on按钮1Click() {
    on超级列表框1SelectionChanged();  // the list view's selection as it is now
    if (auto box = setSelectedExtension(table_, boxText(kId编辑框23))) {
        setWindowText(control(kId编辑框23), *box);
    }
    refreshTable();
}

void WorkbenchWindow::on按钮2Click() {
    on超级列表框1SelectionChanged();
    clearSelectedExtension(table_);
    refreshTable();
}

void WorkbenchWindow::on按钮11Click() {
    if (auto box = setAllExtensions(table_, boxText(kId编辑框23))) {
        setWindowText(control(kId编辑框23), *box);
    }
    refreshTable();
}

// ---- The rename run -----------------------------------------------------

void WorkbenchWindow::setStopHookForTests(std::function<bool(int, size_t)> hook) {
    OperationRunner::setStopHookForTests(std::move(hook));
}

// Every row's file moved to path cell + new name + extension cell. The rows
// are read once, at the start, and marked with a fresh look at the disk; the
// marking's plan is the plan the run executes. With marked rows, one question
// first: their count and the first five with their reasons; Yes renames the
// others, No nothing.
void WorkbenchWindow::on重命名按钮Click() {
    if (runner_.busy()) return;
    OperationRunner::Busy busy(runner_);
    stopBackgroundListing();  // the run lists the folders anew
    pauseResolveTimer();
    pumpMessagesIfDue();
    if (destroyed_) return;
    runner_.recoverIfCutOff();
    if (destroyed_) return;

    resolveAllPathCells();
    const std::vector<RenameRow> rows = renameRows();
    const std::string runId = newRunId();
    const FolderListingProbe names([this] {
        if (!destroyed_) pumpMessagesIfDue();
    });
    RenameCheck check = checkRenameRows(rows, names, runId);
    if (destroyed_) return;  // closed while the names were looked up: nothing moved
    showMarks(check.marks, check.markedCount);
    InvalidateRect(control(kId超级列表框1), nullptr, FALSE);
    if (check.markedCount > 0) {
        FailureList marked;
        for (size_t k = 0; k < rows.size(); ++k) {
            if (!check.marks[k].marked()) continue;
            marked.add(rows[k].oldName + " → " + rows[k].newName, markReasonText(check.marks[k]));
        }
        const std::string question = marked.message("有 " + std::to_string(check.markedCount) +
                                                    " 行的新文件名无法使用，这些行不会重命名：") +
                                     "\r\n\r\n是否重命名其余的行？";
        if (timedMessageBox(question, MB_YESNO, kProgramTitle) != kAnswerYes || destroyed_) {
            resumeResolveTimer();
            return;
        }
    }
    runner_.runRename(check.requests, check.plan, runId);
    if (destroyed_) return;
    forgetListedNames();  // files moved
    refreshTable();
}

void WorkbenchWindow::on撤销上次操作Selected() {
    stopBackgroundListing();  // the undo lists the folders anew
    runner_.undoLast();
    if (destroyed_) return;
    forgetListedNames();
    markProbe_ = runner_.takeListingAfterUndo();  // the undo's own, when it can serve
    refreshTable();
}

// ---- Regular expressions, letter case, templates --------------------------

void WorkbenchWindow::on正则替换Selected() {
    RegexQuery query = g_lastRegex;
    if (!regexReplaceDialog(hwnd_, query) || destroyed_) return;
    g_lastRegex = query;
    const RegexReplaceResult result =
        regexReplaceRule(table_, query.pattern, query.replacement, query.ignoreCase);
    if (result.tooComplex) {
        timedMessageBox("这个表达式对某些文件名过于复杂，匹配超出了限度，新文件名没有改动。"
                        "请改用更简单的表达式（例如不要重复一个本身可重复的分组，如 (a+)*）。"
                        "超出限度的文件名：\r\n" +
                            result.reason,
                        MB_OK, kProgramTitle);
        return;
    }
    if (!result.applied) {
        timedMessageBox("正则表达式有误，新文件名没有改动：\r\n" + result.reason, MB_OK,
                        kProgramTitle);
        return;
    }
    refreshTable();
}

void WorkbenchWindow::on全部大写Selected() {
    letterCaseRule(table_, LetterCase::kUpper);
    refreshTable();
}

void WorkbenchWindow::on全部小写Selected() {
    letterCaseRule(table_, LetterCase::kLower);
    refreshTable();
}

void WorkbenchWindow::on每词首字母大写Selected() {
    letterCaseRule(table_, LetterCase::kWordStart);
    refreshTable();
}

// The template builds every row's new name; a row without a date the template
// names keeps its new name, and one message says how many.
void WorkbenchWindow::on按模板命名Selected() {
    std::string text = g_lastTemplate;
    if (!nameTemplateDialog(hwnd_, text) || destroyed_) return;
    g_lastTemplate = text;
    const TemplateParse parse = parseNameTemplate(text);
    if (!parse.parsed) {
        timedMessageBox("模板有误，新文件名没有改动：\r\n" + parse.reason, MB_OK, kProgramTitle);
        return;
    }
    const NameTemplate& tmpl = *parse.parsed;
    if (tmpl.uses(TemplateDate::kModified) || tmpl.uses(TemplateDate::kCreated) ||
        tmpl.uses(TemplateDate::kTaken))
        resolveAllPathCells();  // the files are read
    FileRowDates dates(table_);
    const TemplateRun run = nameTemplateRule(table_, tmpl, dates);
    refreshTable();
    if (run.noPhotoDate == 0 && run.noFileDate == 0) return;
    std::string message = "已按模板命名 " + std::to_string(run.built) + " 行。";
    if (run.noPhotoDate > 0)
        message +=
            "\r\n有 " + std::to_string(run.noPhotoDate) + " 行的文件没有拍摄日期，新文件名未变。";
    if (run.noFileDate > 0)
        message +=
            "\r\n有 " + std::to_string(run.noFileDate) + " 行的文件无法读取日期，新文件名未变。";
    timedMessageBox(message, MB_OK, kProgramTitle);
}

// ---- What the runner and the distribution panel ask of the window --------

void WorkbenchWindow::pumpIfDue() { pumpMessagesIfDue(); }

void WorkbenchWindow::undoAvailabilityChanged(bool available) {
    if (功能列表_) {
        EnableMenuItem(功能列表_, kMenu撤销上次操作,
                       MF_BYCOMMAND | (available ? MF_ENABLED : MF_GRAYED));
    }
}

// Rows showing a file at one of the keys (pathKey) show it at its new path.
void WorkbenchWindow::filesMoved(const std::vector<std::pair<std::string, std::string>>& moved) {
    if (moved.empty()) return;
    forgetListedNames();
    KeyTable<size_t> byKey;  // where each moved file went: its index in `moved`
    byKey.reserve(moved.size());
    std::string key;
    for (size_t i = 0; i < moved.size(); ++i) {
        key.clear();
        appendPathKey(key, moved[i].first);
        const auto [at, added] = byKey.tryEmplace(key, i);
        if (!added) *at = i;  // the last move of a file counts
    }
    const int rows = table_.rowCount();
    for (int row = 0; row < rows; ++row) {
        key.clear();
        appendPathKey(key, table_.sourceFile(row));
        const size_t* found = byKey.find(key);
        if (!found) continue;
        const std::string& entry = moved[*found].second;
        table_.replaceRow(row, rowOfEntry(entry, false, fileNameOf(entry, false), extensionOf(entry)));
        const size_t i = static_cast<size_t>(row);
        if (i < pathTests_.size() && pathTests_[i] != PathTest::kDone) {
            pathTests_[i] = PathTest::kDone;
            explicitEntries_[i] = std::string();
            --pendingCount_;
        }
    }
    // Marked again once the undo is over (its handler refreshes the table),
    // not here as well: a marking of every row is the costly part.
    marksStale_ = true;
}

DistributionCells WorkbenchWindow::rowCells(int row) {
    resolvePathCell(row);
    return {table_.cellText(row, kPathColumn), table_.cellText(row, kNameColumn),
            table_.cellText(row, kNewNameColumn), table_.cellText(row, kExtensionColumn)};
}

// The only writer of the log box: the caret goes after the last character
// (positions count UTF-16 units), is scrolled into view, and the text with
// CR LF replaces the empty selection.
void WorkbenchWindow::appendLogLine(const std::string& text) { appendLogLines({text}); }

// Several lines go in with one replacement: each costs the box a few
// milliseconds under Wine, whatever its length.
void WorkbenchWindow::appendLogLines(const std::vector<std::string>& lines) {
    HWND box = control(kId编辑框24);
    if (!box || lines.empty()) return;
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    const LRESULT end = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(end), end);
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
    const std::wstring wide = wideOf(text);
    SendMessageW(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
}

}  // namespace qv
