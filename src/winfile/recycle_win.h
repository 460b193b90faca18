// Sending files and folders to the recycle bin, and opening a folder in the
// system's file browser.
#pragma once

#include <string>

namespace qv {

// Why an item did not go to the recycle bin.
inline constexpr const char* kReasonNotRecycled = "未能放入回收站";
inline constexpr const char* kReasonPathTooLongToRecycle = "路径过长，回收站无法接收";
inline constexpr const char* kReasonNameShellAlters = "名称以点或空格结尾，回收站无法接收";
inline constexpr const char* kReasonDeviceName = "名称是系统保留的设备名，回收站无法接收";

// Sends one file or folder to the recycle bin through the shell, undo allowed,
// without the shell's confirmation question; the shell warns before it would
// destroy an item for good that cannot go to the recycle bin. Paths of any
// length go through IFileOperation where the system has one that works; else
// the shell's own call takes them up to a length it handles safely. An item
// the recycle bin cannot take (too long for the system's shell, a name ending
// in "." or " " that the shell would alter) is left where it is. The
// program's windows are disabled while the shell works. True when the shell
// reports success and the item is gone; otherwise `reason` (when given) says
// why not.
bool recycle(const std::string& path, std::string* reason = nullptr);

// Opens a folder in the system's file browser (the shell's "open" action).
void openFolder(const std::string& path);
// Replaces what openFolder does (tests record the call instead of opening a
// browser window); nullptr restores the shell's action.
using FolderOpener = void (*)(const std::string& path);
void setFolderOpener(FolderOpener opener);

}  // namespace qv
