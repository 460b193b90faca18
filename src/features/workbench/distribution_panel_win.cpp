#include "features/workbench/distribution_panel_win.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/workbench/distribution/distribution.h"
#include "features/workbench/distribution/letters.h"
#include "features/workbench/distribution/ranges.h"
#include "winui/failure_report_win.h"
#include "winui/msgbox_win.h"
#include "winfile/walker_win.h"
#include "fileops/operation_runner_win.h"
#include "features/workbench/workbench_window_win.h"

// Each script writes its moves to the journal before it creates a folder or
// moves a file (DistributionJournal), so that the distribution can be undone.
// A file that could not be moved stays where it is, and is named in one
// message box at the end.

namespace qv {

namespace {

using W = WorkbenchWindow;

// timedMessageBox gives the platform's answer minus 1: Yes is 5.
constexpr int kAnswerYes = IDYES - 1;

bool isTicked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::string distributionHeadline(const FailureList& failures) {
    return "分配完毕，但有 " + std::to_string(failures.count()) + " 个文件未能移动：";
}

}  // namespace

// The manual of both scripts, with an OK button only.
void DistributionPanel::on按钮10Click() {
    timedMessageBox(distributionManualText(), MB_OK, kProgramTitle);
}

// Letter distribution: after a Yes, the 27 letter folders are created in the
// workbench directory and every row's file is moved into the folder of the
// first letter of its new-name cell, under its unchanged name. The run does
// not yield to window events between rows.
void DistributionPanel::on按钮7Click() {
    if (runner_.busy()) return;
    if (timedMessageBox(kLetterDistributionQuestion, MB_YESNO, kProgramTitle) != kAnswerYes) return;
    OperationRunner::Busy busy(runner_);
    runner_.recoverIfCutOff();
    window_.pauseIdleWork();
    const std::string& directory = window_.directory();
    const int rows = window_.rowCount();
    std::vector<DistributionJournal::Move> moves;
    moves.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const DistributionCells cells = window_.rowCells(row);
        moves.push_back({distributionSource(cells), letterDestination(directory, cells)});
    }
    DistributionJournal run;
    if (!run.start(OperationKind::kLetters, moves)) {
        window_.resumeIdleWork();
        runner_.reportJournalFailure();
        return;
    }

    window_.appendLogLine(kLogRuleLine);
    window_.appendLogLine(kLogStartLine);
    const uint32_t start = GetTickCount();
    window_.appendLogLine(kLetterSchemeLine);
    bool journaled = true;
    for (const std::string& folder : letterFolders()) {
        journaled = journaled && run.createFolder(distributionFolderPath(directory, folder));
    }
    window_.appendLogLine(kLetterFoldersLine);
    window_.appendLogLine(kOtherFolderLine);
    for (size_t k = 0; k < moves.size() && journaled; ++k)
        journaled = run.move(k, moves[k].from, moves[k].to);
    endScript(run, journaled, start);
}

