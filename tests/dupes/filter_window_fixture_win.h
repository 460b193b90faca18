// The filter window's test fixture: the main window with a filter window
// opened from its path-list menu on real temporary folders, the hashing run
// started with its button and its two end messages answered as a user would,
// the tables read back as a user sees them; and helpers for files with known
// bytes and times, links and mapped drives.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "features/dupes/duplicate_actions_win.h"
#include "features/dupes/filter_window_win.h"
#include "winfile/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/tempdir_win.h"
#include "support/trash_win.h"
#include "support/wide_files_win.h"

namespace qvtest {
namespace {

using qv::FilterWindow;
using F = qv::FilterWindow;

const std::string kListedTail = "]  Ps：已自动过滤为目录的路径";
const std::string kDupesTail =
    "]  Ps：以下是重复(及对应)的文件，请进行剔除，防止重要文件丢失，文件将会删除到回收站";
const std::string kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";
const std::string kAbcDigest = "900150983cd24fb0d6963f7d28e17f72";  // "abc"

class FilterWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        qv::registerDuplicateRecovery();  // as the program does at start
        trash_ = trashFilesFolder();
        ASSERT_FALSE(trash_.empty()) << "the test runner names no XDG_DATA_HOME";
    }
    void TearDown() override {
        if (FilterWindow* open = FilterWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        MainWindowTest::TearDown();
    }

    FilterWindow* openOn(const TextList& entries) {
        std::string text;
        for (const std::string& e : entries) text += e + "\r\n";
        window_.on拖放对象_文件FilesDropped(text);
        SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu重复判定, 0), 0);
        filter_ = FilterWindow::current();
        qv::pumpMessages();
        return filter_;
    }

    HWND fc(int id) { return filter_->control(id); }
    void clickFilter(int id) { SendMessageA(fc(id), BM_CLICK, 0, 0); }
    bool enabled(int id) { return IsWindowEnabled(fc(id)) != FALSE; }
    int rows(int list) { return static_cast<int>(SendMessageA(fc(list), LVM_GETITEMCOUNT, 0, 0)); }
    std::string cell(int list, int row, int column) {
        char buffer[1024] = {};
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = sizeof(buffer);
        SendMessageA(fc(list), LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    // A cell as the list view shows it in UTF-16, as the program's text.
    std::string wideCell(int list, int row, int column) {
        wchar_t buffer[1024] = {};
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = 1024;
        SendMessageW(fc(list), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        std::string text;
        EXPECT_TRUE(qv::textOf(buffer, text));
        return text;
    }
    TextList column(int list, int c) {
        TextList out;
        for (int r = 0; r < rows(list); ++r) out.push_back(cell(list, r, c));
        return out;
    }
    std::string title(int list) {
        char buffer[512] = {};
        LVCOLUMNA col = {};
        col.mask = LVCF_TEXT;
        col.pszText = buffer;
        col.cchTextMax = sizeof(buffer);
        SendMessageA(fc(list), LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
        return buffer;
    }
    void selectDuplicate(int row) {
        LVITEMA state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(fc(F::kId超级列表框2), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&state));
    }

    // Starts a hashing run and handles window events until its grouping has
    // ended, answering both end messages with OK. False when the run did not
    // reach its end or a message was missing.
    bool runToEnd(std::vector<SeenDialog>* seen = nullptr) {
        const std::uint32_t before = filter_->groupedRun();
        DialogAnswerer answerer(std::vector<DialogStep>{{Answer::button(IDOK), "Quorvane", {}},
                                                        {Answer::button(IDOK), "Quorvane", {}}},
                                20000);
        clickFilter(F::kId按钮1);
        // A guard against a run that never ends, not a measure of its time.
        for (int i = 0; i < 3000 && FilterWindow::current() && filter_->groupedRun() == before; ++i) {
            qv::pumpMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        const bool answered = answerer.finish();
        if (seen) *seen = {answerer.seen(0), answerer.seen(1)};
        return answered && FilterWindow::current() && filter_->groupedRun() > before;
    }

    // Clicks "进行清空" and answers its question with `answer`; when `report`
    // is given, the message that follows a deletion that spared files is
    // answered with OK and its text kept there (empty when none came).
    std::string deleteListed(int answer, std::string* report = nullptr) {
        std::vector<DialogStep> steps = {{Answer::button(answer), "Quorvane", {}}};
        if (report) steps.push_back({Answer::button(IDOK), "Quorvane", {}, 3000});
        DialogAnswerer answerer(steps);
        clickFilter(F::kId按钮2);
        answerer.finish();
        if (report) *report = answerer.seen(1).found ? answerer.seen(1).text : std::string();
        return answerer.seen(0).text;
    }

    bool inTrash(const std::string& name) {
        return GetFileAttributesA((trash_ + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string trash_;
    FilterWindow* filter_ = nullptr;
};

// A published MD5 collision (Wang, Feng, Lai and Yu, 2004): two different
// 128-byte messages with the digest 79054025255fb1a26e4bc422aef54eb4.
inline std::string fromHex(const char* hex) {
    std::string out;
    for (const char* p = hex; p[0] && p[1]; p += 2) {
        out.push_back(static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16)));
    }
    return out;
}
const std::string kCollisionA = fromHex(
    "d131dd02c5e6eec4693d9a0698aff95c2fcab58712467eab4004583eb8fb7f89"
    "55ad340609f4b30283e488832571415a085125e8f7cdc99fd91dbdf280373c5b"
    "d8823e3156348f5bae6dacd436c919c6dd53e2b487da03fd02396306d248cda0"
    "e99f33420f577ee8ce54b67080a80d1ec69821bcb6a8839396f9652b6ff72a70");
const std::string kCollisionB = fromHex(
    "d131dd02c5e6eec4693d9a0698aff95c2fcab50712467eab4004583eb8fb7f89"
    "55ad340609f4b30283e4888325f1415a085125e8f7cdc99fd91dbd7280373c5b"
    "d8823e3156348f5bae6dacd436c919c6dd53e23487da03fd02396306d248cda0"
    "e99f33420f577ee8ce54b67080280d1ec69821bcb6a8839396f965ab6ff72a70");

// Bytes that differ from file to file: a seed stretched by a small generator.
inline std::string noise(std::size_t size, std::uint32_t seed) {
    std::string out(size, '\0');
    std::uint32_t x = seed * 2654435761u + 1;
    for (char& c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return out;
}

inline std::uint64_t lastWriteOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 |
           data.ftLastWriteTime.dwLowDateTime;
}

inline bool setLastWrite(const std::string& path, std::uint64_t ticks) {
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME t = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const BOOL ok = SetFileTime(h, nullptr, nullptr, &t);
    CloseHandle(h);
    return ok != FALSE;
}

// Runs a program of the Linux side (Wine starts native programs too), for
// what only it can make: a symbolic link seen by Wine as a link.
inline bool runUnix(const std::wstring& unixProgram, const std::wstring& arguments) {
    std::wstring program = L"Z:" + unixProgram;
    for (wchar_t& c : program) c = c == L'/' ? L'\\' : c;
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
        return false;
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// The Linux path of a path on drive Z:.
inline std::wstring unixPath(const std::string& path) {
    std::wstring out;
    for (std::size_t i = 2; i < path.size(); ++i) out.push_back(path[i] == '\\' ? L'/' : path[i]);
    return out;
}

// A drive letter of the test's Wine prefix mapped to a folder the way winecfg
// maps one, through Wine's mount manager, and unmapped again at the end. The
// folder is the root of the drive's volume: its serial number is what the
// file ".windows-serial" there says (hexadecimal). Wine only.
class MappedDrive {
  public:
    // Maps the highest free letter below Z to `folder` (a folder of this file
    // system, any drive) with the given serial number; false when it cannot.
    bool map(const std::string& folder, std::uint32_t serial) {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "%08X\n", static_cast<unsigned>(serial));
        if (!writeFile(folder + "\\.windows-serial", hex)) return false;
        using UnixName = char*(CDECL*)(LPCWSTR);
        const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
        if (!unixName) return false;
        const std::wstring wide = qv::wideOf(folder);
        char* unix = unixName(wide.c_str());
        if (!unix) return false;
        const std::string mountPoint = unix;
        HeapFree(GetProcessHeap(), 0, unix);
        const DWORD used = GetLogicalDrives();
        for (char c = 'Y'; c > 'D' && letter_ == 0; --c) {
            if (!(used & (1u << (c - 'A'))) && define(c, mountPoint.c_str())) letter_ = c;
        }
        if (letter_ == 0) return false;
        // The file system layer takes a new drive within a second: wait until
        // the root and a file opened through it both tell the volume.
        for (int i = 0; i < 500; ++i) {
            DWORD found = 0;
            HANDLE h = CreateFileA((root() + ".windows-serial").c_str(), GENERIC_READ,
                                   FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            BY_HANDLE_FILE_INFORMATION info = {};
            const bool opened = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
            if (GetVolumeInformationA(root().c_str(), nullptr, 0, &found, nullptr, nullptr, nullptr,
                                      0) &&
                found == serial && opened && info.dwVolumeSerialNumber == serial)
                return true;
            Sleep(10);
        }
        return false;
    }
    ~MappedDrive() {
        if (letter_) define(letter_, nullptr);
    }
    // "X:\\"
    std::string root() const { return std::string(1, letter_) + ":\\"; }

  private:
    // Wine's request to its mount manager (IOCTL_MOUNTMGR_DEFINE_UNIX_DRIVE):
    // a letter with a Linux folder maps it, a letter alone unmaps it.
    struct UnixDrive {
        ULONG size;
        ULONG type;
        ULONG fsType;
        DWORD serial;
        ULONGLONG unixDevice;
        WCHAR letter;
        USHORT mountPointOffset;
        USHORT deviceOffset;
        USHORT labelOffset;
    };
    static bool define(char letter, const char* mountPoint) {
        HANDLE manager =
            CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (manager == INVALID_HANDLE_VALUE) return false;
        std::vector<char> request(sizeof(UnixDrive) + (mountPoint ? strlen(mountPoint) + 1 : 0));
        UnixDrive drive = {};
        drive.size = static_cast<ULONG>(request.size());
        drive.type = DRIVE_FIXED;
        drive.letter = static_cast<WCHAR>(letter - 'A' + 'a');
        if (mountPoint) {
            drive.mountPointOffset = sizeof(UnixDrive);
            memcpy(request.data() + sizeof(UnixDrive), mountPoint, strlen(mountPoint) + 1);
        }
        memcpy(request.data(), &drive, sizeof(drive));
        const DWORD kDefineUnixDrive =
            CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);
        DWORD returned = 0;
        const BOOL ok =
            DeviceIoControl(manager, kDefineUnixDrive, request.data(),
                            static_cast<DWORD>(request.size()), nullptr, 0, &returned, nullptr);
        CloseHandle(manager);
        return ok != FALSE;
    }

    char letter_ = 0;
};

}  // namespace
}  // namespace qvtest
