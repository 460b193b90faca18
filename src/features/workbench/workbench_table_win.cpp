// The workbench's file table on the screen: filling it, the rows marked
// before the run, the idle-time directory tests and the background listing.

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
#include "features/workbench/exif_date.h"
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

// The path title with the number of marked rows after the row count:
// "路径[12]  有 3 行无法重命名（红色）  Ps：...".
std::string markedPathColumnTitle(int rowCount, size_t marked) {
    std::string title = pathColumnTitle(rowCount);
    if (marked == 0) return title;
    const size_t close = title.find(']');
    return title.insert(close + 1, "  有 " + std::to_string(marked) + " 行无法重命名（红色）");
}

// The entries of a path list as the platform sees them, but for the plain
// directory test, which the window makes later (every entry counts as none).
// The name and the extension come from the text alone, as the path helpers
// would give them.
class DeferredInspector : public EntryInspector {
public:
    bool isPlainDirectory(const std::string&) const override { return false; }
    std::string nameOf(const std::string& entry) const override { return entryNameOf(entry); }
    std::string extensionOf(const std::string& entry) const override {
        return entryExtensionOf(entry);
    }
};

}  // namespace

// ---- The file table -----------------------------------------------------

void WorkbenchWindow::on超级列表框1GetDisplayInfo(LPARAM lParam, bool wide) {
    if (wide) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        if (info->item.mask & LVIF_TEXT) {
            if (info->item.iSubItem == kPathColumn) resolvePathCell(info->item.iItem);
            copyCellText(table_.cellText(info->item.iItem, info->item.iSubItem), info->item.pszText,
                         info->item.cchTextMax);
        }
    } else {
        auto* info = reinterpret_cast<NMLVDISPINFOA*>(lParam);
        if (info->item.mask & LVIF_TEXT) {
            if (info->item.iSubItem == kPathColumn) resolvePathCell(info->item.iItem);
            copyCellText(table_.cellText(info->item.iItem, info->item.iSubItem), info->item.pszText,
                         info->item.cchTextMax);
        }
    }
}

void WorkbenchWindow::on超级列表框1SelectionChanged() {
    LRESULT selected = SendMessageW(control(kId超级列表框1), LVM_GETNEXTITEM,
                                    static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0));
    table_.setSelectedRow(static_cast<int>(selected));
}

void WorkbenchWindow::on超级列表框1RightClick() {
    POINT at;
    GetCursorPos(&at);
    SetForegroundWindow(hwnd_);
    TrackPopupMenu(功能列表_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd_, nullptr);
    PostMessageW(hwnd_, WM_NULL, 0, 0);
}

void WorkbenchWindow::fillTable(const TextList& entries, bool filesOnly) {
    loadTable(table_, entries, DeferredInspector());
    notePendingPathTests(entries, filesOnly);
    showFilledRows();
}

void WorkbenchWindow::fillTableWithFiles(TextList files) {
    loadTableOfFiles(table_, std::move(files));
    notePendingPathTests(TextList(), true);
    showFilledRows();
}

void WorkbenchWindow::showFilledRows() {
    HWND list = control(kId超级列表框1);
    // Deleting every row also ends the list view's selection, as the table's.
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, static_cast<WPARAM>(table_.rowCount()), 0);
    if (auto quantity = quantityDefault(table_.rowCount())) {
        setWindowText(control(kId编辑框26), *quantity);
    }
    forgetListedNames();
    markRows();  // writes the path title
    InvalidateRect(list, nullptr, TRUE);
}

void WorkbenchWindow::refreshTable() {
    markRows();
    InvalidateRect(control(kId超级列表框1), nullptr, FALSE);
}

std::vector<RenameRow> WorkbenchWindow::renameRows() const {
    const int rows = table_.rowCount();
    std::vector<RenameRow> renameRows;
    renameRows.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) renameRows.push_back(renameRowOf(table_, row));
    return renameRows;
}

