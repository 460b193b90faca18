// Sending files and folders to the recycle bin, and opening a folder in the
// system's file browser.
#pragma once

#include <string>

namespace qv {

// Sends one file or folder to the recycle bin through the shell, undo allowed,
// without the shell's confirmation question; the shell warns before it would
// destroy an item for good that cannot go to the recycle bin. The program's
// windows are disabled while the shell works. True when the shell reports
// success.
bool recycle(const std::string& path);

// Opens a folder in the system's file browser (the shell's "open" action).
void openFolder(const std::string& path);
// Replaces what openFolder does (tests record the call instead of opening a
// browser window); nullptr restores the shell's action.
using FolderOpener = void (*)(const std::string& path);
void setFolderOpener(FolderOpener opener);

}  // namespace qv
