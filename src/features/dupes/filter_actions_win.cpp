// The filter window's context menu of the duplicates table and what it does:
// the keep rules, moving copies aside, hard links, the undo and the export.
#include "features/dupes/filter_window_win.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "winfile/recycle_win.h"
#include "base/failure_report.h"
#include "base/text936.h"
#include "features/dupes/deletion_plan.h"
#include "features/dupes/duplicate_actions_win.h"
#include "features/dupes/duplicates_export.h"
#include "features/dupes/duplicate_grouping.h"
#include "features/dupes/file_digest_win.h"
#include "features/dupes/keep_rules.h"
#include "features/dupes/move_aside.h"
#include "winui/failure_report_win.h"
#include "winui/path_list_host_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "winui/ui_win.h"
#include "winfile/walker_win.h"
#include "winfile/worker_pool_win.h"
#include "fileops/operation_journal_win.h"
#include "fileops/operation_log.h"
#include "fileops/operation_runner_win.h"
#include "features/dupes/filter_window_parts_win.h"

namespace qv {

using namespace filter_parts;

namespace {

KeepRule keepRuleOf(int menuId) {
    switch (menuId) {
        case F::kMenu每组保留最旧的: return KeepRule::kOldest;
        case F::kMenu每组保留路径最短的: return KeepRule::kShortestPath;
        case F::kMenu每组保留路径最长的: return KeepRule::kLongestPath;
        case F::kMenu每组保留位于储存目录中的: return KeepRule::kInSaveDirectory;
        default: return KeepRule::kNewest;
    }
}

// The local time of a last-write time as the export shows it.
std::string localTimeText(std::uint64_t ticks) {
    FILETIME utc = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local;
    SYSTEMTIME t;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &t))
        return std::string();
    char text[32];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return text;
}

// What the recovery of a cut-off operation did, shown in one message box.
class RecoveryReport : public OperationHost {
  public:
    bool closed() const override { return false; }
    void pumpIfDue() override {}
    void logLine(const std::string& text) override {
        if (text != kLogRuleLine) lines_.push_back(text);
    }
    void filesMoved(const std::vector<std::pair<std::string, std::string>>&) override {}
    void undoAvailabilityChanged(bool) override {}
    void show() const {
        if (lines_.empty()) return;
        std::string text;
        for (const std::string& line : lines_) text += (text.empty() ? "" : "\r\n") + line;
        timedMessageBox(text, MB_OK, kProgramTitle);
    }

  private:
    std::vector<std::string> lines_;
};

}  // namespace


// ---- The context menu of the duplicates table -----------------------------

// The keep rules while "一键保留" may be used (once per grouping, as it); the
// file actions when a grouping left rows; the export after any grouping; the
// undo when the program's last operation is the filter's and can be undone.
HMENU FilterWindow::contextMenu() {
    if (!contextMenu_) return nullptr;
    const bool idle = !deleting_ && !runUnderWay_;
    const bool keep = idle && IsWindowEnabled(control(kId按钮3)) != FALSE;
    const bool act = idle && groupedRun_ > 0 && !duplicates_.empty();
    for (const MenuEntry& entry : kMenuEntries) {
        bool on = idle;
        if (entry.id <= kMenu每组保留位于储存目录中的) on = keep;
        if (entry.id == kMenu移动到储存目录 || entry.id == kMenu替换为硬链接) on = act;
        if (entry.id == kMenu导出列表) on = idle && groupedRun_ > 0;
        if (entry.id == kMenu撤销上次操作) on = idle && duplicateUndoAvailable();
        EnableMenuItem(contextMenu_, static_cast<UINT>(entry.id),
                       MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    }
    return contextMenu_;
}

void FilterWindow::onContextMenu(int x, int y) {
    if (x == -1 && y == -1) {  // the menu key: at the table's top left corner
        RECT r;
        GetWindowRect(control(kId超级列表框2), &r);
        x = r.left;
        y = r.top;
    }
    HMENU menu = contextMenu();
    if (!menu) return;
    const int chosen = static_cast<int>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, hwnd_, nullptr));
    if (chosen != 0) SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

