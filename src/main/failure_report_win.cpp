/*
 * Shows a batch's failures in one message box, and maps a failed move's error code to a reason
 * text.
 */
#include "main/failure_report_win.h"

#include "main/msgbox_win.h"

namespace qv {

void showFailureReport(const FailureList& failures, const std::string& headline) {
    if (failures.empty()) return;
    timedMessageBox(failures.message(headline), 0, kProgramTitle);
}

std::string failureReasonOf(DWORD error, bool sourceExists) {
    // A missing source always gives the source-gone reason; a not-found code while the source
    // still exists counts as refused.
    if (!sourceExists || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return sourceExists ? kReasonRefused : kReasonSourceGone;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return kReasonNameTaken;
    return kReasonRefused;
}

}  // namespace qv
