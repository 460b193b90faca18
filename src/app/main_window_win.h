// The main window: the path list, the target path, the save directory and the
// commands that fill the path list. Handlers are named after the control and
// the event they serve.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "base/text936.h"
#include "winfile/left_out_names.h"
#include "winui/path_list_host_win.h"

namespace qv {

// Control identifiers of the main window.
enum MainControlId : int {
    kId外形框1 = 100,
    kId提示标签,
    kId文件列表框,
    kId枚举目录按钮,
    kId枚举全目录按钮,
    kId指定遍历按钮,
    kId指定后缀框,
    kId初始按钮,
    kId添加按钮,
    kId清空按钮,
    kId上级目录按钮,
    kId遍历子目录选择,
    kId遍历目录按钮,
    kId遍历全目录按钮,
    kId遍历排列选择,
    kId保存路径框,
    kId储存按钮,
    kId状态条1,
};

// Commands of the path-list menu 右键菜单.
enum MainMenuId : int {
    kMenu清除空白目录 = 200,
    kMenu批量移动,
    kMenu批量复制,
    kMenu批量重命名,
    kMenu按字母分配,
    kMenu按数字分配,
    kMenu重复判定,
    kMenu统一子目录,
};

class MainWindow : public PathListHost {
public:
    static constexpr const char* kClassName = "QuorvaneMain";
    static constexpr const char* kInitialCaption = "Quorvane   [请先将文件or文件夹拖放到框内进行读取]";

    // Registers the class and creates the window (not yet shown). With
    // exitOnClose the close box ends the program; otherwise it only destroys
    // the window.
    bool create(HINSTANCE instance, bool exitOnClose = true);
    // The main window object of a window handle; nullptr for any other window.
    static MainWindow* fromHandle(HWND hwnd);
    HWND hwnd() const override { return hwnd_; }
    HWND control(int id) const { return GetDlgItem(hwnd_, id); }

    // The shared state held in controls, read afresh at each use.
    std::string targetPath() const override;
    void setTargetPath(const std::string& path);
    std::string saveDirectory() const override;
    std::string suffixFilter() const;
    TextList pathList() const override;
    HWND pathListBox() const override { return control(kId文件列表框); }
    bool sortByLetter() const override;
    // The handed copy is the application state's handedPathList.
    void handOverPathList() override;
    const TextList& handedPathList() const override;
    TextList takeHandedPathList() override;
    // True when the path list shows, unchanged since, the result of a file
    // listing (遍历目录文件, 遍历目录文件(全）, 指定遍历目录：) and that result is
    // `list`: every entry was a file, no directory, when the walk found it.
    bool showsFileListing(const TextList& list) const override;

    // A status message in the second part of the status bar for the status
    // duration (2000 ms), processing window events meanwhile; then cleared.
    void showStatus(const std::string& text) override;
    static void setStatusDurationMs(DWORD ms);

    // The drop event: the dropped paths as one text, separated by CR LF.
    void on拖放对象_文件FilesDropped(const std::string& paths);

    // Listing commands.
    void on遍历目录按钮Click();
    void on遍历全目录按钮Click();
    void on指定遍历按钮Click();
    void on枚举目录按钮Click();
    void on枚举全目录按钮Click();
    void on上级目录按钮Click();
    void on初始按钮Click();
    void on添加按钮Click();
    void on清空按钮Click();

    // The parent of a path as the parent-directory command computes it.
    static std::string parentPath(const std::string& path);
    // The desktop directory with a trailing "\".
    static std::string desktopDirectory();

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT handleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void onCommand(int id, int code);

    void createControls();
    void onCreated();
    void onClose();
    void on文件列表框Selected();
    void on文件列表框DoubleClick();
    void on文件列表框RightButtonUp();
    void on文件列表框Drop(HDROP drop);
    void on遍历排列选择Click();
    void on储存按钮Click();
    void on保存路径框Changed();
    void onMenuCommand(int id);

    // Shows a new path list with its count in the caption and the status bar;
    // before the status message, the report of the names the walk left out.
    // With filesListed the list is a walk's files, kept as the file listing.
    void showListing(TextList list, const std::string& message, const LeftOutNames& leftOut,
                     bool filesListed = false);
    // Puts the items into the list box as listBoxReplace does, calling the list
    // box's own procedure for each item.
    void fillPathList(const TextList& items);
    // A file listing of the target path (a directory): the walk, then the list
    // shown, kept as the file listing.
    void listFiles(const std::string& patterns, bool recursive, const std::string& message);
    // The directory commands' common check: the target path is a directory.
    bool targetIsDirectory();

    HWND hwnd_ = nullptr;
    HMENU 右键菜单_ = nullptr;
    HFONT uiFont_ = nullptr;
    WNDPROC listBoxBaseProc_ = nullptr;
    bool exitOnClose_ = true;
    // The last file listing, as long as the list box shows it: any message
    // that changes the list box's items clears it (see listBoxProc). Reading
    // 100,000 items back from the list box costs half a second under Wine.
    TextList fileListing_;
    bool showsFileListing_ = false;
};

}  // namespace qv