// Numeric distribution: after a Yes, the table is cut in table order into runs
// of rows, by share (选择框1 ticked) or by count, and each run's files go into
// a range folder "first-last". When the share count exceeds the row count the
// question says how many folders will be made and how many stay empty. The
// scheme and the row count are fixed at the start; the scheme's count box and
// the row count are read again for every row, after pending window events
// have had their turn, so a number changed meanwhile applies to the rows that
// follow (a row whose folder was never created is not moved). A count box
// that holds no whole number of at least 1 is never divided: the run shows a
// message and ends without creating folders or moving files. Window events
// are let through while the folders are created and between rows; when the
// window is closed during the run, it ends there.
void DistributionPanel::on按钮9Click() {
    if (runner_.busy()) return;
    const NumericScheme scheme = numericSchemeOf(isTicked(window_.control(W::kId选择框1)));
    const int countBoxId = scheme == NumericScheme::kShare ? W::kId编辑框25 : W::kId编辑框26;
    const std::string countBox = window_.boxText(countBoxId);
    const std::optional<RangePlan> plan = planRun(scheme, window_.rowCount(), countBox);
    std::string question = kNumericDistributionQuestion;
    if (plan) {
        if (const std::optional<std::string> note = manySharesNote(*plan, countBox))
            question += "\r\n\r\n" + *note;
    }
    if (timedMessageBox(question, MB_YESNO, kProgramTitle) != kAnswerYes) return;
    if (!plan) {
        timedMessageBox(countBelowOneMessage(scheme), MB_OK, kProgramTitle);
        return;
    }
    OperationRunner::Busy busy(runner_);
    runner_.recoverIfCutOff();
    window_.pauseIdleWork();
    const std::string& directory = window_.directory();

    // The moves as the boxes and the table stand now; a row that asks for
    // another move when the run reaches it is noted then.
    std::vector<DistributionJournal::Move> moves;
    std::vector<size_t> moveOfRow(static_cast<size_t>(plan->rows), SIZE_MAX);
    for (int64_t row = 1; row <= plan->rows; ++row) {
        const std::optional<RowRange> range = rowRange(*plan, row, countBox, plan->rows);
        if (!range) continue;
        const DistributionCells cells = window_.rowCells(static_cast<int>(row - 1));
        moveOfRow[static_cast<size_t>(row - 1)] = moves.size();
        moves.push_back({distributionSource(cells),
                         distributionDestination(directory, rangeFolderName(*range), cells)});
    }
    DistributionJournal run;
    if (!run.start(OperationKind::kNumbers, moves)) {
        window_.resumeIdleWork();
        runner_.reportJournalFailure();
        return;
    }

    window_.appendLogLine(kLogRuleLine);
    window_.appendLogLine(kLogStartLine);
    const uint32_t start = GetTickCount();
    window_.appendLogLine(scheme == NumericScheme::kShare ? kShareSchemeLine : kCountSchemeLine);
    window_.appendLogLine(perFolderLogLine(*plan, countBox));
    bool journaled = true;
    for (int64_t index = 1; index <= plan->folders && !window_.closed() && journaled; ++index) {
        pumpMessagesIfDue();
        if (window_.closed()) break;
        if (const std::optional<RowRange> range = folderRange(*plan, index)) {
            journaled = run.createFolder(distributionFolderPath(directory, rangeFolderName(*range)));
        }
    }

    for (int64_t row = 1; row <= plan->rows && !window_.closed() && journaled; ++row) {
        pumpMessagesIfDue();
        if (window_.closed()) break;
        const size_t planned = moveOfRow[static_cast<size_t>(row - 1)];
        const int rowsNow = window_.rowCount();
        const std::optional<RowRange> range =
            rowRange(*plan, row, window_.boxText(countBoxId), rowsNow);
        // A reload meanwhile may have left fewer rows than the run began with.
        if (!range || row > rowsNow) {
            journaled = run.skip(planned);
            continue;
        }
        const DistributionCells cells = window_.rowCells(static_cast<int>(row - 1));
        journaled = run.move(planned, distributionSource(cells),
                             distributionDestination(directory, rangeFolderName(*range), cells));
    }
    endScript(run, journaled, start);
}

void DistributionPanel::endScript(DistributionJournal& run, bool journaled, uint32_t start) {
    if (!journaled || !run.finish()) {
        if (window_.closed()) return;
        window_.resumeIdleWork();
        runner_.recoverAfterJournalStop();
        return;
    }
    if (window_.closed()) return;
    window_.resumeIdleWork();
    window_.appendLogLine(elapsedLogLine(start, GetTickCount()));
    window_.appendLogLine(kLogRuleLine);
    runner_.refreshUndoAvailable();
    showFailureReport(run.failures(), distributionHeadline(run.failures()));
}

// The scheme boxes behave as two exclusive options: a click ticks the box
// clicked and unticks the other; a ticked box clicked again stays ticked.
void DistributionPanel::on选择框1Click() {
    SendMessageW(window_.control(W::kId选择框1), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(window_.control(W::kId选择框2), BM_SETCHECK, BST_UNCHECKED, 0);
}

void DistributionPanel::on选择框2Click() {
    SendMessageW(window_.control(W::kId选择框2), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(window_.control(W::kId选择框1), BM_SETCHECK, BST_UNCHECKED, 0);
}

}  // namespace qv