std::string FilterWindow::saveDirectory() const {
    const PathListHost* main = PathListHost::ofWindow(mainWindow_);
    return main ? main->saveDirectory() : std::string();
}

// A keep rule: one row of every group leaves the table, as "一键保留" takes
// one, chosen by the rule; the kept rows' order and the title as there.
void FilterWindow::onKeepRule(int menuId) {
    if (deleting_ || runUnderWay_ || !IsWindowEnabled(control(kId按钮3))) return;
    const KeepRule rule = keepRuleOf(menuId);
    const KeepOutcome outcome = keepByRule(duplicates_, listed_, rule, saveDirectory());
    showDuplicateRows();
    setColumnTitle(kId超级列表框2, duplicatesTitle(duplicates_.size()));
    EnableWindow(control(kId按钮3), FALSE);
    if (rule == KeepRule::kInSaveDirectory && outcome.groupsOutsideSaveDirectory > 0)
        timedMessageBox(groupsOutsideSaveDirectoryMessage(outcome.groupsOutsideSaveDirectory), 0,
                        kProgramTitle);
}

void FilterWindow::recoverCutOffOperation() {
    if (!journalAwaitsRecovery()) return;
    RecoveryReport report;
    OperationRunner runner(report);
    runner.recoverLastOperation();
    report.show();
}

void FilterWindow::takeOutDone(const std::vector<bool>& done, std::size_t rowsBefore) {
    // The actions that change the table wait while a run goes on, so its rows
    // are still those of the plan.
    if (duplicates_.size() == rowsBefore) {
        DuplicateTable left;
        for (std::size_t i = 0; i < duplicates_.size(); ++i) {
            if (i >= done.size() || !done[i]) left.push_back(std::move(duplicates_[i]));
        }
        duplicates_.swap(left);
    }
    showDuplicateRows();
    setColumnTitle(kId超级列表框2, duplicatesTitle(duplicates_.size()));
}

namespace {

void reportJournalTrouble(const DuplicateRunOutcome& outcome) {
    if (outcome.count == 0) {
        timedMessageBox("无法写入操作记录，本次没有改动任何文件：\r\n" + journalPathText(), MB_OK,
                        kProgramTitle);
    } else {
        timedMessageBox("写入操作记录失败，操作已在中途停止，已改动的文件已按记录结束：\r\n" +
                            journalPathText(),
                        MB_OK, kProgramTitle);
    }
}

}  // namespace

// "移动到储存目录": every file still listed that passes the deletion's checks
// moves into the save directory under the mirror of its path; its row leaves
// the table. The others stay and are reported.
void FilterWindow::onMoveAside() {
    if (deleting_ || runUnderWay_ || groupedRun_ == 0) return;
    recoverCutOffOperation();
    if (destroyed_) return;
    const std::string save = saveDirectory();
    // Never a folder relative to whatever drive or folder is current.
    if (!mirrorPathOf(save + "\\x") || !isDirectory(save)) {
        timedMessageBox(kNoSaveDirectoryMessage + save, MB_OK, kProgramTitle);
        return;
    }
    const DeletionPlan plan = planDeletion(listed_, groupedRun_, duplicates_);
    deleting_ = true;
    const std::size_t rowsBefore = duplicates_.size();
    const DuplicateRunOutcome outcome = moveAsideRun(plan, save, [this] {
        pumpMessagesIfDue();
        return !destroyed_;
    });
    deleting_ = false;
    if (destroyed_) return;
    if (outcome.journalFailed) {
        if (outcome.count > 0) recoverCutOffOperation();
        reportJournalTrouble(outcome);
    }
    takeOutDone(outcome.done, rowsBefore);
    showFailureReport(outcome.failures, "移动完毕，但有 " +
                                            std::to_string(outcome.failures.count()) +
                                            " 个文件未能移动，仍留在列表中：");
}