// The marking of the rows as they are now, with the path cells as the table
// shows them (a path cell that an idle-time directory test changes later marks
// the rows again). The folders' names are listed once and kept.
void WorkbenchWindow::markRows() {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!anyNameChanged()) {
        // Every row keeps its name, so none is marked; the folders are listed
        // meanwhile for the first change.
        showMarks(std::vector<RowMark>(static_cast<size_t>(table_.rowCount())), 0);
        if (!markProbe_) listNamesInBackground();
    } else {
        if (!markProbe_) markProbe_ = std::make_unique<FolderListingProbe>(nullptr);
        RenameCheck check =
            checkRenameRows(table_, *markProbe_, "0", RenameCheckDepth::kMarks, &markScratch_);
        showMarks(std::move(check.marks), check.markedCount);
    }
    QueryPerformanceCounter(&end);
    lastMarkingSeconds_ = static_cast<double>(end.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
}

// Whether a row's new full name (new-name and extension cells) differs from
// its name as loaded (name cell and the extension it was loaded with).
bool WorkbenchWindow::anyNameChanged() const {
    std::string oldName, newName;
    for (int row = 0; row < table_.rowCount(); ++row) {
        oldName.clear();
        newName.clear();
        table_.appendLoadedName(row, oldName);
        table_.appendNewName(row, newName);
        if (oldName != newName) return true;
    }
    return false;
}

void WorkbenchWindow::forgetListedNames() { markProbe_.reset(); }

void WorkbenchWindow::listNamesInBackground() {
    FolderList folders;
    for (int row = 0; row < table_.rowCount(); ++row)
        folders.add(table_.cellText(row, kPathColumn));
    markProbe_ = std::make_unique<FolderListingProbe>(nullptr);
    markProbe_->listAhead(folders.folders());
}

// What the marking has taken of the listing stays; a listing of which it took
// nothing is dropped, and made again for the next marking.
void WorkbenchWindow::stopBackgroundListing() {
    if (!markProbe_) return;
    if (markProbe_->listedAny()) {
        markProbe_->endAhead();
    } else {
        markProbe_.reset();
    }
}

void WorkbenchWindow::showMarks(std::vector<RowMark> marks, size_t markedCount) {
    marksStale_ = false;
    marks_ = std::move(marks);
    markedCount_ = markedCount;
    setPathColumnTitle(markedPathColumnTitle(table_.rowCount(), markedCount_));
}

// Marked rows in dark red on light red; the others as the list view draws them.
LRESULT WorkbenchWindow::on超级列表框1CustomDraw(LPARAM lParam) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT: return markedCount_ > 0 ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
        case CDDS_ITEMPREPAINT:
            if (rowMarked(static_cast<int>(draw->nmcd.dwItemSpec))) {
                draw->clrText = RGB(176, 0, 0);
                draw->clrTextBk = RGB(255, 222, 222);
                return CDRF_NEWFONT;
            }
            return CDRF_DODEFAULT;
        default: return CDRF_DODEFAULT;
    }
}

void WorkbenchWindow::setPathColumnTitle(const std::string& title) {
    std::wstring wide = wideOf(title);
    LVCOLUMNW col = {};
    col.mask = LVCF_TEXT;
    col.pszText = wide.data();
    SendMessageW(control(kId超级列表框1), LVM_SETCOLUMNW, kPathColumn,
                 reinterpret_cast<LPARAM>(&col));
}

