#include "winfile/recycle_win.h"

#include <windows.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <optional>
#include <vector>

#include "winfile/paths_win.h"

namespace qv {

namespace {

FolderOpener g_folderOpener = nullptr;

BOOL CALLBACK collectEnabledWindow(HWND hwnd, LPARAM param) {
    if (IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    }
    return TRUE;
}

// The shell's own recycling of one path given in full without the "\\?\"
// form (which the shell refuses).
bool shellRecycle(const std::wstring& path) {
    // The shell wants a list of paths, each ended by a zero, the list by another.
    std::wstring from = path;
    from.push_back(L'\0');
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.hwnd = nullptr;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING;
    const int result = SHFileOperationW(&op);
    return result == 0 && !op.fAnyOperationsAborted;
}

// Recycling through IFileOperation, which Windows documents for paths of any
// length where SHFileOperation stops at MAX_PATH. Nothing when the system has
// no working IFileOperation (Wine's answers E_NOTIMPL).
std::optional<bool> fileOperationRecycle(const std::wstring& path) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::optional<bool> done;
    IFileOperation* operation = nullptr;
    IShellItem* item = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FileOperation, nullptr, CLSCTX_ALL,
                                   IID_PPV_ARGS(&operation))) &&
        SUCCEEDED(operation->SetOperationFlags(FOF_ALLOWUNDO | FOF_NOCONFIRMATION |
                                               FOF_WANTNUKEWARNING | FOF_SILENT |
                                               FOFX_RECYCLEONDELETE)) &&
        SUCCEEDED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_PPV_ARGS(&item))) &&
        SUCCEEDED(operation->DeleteItem(item, nullptr))) {
        const HRESULT performed = operation->PerformOperations();
        if (performed != E_NOTIMPL) {
            BOOL aborted = FALSE;
            operation->GetAnyOperationsAborted(&aborted);
            done = SUCCEEDED(performed) && !aborted;
        }
    }
    if (item) item->Release();
    if (operation) operation->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return done;
}

// The longest plain path the shell's own call is given when the system has no
// working IFileOperation. Measured under Wine 8: 534 units recycle, 585 take
// the whole process down inside the shell.
constexpr size_t kShellPathLimit = 520;

// True when a name of the path ends in "." or " ": the shell's path handling
// would cut that off and look for another name.
bool hasNameTheShellAlters(const std::wstring& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        const bool end = i + 1 == path.size() || path[i + 1] == L'\\';
        if (end && (path[i] == L'.' || path[i] == L' ')) {
            // The name ends here; "." and ".." are no names that end so.
            const size_t start = path.rfind(L'\\', i);
            const size_t first = start == std::wstring::npos ? 0 : start + 1;
            const size_t length = i + 1 - first;
            const bool dots = path[i] == L'.' && (length == 1 || (length == 2 && path[first] == L'.'));
            if (!dots) return true;
        }
    }
    return false;
}

// True when the last name of the path is one of the system's devices (CON,
// PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9), with or without an extension:
// the shell, which takes no "\\?\" form, would reach the device, not the file
// or folder (and under Wine then offer to delete it for good).
bool isDeviceName(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    std::wstring base = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    base = base.substr(0, base.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    for (wchar_t& c : base) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL") return true;
    return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
           base[3] >= L'1' && base[3] <= L'9';
}

}  // namespace

bool recycle(const std::string& path, std::string* reason) {
    std::string why;
    if (!reason) reason = &why;
    *reason = kReasonNotRecycled;
    if (path.empty()) return false;
    std::wstring full = longPathOf(path);
    if (full.empty()) return false;
    const std::wstring longForm = full;
    // The shell takes the ordinary full form: "\\?\X:\..." -> "X:\...",
    // "\\?\UNC\server\..." -> "\\server\...".
    if (full.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        full = L"\\\\" + full.substr(8);
    } else {
        full = full.substr(4);
    }
    if (hasNameTheShellAlters(full)) {
        *reason = kReasonNameShellAlters;
        return false;
    }
    if (isDeviceName(full)) {
        *reason = kReasonDeviceName;
        return false;
    }

    std::vector<HWND> disabled;
    EnumThreadWindows(GetCurrentThreadId(), collectEnabledWindow,
                      reinterpret_cast<LPARAM>(&disabled));
    for (HWND hwnd : disabled) EnableWindow(hwnd, FALSE);

    std::optional<bool> done;
    if (full.size() >= MAX_PATH) done = fileOperationRecycle(full);
    // Without a working IFileOperation the shell's own call takes what it
    // safely can (under Wine that is more than MAX_PATH); a file the long call
    // left where it was is not handed to it again.
    if (!done) {
        if (full.size() <= kShellPathLimit) {
            done = shellRecycle(full);
        } else {
            *reason = kReasonPathTooLongToRecycle;
            done = false;
        }
    }

    for (HWND hwnd : disabled) {
        if (IsWindow(hwnd)) EnableWindow(hwnd, TRUE);
    }
    if (*done) reason->clear();
    return *done && GetFileAttributesW(longForm.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void openFolder(const std::string& path) {
    if (g_folderOpener) {
        g_folderOpener(path);
        return;
    }
    ShellExecuteW(nullptr, L"open", wideOf(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void setFolderOpener(FolderOpener opener) { g_folderOpener = opener; }

}  // namespace qv
