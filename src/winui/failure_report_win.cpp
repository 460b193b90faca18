#include "winui/failure_report_win.h"

#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"

namespace qv {

void showFailureReport(const FailureList& failures, const std::string& headline) {
    if (failures.empty()) return;
    timedMessageBox(failures.message(headline), 0, kProgramTitle);
}

std::string systemErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring wide(buffer ? buffer : L"", n);
    if (buffer) LocalFree(buffer);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                             wide.back() == L'.' || wide.back() == L'\u3002'))
        wide.pop_back();
    const std::string code = "错误代码 " + std::to_string(error);
    return wide.empty() ? code : shownTextOf(wide) + "（" + code + "）";
}

std::string failureReasonOf(DWORD error, bool sourceExists) {
    if (!sourceExists) return kReasonSourceGone;
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return kReasonNameTaken;
    // The file is there: the system's own words say why it was refused.
    return std::string(kReasonRefused) + "：" + systemErrorText(error);
}

}  // namespace qv