// "替换为硬链接": every copy still listed that passes the checks becomes a
// hard link to an equal kept file of its group; its row leaves the table.
void FilterWindow::onLinks() {
    if (deleting_ || runUnderWay_ || groupedRun_ == 0) return;
    recoverCutOffOperation();
    if (destroyed_) return;
    const DeletionPlan plan = planDeletion(listed_, groupedRun_, duplicates_);
    deleting_ = true;
    const std::size_t rowsBefore = duplicates_.size();
    const DuplicateRunOutcome outcome = linksRun(plan, [this] {
        pumpMessagesIfDue();
        return !destroyed_;
    });
    deleting_ = false;
    if (destroyed_ || outcome.abandoned) return;
    if (outcome.journalFailed) {
        if (outcome.count > 0) recoverCutOffOperation();
        reportJournalTrouble(outcome);
    }
    takeOutDone(outcome.done, rowsBefore);
    showFailureReport(outcome.failures, "替换完毕，但有 " +
                                            std::to_string(outcome.failures.count()) +
                                            " 个文件未能替换为硬链接，仍留在列表中：");
}

// "撤销上次操作": the filter's last operation undone, and one message that
// says what was done and what was not.
void FilterWindow::onUndo() {
    if (deleting_ || runUnderWay_) return;
    recoverCutOffOperation();
    if (destroyed_) return;
    deleting_ = true;
    const DuplicateUndoOutcome outcome = undoLastDuplicateOperation([this] {
        pumpMessagesIfDue();
        return !destroyed_;
    });
    deleting_ = false;
    if (destroyed_) return;
    if (outcome.journalFailed) {
        recoverCutOffOperation();
        timedMessageBox("写入操作记录失败，撤销未能完成：\r\n" + journalPathText(), MB_OK,
                        kProgramTitle);
        return;
    }
    if (!outcome.undone) return;
    if (outcome.failures.empty()) {
        timedMessageBox(outcome.summary, MB_OK, kProgramTitle);
    } else {
        showFailureReport(outcome.failures, outcome.summary + "；但有 " +
                                                std::to_string(outcome.failures.count()) +
                                                " 个文件未能撤销：");
    }
}

// "导出列表…": the groups of the last grouping as CSV, to the file the user
// names in the standard save dialog. Paths of any length: the dialog's buffer
// holds the system's longest path, and the file is written through the long form.
void FilterWindow::onExport() {
    if (deleting_ || runUnderWay_ || groupedRun_ == 0) return;
    std::vector<wchar_t> name(32768, L'\0');
    const wchar_t initial[] = L"重复文件列表.csv";
    std::copy(std::begin(initial), std::end(initial), name.begin());
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = hwnd_;
    dialog.lpstrFilter = L"CSV 文件 (*.csv)\0*.csv\0所有文件 (*.*)\0*.*\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrDefExt = L"csv";
    dialog.Flags =
        OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!GetSaveFileNameW(&dialog) || destroyed_) return;
    std::string path;
    if (!textOf(std::wstring_view(name.data()), path)) {
        timedMessageBox("无法导出：文件名含有无法识别的字符", MB_OK, kProgramTitle);
        return;
    }
    const std::string bytes =
        duplicatesCsv(listed_, groupedRun_, duplicates_, &localTimeText, &duplicateFileFates());
    HANDLE file = CreateFileW(longPathOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    bool written = file != INVALID_HANDLE_VALUE;
    DWORD error = written ? 0 : GetLastError();
    for (std::size_t at = 0; written && at < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1u << 20));
        DWORD done = 0;
        written = WriteFile(file, bytes.data() + at, chunk, &done, nullptr) && done > 0;
        if (!written) error = GetLastError();
        at += done;
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!written)
        timedMessageBox("无法导出到 " + path + "：" + systemErrorText(error), MB_OK, kProgramTitle);
}

}  // namespace qv
