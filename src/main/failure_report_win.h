// Shows the closing report of a batch job whose items did not all succeed.
#pragma once

#include <windows.h>

#include <string>

#include "common/failure_report.h"

namespace qv {

// One message box (style 0, title "Quorvane") with failures.message(headline),
// when anything failed; nothing otherwise.
void showFailureReport(const FailureList& failures, const std::string& headline);

// The reason of a failed move, copy or rename, from the platform's error code
// of the call and whether its source still exists.
std::string failureReasonOf(DWORD error, bool sourceExists);

}  // namespace qv
