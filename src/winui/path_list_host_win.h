// The window that holds the path list, as the features see it: the batch
// operations of its menu and the windows its commands open (the workbench, the
// duplicate filter) read the target path, the save directory and the list
// through this, and never the application's main window itself.
#pragma once

#include <windows.h>

#include <string>

#include "base/text936.h"

namespace qv {

class PathListHost {
  public:
    virtual ~PathListHost() = default;

    virtual HWND hwnd() const = 0;
    // The list box that shows the path list.
    virtual HWND pathListBox() const = 0;
    // Read afresh from the controls at each use.
    virtual std::string targetPath() const = 0;
    virtual std::string saveDirectory() const = 0;
    virtual TextList pathList() const = 0;
    // Whether listings are sorted by letter (the "↑按字母排列" box).
    virtual bool sortByLetter() const = 0;
    // True when the path list shows, unchanged since, the result of a file
    // listing and that result is `list`: every entry was a file when listed.
    virtual bool showsFileListing(const TextList& list) const = 0;
    // A status message in the status bar for a while.
    virtual void showStatus(const std::string& text) = 0;

    // A copy of the path list for a window about to open, which reads it
    // while it is made (handedPathList); it stays until the next is handed.
    virtual void handOverPathList() = 0;
    virtual const TextList& handedPathList() const = 0;
    // The handed copy itself, for a window that keeps it (nothing is left).
    virtual TextList takeHandedPathList() = 0;

    // The host of a window handle, as attachTo made it known; nullptr for any
    // other window, or once that window is destroyed.
    static PathListHost* ofWindow(HWND hwnd) {
        return hwnd ? static_cast<PathListHost*>(GetPropW(hwnd, kProperty)) : nullptr;
    }

  protected:
    // Makes the host known by its window (call detachFrom before the window
    // is destroyed).
    void attachTo(HWND hwnd) { SetPropW(hwnd, kProperty, static_cast<PathListHost*>(this)); }
    static void detachFrom(HWND hwnd) { RemovePropW(hwnd, kProperty); }

  private:
    static constexpr const wchar_t* kProperty = L"QuorvanePathListHost";
};

}  // namespace qv
