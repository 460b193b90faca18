// Shows the closing report of a batch job whose items did not all succeed.
#pragma once

#include <windows.h>

#include <string>

#include "base/failure_report.h"

namespace qv {

// One message box (style 0, title "Quorvane") with failures.message(headline),
// when anything failed; nothing otherwise.
void showFailureReport(const FailureList& failures, const std::string& headline);

// The reason of a failed move, copy or rename, from the platform's error code
// of the call and whether its source still exists: gone only when it is not
// there, and a refusal with the system's own message and code.
std::string failureReasonOf(DWORD error, bool sourceExists);
// The system's message for an error code with the code: "拒绝访问（错误代码 5）".
std::string systemErrorText(DWORD error);

}  // namespace qv
