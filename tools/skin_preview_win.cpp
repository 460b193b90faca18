// A look at the skin: starts the main window as the program does (the skin
// library mapped from the program's data before the window exists, the skin
// attached once it is created) with a few paths in its list, so that it can be
// looked at and photographed.
//
//   qv_skin_preview.exe [--plain] [--input | --message]
//
// --plain leaves the skin out (the platform's standard look, for comparison);
// --input and --message open the input box or a message box over the window.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "winui/inputbox_win.h"
#include "app/main_window_win.h"
#include "winui/msgbox_win.h"
#include "winui/ui_win.h"
#include "winui/skin_win.h"

namespace {

enum class Dialog { none, input, message };
Dialog g_dialog = Dialog::none;
HWND g_main = nullptr;

void CALLBACK openDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (g_dialog == Dialog::input) {
        std::string text;
        qv::inputBox(g_main, "输入要遍历的后缀，多个后缀用空格隔开，例如：txt zip", "Quorvane",
                     text);
    } else if (g_dialog == Dialog::message) {
        qv::timedMessageBox("确定要将目标目录内所有子目录中的文件移到目标目录吗？",
                            MB_YESNO | MB_ICONQUESTION, qv::kProgramTitle, g_main);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    const bool plain = std::strstr(commandLine, "--plain") != nullptr;
    if (std::strstr(commandLine, "--input")) g_dialog = Dialog::input;
    if (std::strstr(commandLine, "--message")) g_dialog = Dialog::message;

    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    if (!plain) qv::loadSkinLibrary(qv::skinModule());

    static qv::MainWindow mainWindow;
    if (!mainWindow.create(instance)) return 1;
    g_main = mainWindow.hwnd();
    if (!plain) qv::attachSkin(qv::skinModule());
    qv::listBoxReplace(
        mainWindow.control(qv::kId文件列表框),
        {"Z:\\home\\user\\照片\\2023 春节", "Z:\\home\\user\\照片\\2023 春节\\IMG_0001.jpg",
         "Z:\\home\\user\\照片\\2023 春节\\IMG_0002.jpg", "Z:\\home\\user\\文档\\报告.docx"});
    mainWindow.setTargetPath("Z:\\home\\user\\照片\\2023 春节");
    ShowWindow(g_main, showCommand);
    UpdateWindow(g_main);
    if (g_dialog != Dialog::none) SetTimer(nullptr, 0, 300, openDialog);

    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