void WorkbenchWindow::notePendingPathTests(const TextList& entries, bool filesOnly) {
    const size_t rows = static_cast<size_t>(table_.rowCount());
    pathTests_.assign(rows, PathTest::kDone);
    explicitEntries_.assign(rows, std::string());
    pendingCount_ = 0;
    resolveCursor_ = 0;
    // A file is no directory: its path cell is final as loaded.
    for (size_t i = 0; !filesOnly && i < rows; ++i) {
        const std::string& entry = entries[i];
        const int row = static_cast<int>(i);
        const std::string& path = table_.cellText(row, kPathColumn);
        // An entry ending in a backslash has the same path cell either way.
        if (path == entry) continue;
        const std::string& name = table_.cellText(row, kNameColumn);
        const std::string& extension = table_.loadedExtension(row);
        const bool joined =
            entry.size() == path.size() + name.size() + extension.size() &&
            entry.compare(0, path.size(), path) == 0 &&
            entry.compare(path.size(), name.size(), name) == 0 &&
            entry.compare(path.size() + name.size(), extension.size(), extension) == 0;
        if (joined) {
            pathTests_[i] = PathTest::kPending;
        } else {
            pathTests_[i] = PathTest::kPendingExplicit;
            explicitEntries_[i] = entry;
        }
        ++pendingCount_;
    }
    resumeResolveTimer();
}

void WorkbenchWindow::resolvePathCell(int row) {
    if (row < 0 || static_cast<size_t>(row) >= pathTests_.size()) return;
    const size_t i = static_cast<size_t>(row);
    if (pathTests_[i] == PathTest::kDone) return;
    std::string entry;
    if (pathTests_[i] == PathTest::kPending) {
        entry = table_.sourceFile(row);
    } else {
        entry = std::move(explicitEntries_[i]);
        explicitEntries_[i] = std::string();
    }
    pathTests_[i] = PathTest::kDone;
    --pendingCount_;
    if (isPlainDirectory(entry)) {
        table_.setCellText(row, kPathColumn, std::move(entry));
        // The row's mark was made with the cell it had: the rows are marked
        // again once the pending tests are done (one marking, not one per row).
        marksStale_ = true;
    }
}

void WorkbenchWindow::postMarkRows() {
    if (!markPosted_ && hwnd_ && !destroyed_) {
        markPosted_ = PostMessageW(hwnd_, kMsgMarkRows, 0, 0) != FALSE;
    }
}

void WorkbenchWindow::resumeIdleWork() {
    resumeResolveTimer();
    forgetListedNames();
    marksStale_ = true;
    postMarkRows();
}

void WorkbenchWindow::resolveAllPathCells() {
    for (size_t row = 0; pendingCount_ > 0 && row < pathTests_.size(); ++row) {
        resolvePathCell(static_cast<int>(row));
    }
    pauseResolveTimer();
    if (marksStale_) postMarkRows();
}

void WorkbenchWindow::pauseResolveTimer() {
    if (hwnd_ && !destroyed_) KillTimer(hwnd_, kResolveTimer);
}

void WorkbenchWindow::resumeResolveTimer() {
    if (pendingCount_ > 0 && hwnd_ && !destroyed_) {
        SetTimer(hwnd_, kResolveTimer, USER_TIMER_MINIMUM, nullptr);
    }
}

void WorkbenchWindow::onResolveTimer() {
    const DWORD start = GetTickCount();
    while (pendingCount_ > 0 && resolveCursor_ < pathTests_.size()) {
        resolvePathCell(static_cast<int>(resolveCursor_++));
        if ((resolveCursor_ & 63) == 0 && GetTickCount() - start >= kResolveSliceMs) return;
    }
    pauseResolveTimer();
    if (marksStale_) postMarkRows();
}

// Reload: the workbench directory walked again (the walk processes window
// events; the rows are replaced only after it, and not at all when the window
// was closed meanwhile).
void WorkbenchWindow::reload(bool recursive) {
    stopBackgroundListing();  // the walk lists the folders anew
    pauseResolveTimer();
    TextList paths;
    LeftOutNames leftOut;
    const PathListHost* main = PathListHost::ofWindow(mainWindow_);
    walkFiles(directory_, "*.*", paths, true, main && main->sortByLetter(), recursive, &leftOut);
    if (destroyed_) return;
    fillTableWithFiles(std::move(paths));  // a walk lists files only: no directory tests
    showLeftOutNames(leftOut);
}

}  // namespace qv
