// The main window under Wine: drops, the listing commands, the caption, the
// status bar and the save directory, driven through real window messages.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>

#include "support/main_window_fixture_win.h"
#include "support/dialog_answer_win.h"
#include "support/wide_files_win.h"
#include "support/tempdir_win.h"

using qv::MainWindow;
using qv::TextList;
using qvtest::TempDir;
using qvtest::writeFile;

using namespace qvtest;


TEST_F(MainWindowTest, StartsWithItsCaptionControlsAndSaveDirectory) {
    EXPECT_EQ(caption(), "Quorvane   [请先将文件or文件夹拖放到框内进行读取]");
    RECT r;
    GetWindowRect(window_.hwnd(), &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 631);
    EXPECT_EQ(r.bottom - r.top, 442);
    struct Expect {
        int id;
        const char* text;
    } texts[] = {
        {qv::kId提示标签, "操作功能是针对此框内（被选中）显示的路径"},
        {qv::kId枚举目录按钮, "枚举下级目录"},
        {qv::kId枚举全目录按钮, "枚举下级目录(全）"},
        {qv::kId指定遍历按钮, "指定遍历目录："},
        {qv::kId初始按钮, "返回初始目录"},
        {qv::kId添加按钮, "＋"},
        {qv::kId清空按钮, "×"},
        {qv::kId上级目录按钮, "返回上级目录"},
        {qv::kId遍历子目录选择, "↑包含子目录"},
        {qv::kId遍历目录按钮, "遍历目录文件"},
        {qv::kId遍历全目录按钮, "遍历目录文件(全）"},
        {qv::kId遍历排列选择, "↑按字母排列"},
        {qv::kId储存按钮, "←储存目录"},
        {qv::kId指定后缀框, ""},
    };
    for (const Expect& e : texts) {
        SCOPED_TRACE(e.text);
        ASSERT_NE(control(e.id), nullptr);
        EXPECT_EQ(qv::windowText(control(e.id)), e.text);
    }
    char part0[64] = {};
    SendMessageA(control(qv::kId状态条1), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(part0));
    EXPECT_STREQ(part0, "目前操作状态：");
    std::string save = window_.saveDirectory();
    EXPECT_EQ(save, MainWindow::desktopDirectory());
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(save.back(), '\\');
    EXPECT_EQ(qv::listBoxCount(control(qv::kId文件列表框)), 0);
}

TEST_F(MainWindowTest, DropFillsTheListAndTheTargetPath) {
    TempDir dir;
    writeFile(dir / "一.txt");
    writeFile(dir / "b.txt");

    SendMessageA(control(qv::kId文件列表框), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(makeDrop({dir / "一.txt"})), 0);
    EXPECT_EQ(items(), TextList{dir / "一.txt"});
    EXPECT_EQ(window_.targetPath(), dir / "一.txt");
    // A file is no directory for the directory commands.
    EXPECT_EQ(clickAndReadStatus(qv::kId遍历目录按钮), "目标路径并非目录");
    EXPECT_EQ(items(), TextList{dir / "一.txt"});

    SendMessageA(control(qv::kId文件列表框), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(makeDrop({dir.path(), dir / "b.txt"})), 0);
    EXPECT_EQ(items(), (TextList{dir.path(), dir / "b.txt"}));
    EXPECT_EQ(window_.targetPath(), dir / "一.txt");  // several items keep the target
    EXPECT_EQ(qv::appState().initialList, (TextList{dir.path(), dir / "b.txt"}));

    // The drop text itself: empty pieces between separators stay, a trailing one goes.
    window_.on拖放对象_文件FilesDropped("C:\\a\r\n\r\nC:\\b\r\n");
    EXPECT_EQ(items(), (TextList{"C:\\a", "", "C:\\b"}));
    window_.on拖放对象_文件FilesDropped("C:\\only\r\n");
    EXPECT_EQ(items(), TextList{"C:\\only"});
    EXPECT_EQ(window_.targetPath(), "C:\\only");
    // Neither a drop nor a selection touches the caption.
    EXPECT_EQ(caption(), "Quorvane   [请先将文件or文件夹拖放到框内进行读取]");
}

TEST_F(MainWindowTest, ListingCommandsFillTheListCaptionAndStatus) {
    TempDir dir;
    writeFile(dir / "b.txt");
    writeFile(dir / "A.zip");
    writeFile(dir / "noext");
    writeFile(dir / "sub\\c.txt");
    writeFile(dir / "sub\\deep\\d.TXT");
    qvtest::makeDirs(dir / "empty");
    window_.setTargetPath(dir.path());

    EXPECT_EQ(clickAndReadStatus(qv::kId遍历目录按钮), "目标目录文件遍历完毕，total：3");
    EXPECT_EQ(sorted(items()), (TextList{dir / "A.zip", dir / "b.txt", dir / "noext"}));
    EXPECT_EQ(caption(), "Quorvane   [total：3]");

    EXPECT_EQ(clickAndReadStatus(qv::kId遍历全目录按钮), "目标目录全文件遍历完毕，total：5");
    EXPECT_EQ(caption(), "Quorvane   [total：5]");

    // Sorted by letter: byte order over the whole list.
    SendMessageA(control(qv::kId遍历排列选择), BM_CLICK, 0, 0);
    EXPECT_TRUE(qv::appState().sortByLetter);
    click(qv::kId遍历全目录按钮);
    EXPECT_EQ(items(), (TextList{dir / "A.zip", dir / "b.txt", dir / "noext", dir / "sub\\c.txt",
                                 dir / "sub\\deep\\d.TXT"}));
    SendMessageA(control(qv::kId遍历排列选择), BM_CLICK, 0, 0);
    EXPECT_FALSE(qv::appState().sortByLetter);

    EXPECT_EQ(clickAndReadStatus(qv::kId指定遍历按钮), "在进行指定遍历前请添加指定后缀");
    qv::setWindowText(control(qv::kId指定后缀框), "*.txt");
    EXPECT_EQ(clickAndReadStatus(qv::kId指定遍历按钮), "指定后缀文件遍历完毕，total：1");
    EXPECT_EQ(items(), TextList{dir / "b.txt"});
    SendMessageA(control(qv::kId遍历子目录选择), BM_CLICK, 0, 0);
    EXPECT_EQ(clickAndReadStatus(qv::kId指定遍历按钮), "指定后缀文件遍历完毕，total：3");
    // The check box does not make the one-level walk recursive.
    click(qv::kId遍历目录按钮);
    EXPECT_EQ(items().size(), 3u);

    EXPECT_EQ(clickAndReadStatus(qv::kId枚举目录按钮), "目标子目录枚举完毕，total：2");
    EXPECT_EQ(sorted(items()), (TextList{dir / "empty", dir / "sub"}));
    EXPECT_EQ(clickAndReadStatus(qv::kId枚举全目录按钮), "所有子目录枚举完毕，total：3");
    EXPECT_EQ(caption(), "Quorvane   [total：3]");

    EXPECT_EQ(clickAndReadStatus(qv::kId清空按钮), "已清空当前遍历指定后缀");
    EXPECT_EQ(window_.suffixFilter(), "");

    // An empty directory empties the list and counts 0.
    window_.setTargetPath(dir / "empty");
    EXPECT_EQ(clickAndReadStatus(qv::kId遍历目录按钮), "目标目录文件遍历完毕，total：0");
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(caption(), "Quorvane   [total：0]");
}

TEST_F(MainWindowTest, DirectoryCommandsRefuseWhatIsNoDirectory) {
    TempDir dir;
    writeFile(dir / "file.txt");
    const int commands[] = {qv::kId遍历目录按钮, qv::kId遍历全目录按钮, qv::kId指定遍历按钮,
                            qv::kId枚举目录按钮, qv::kId枚举全目录按钮};
    const std::string targets[] = {"操作功能是针对此框内（被选中）显示的路径", dir / "file.txt",
                                   dir / "missing"};
    window_.on拖放对象_文件FilesDropped("kept\r\n");
    qv::setWindowText(control(qv::kId指定后缀框), "*.*");
    for (const std::string& target : targets) {
        for (int id : commands) {
            SCOPED_TRACE(testing::Message() << target << " / " << id);
            window_.setTargetPath(target);
            EXPECT_EQ(clickAndReadStatus(id), "目标路径并非目录");
            EXPECT_EQ(items(), TextList{"kept"});
            EXPECT_EQ(caption(), "Quorvane   [请先将文件or文件夹拖放到框内进行读取]");
        }
    }
}

TEST_F(MainWindowTest, SelectingAndDoubleClickingAnItem) {
    TempDir dir;
    qvtest::makeDirs(dir / "folder\\inner");
    window_.on拖放对象_文件FilesDropped(dir / "folder" + "\r\n" + dir.path() + "\r\n");
    // A double click with nothing selected does nothing.
    SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kId文件列表框, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(control(qv::kId文件列表框)));
    EXPECT_EQ(items().size(), 2u);

    select(0);
    EXPECT_EQ(window_.targetPath(), dir / "folder");
    SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kId文件列表框, LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(control(qv::kId文件列表框)));
    EXPECT_EQ(items(), TextList{dir / "folder\\inner"});
    EXPECT_EQ(caption(), "Quorvane   [total：1]");
}

TEST_F(MainWindowTest, ParentDirectoryClimbsToTheDriveAndThenTheRoot) {
    struct Case {
        const char* path;
        const char* parent;
    } cases[] = {
        {"C:\\a\\b", "C:\\a"},
        {"C:\\a\\b\\", "C:\\a"},
        {"C:\\a", "C:"},
        {"C:\\", ""},
        {"C:", ""},
        {"", ""},
        // The trail byte of this character is 0x5C and no separator.
        {"C:\\a\\\x95\x5C", "C:\\a"},
        {"C:\\\x95\x5C\\b", "C:\\\x95\x5C"},
        {"C:\\a\\\x81\x5C\\", "C:\\a"},
        // 0x80 (the euro sign) is a character of one byte: the "\\" after it separates.
        {"C:\\\x80\\b", "C:\\\x80"},
        {"C:\\a\\\x80\\", "C:\\a"},
        {"C:\\\xFF\\b", "C:\\\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MainWindow::parentPath(c.path), c.parent);
    }

    TempDir dir;
    qvtest::makeDirs(dir / "a\\b\\c");
    qvtest::makeDirs(dir / "a\\b2");
    window_.setTargetPath(dir / "a\\b\\c");
    EXPECT_EQ(clickAndReadStatus(qv::kId上级目录按钮), "返回完毕，total：1");
    EXPECT_EQ(window_.targetPath(), dir / "a\\b");
    EXPECT_EQ(items(), TextList{dir / "a\\b\\c"});
    click(qv::kId上级目录按钮);
    EXPECT_EQ(window_.targetPath(), dir / "a");
    EXPECT_EQ(sorted(items()), (TextList{dir / "a\\b", dir / "a\\b2"}));
    EXPECT_EQ(caption(), "Quorvane   [total：2]");

    // Up to the drive, then the drive's root with an empty target path.
    window_.setTargetPath("Z:\\tmp");
    click(qv::kId上级目录按钮);
    EXPECT_EQ(window_.targetPath(), "Z:");
    click(qv::kId上级目录按钮);
    EXPECT_EQ(window_.targetPath(), "");
    TextList root = items();
    EXPECT_FALSE(root.empty());
    for (const std::string& item : root) EXPECT_EQ(item.substr(0, 1), "\\");
}

TEST_F(MainWindowTest, BackToTheInitialList) {
    EXPECT_EQ(clickAndReadStatus(qv::kId初始按钮), "已返回到初始目录");
    EXPECT_TRUE(items().empty());  // nothing dropped yet

    TempDir dir;
    qvtest::makeDirs(dir / "sub");
    window_.on拖放对象_文件FilesDropped(dir.path() + "\r\n");
    click(qv::kId枚举目录按钮);
    EXPECT_EQ(items(), TextList{dir / "sub"});
    click(qv::kId初始按钮);
    EXPECT_EQ(items(), TextList{dir.path()});
    EXPECT_EQ(caption(), "Quorvane   [total：1]");  // the caption keeps its count form
}

TEST_F(MainWindowTest, SaveDirectoryIsNeverEmptyAndEndsInABackslash) {
    HWND box = control(qv::kId保存路径框);
    const std::string desktop = MainWindow::desktopDirectory();
    struct Case {
        std::string typed, shown;
    } cases[] = {
        {"", desktop},
        {"D:\\data", "D:\\data\\"},
        {"D:\\data\\", "D:\\data\\"},
        {"D:\\中文", "D:\\中文\\"},
        {"D:\\\x95\x5C", "D:\\\x95\x5C\\"},
        {"D:\\\x80\\", "D:\\\x80\\"},
        {"D:\\\xFF", "D:\\\xFF\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        qv::setWindowText(box, c.typed);  // raises the text-changed event as typing does
        EXPECT_EQ(window_.saveDirectory(), c.shown);
    }
}

// During a walk and during a status message the window answers, and a command
// started meanwhile runs to its end without disturbing the running one.
TEST_F(MainWindowTest, ACommandStartedDuringAnotherRunsNestedWithoutDisturbingIt) {
    TempDir dir;
    for (int i = 0; i < 400; ++i) writeFile(dir / ("outer\\f" + std::to_string(i) + ".txt"));
    qvtest::makeDirs(dir / "outer\\only");
    window_.setTargetPath(dir / "outer");
    MainWindow::setStatusDurationMs(300);

    StatusRecorder recorder(control(qv::kId状态条1));
    Sleep(20);  // the walk's first entry is then due for processing events
    // The click arrives while the walk runs: it lists the subdirectories.
    PostMessageA(control(qv::kId枚举目录按钮), BM_CLICK, 0, 0);
    click(qv::kId遍历目录按钮);

    // The outer walk finished with all its files, after the nested listing.
    EXPECT_EQ(items().size(), 400u);
    EXPECT_EQ(caption(), "Quorvane   [total：400]");
    const TextList& seen = recorder.seen();
    auto nested = std::find(seen.begin(), seen.end(), "目标子目录枚举完毕，total：1");
    ASSERT_NE(nested, seen.end());
    EXPECT_EQ(seen.back(), "目标目录文件遍历完毕，total：400");
    EXPECT_LT(nested - seen.begin(), static_cast<long>(seen.size()) - 1);
    // The status part is empty again after the message.
    char text[128] = {};
    SendMessageA(control(qv::kId状态条1), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "");
}

TEST_F(MainWindowTest, AddSuffixBuildsTheFilterFromTheEnteredWords) {
    struct Case {
        const char* typed;
        const char* filter;
    } cases[] = {
        {"txt zip", "*.txt|*.zip"},
        {"txt  zip", "*.txt|*.|*.zip"},
        {".txt", "*..txt"},
        {"txt ", "*.txt|*."},
        {"中文", "*.中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        qvtest::DialogAnswerer answerer(qvtest::Answer::button(IDOK).afterTyping(c.typed),
                                        std::string("Quorvane"));
        click(qv::kId添加按钮);
        ASSERT_TRUE(answerer.finish());
        const qvtest::SeenDialog& seen = answerer.seen();
        EXPECT_EQ(seen.owner, window_.hwnd());
        EXPECT_EQ(seen.text,
                  "输入你要进行遍历的文件后缀。若需要遍历多个后缀，则用空格隔开，例如：txt zip");
        EXPECT_EQ(window_.suffixFilter(), c.filter);
    }

    // Cancel, Esc and an empty text keep the filter as it was.
    const qvtest::Answer keep[] = {qvtest::Answer::button(IDCANCEL),
                                   qvtest::Answer::key(VK_ESCAPE),
                                   qvtest::Answer::button(IDOK).afterTyping("")};
    for (const qvtest::Answer& answer : keep) {
        qvtest::DialogAnswerer answerer(answer, std::string("Quorvane"));
        click(qv::kId添加按钮);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(window_.suffixFilter(), "*.中文");
    }
}

TEST_F(MainWindowTest, SuffixListingWithOverlappingPatternsCountsRepeats) {
    TempDir dir;
    writeFile(dir / "a.txt");
    writeFile(dir / "noext");
    writeFile(dir / "b.zip");
    window_.setTargetPath(dir.path());
    qv::setWindowText(control(qv::kId指定后缀框), "*.txt|*.TXT|*.zip");
    EXPECT_EQ(clickAndReadStatus(qv::kId指定遍历按钮), "指定后缀文件遍历完毕，total：3");
    EXPECT_EQ(sorted(items()), (TextList{dir / "a.txt", dir / "a.txt", dir / "b.zip"}));
    EXPECT_EQ(caption(), "Quorvane   [total：3]");
}

namespace {

// A real HDROP with UTF-16 paths, as the shell and Wine's drag and drop hand it over.
HDROP makeWideDrop(const std::vector<std::wstring>& paths) {
    size_t bytes = sizeof(DROPFILES) + sizeof(wchar_t);
    for (const std::wstring& p : paths) bytes += (p.size() + 1) * sizeof(wchar_t);
    HGLOBAL mem = GlobalAlloc(GHND, bytes);
    auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
    df->pFiles = sizeof(DROPFILES);
    df->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(df) + sizeof(DROPFILES));
    for (const std::wstring& p : paths) {
        memcpy(out, p.c_str(), (p.size() + 1) * sizeof(wchar_t));
        out += p.size() + 1;
    }
    *out = L'\0';
    GlobalUnlock(mem);
    return static_cast<HDROP>(mem);
}

}  // namespace

namespace {

// The program's text of a UTF-16 name.
std::string textOfWide(const std::wstring& wide) {
    std::string text;
    EXPECT_TRUE(qv::textOf(wide, text));
    return text;
}

}  // namespace

// Names in every script are listed under their real names, code page 936's
// own as before and the rest in their four-byte codes; nothing is left out,
// so no box appears. Dropped paths arrive in UTF-16 and are kept whole too.
TEST_F(MainWindowTest, NamesInEveryScriptAreListedUnderTheirRealNames) {
    TempDir dir;
    qvtest::WideCleanup cleanup(dir.path());
    const std::vector<std::wstring> names{L"\uD55C\uAD6D\uC5B4.txt", L"D\u00F6c.txt",
                                          L"Doc.txt",               L"smile\U0001F600.txt",
                                          L"\U00020BB7\u91CE\u5BB6.txt", L"\u4E2D\u6587.txt",
                                          L"caf\u00E9.txt"};
    for (const std::wstring& name : names)
        ASSERT_TRUE(qvtest::writeWideFile(qvtest::widePath(dir.path(), name)));
    ASSERT_TRUE(CreateDirectoryW(qvtest::widePath(dir.path(), L"\uD3F4\uB354").c_str(), nullptr));
    window_.setTargetPath(dir.path());
    SendMessageA(control(qv::kId遍历排列选择), BM_CLICK, 0, 0);

    TextList files;
    for (const std::wstring& name : names) files.push_back(dir / textOfWide(name));
    std::sort(files.begin(), files.end());
    {
        DialogAnswerer watcher(Answer::button(IDOK), std::nullopt, 500);
        EXPECT_EQ(clickAndReadStatus(qv::kId遍历目录按钮), "目标目录文件遍历完毕，total：7");
        EXPECT_FALSE(watcher.finish());
    }
    EXPECT_EQ(items(), files);
    EXPECT_EQ(caption(), "Quorvane   [total：7]");
    EXPECT_EQ(clickAndReadStatus(qv::kId枚举目录按钮), "目标子目录枚举完毕，total：1");
    EXPECT_EQ(items(), TextList{dir / textOfWide(L"\uD3F4\uB354")});

    const std::wstring wideDir = qv::wideOf(dir.path());
    SendMessageA(control(qv::kId文件列表框), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(makeWideDrop(
                     {wideDir + L"\\D\u00F6c.txt", wideDir + L"\\\u4E2D\u6587.txt",
                      wideDir + L"\\\uD3F4\uB354"})),
                 0);
    const TextList dropped{dir / textOfWide(L"D\u00F6c.txt"), dir / "\xD6\xD0\xCE\xC4.txt",
                           dir / textOfWide(L"\uD3F4\uB354")};
    EXPECT_EQ(items(), dropped);
    EXPECT_EQ(qv::appState().initialList, dropped);
}

// Names in any script go through the path list unchanged: the list box shows
// each as it is on disk, and what the commands read back from it (the path
// list, the target path of a selected item) is byte for byte the text of the
// name, whichever way the list was filled.
TEST_F(MainWindowTest, ThePathListKeepsNamesInAnyScriptByteForByte) {
    TempDir dir;
    qvtest::WideCleanup cleanup(dir.path());
    const std::wstring names[] = {
        L"\uD55C\uAD6D\uC5B4.txt",              // 한국어.txt
        L"smile\U0001F600.txt",                 // smile😀.txt, beyond the BMP
        L"\U00020BB7\u91CE\u5BB6.txt",          // 𠮷野家.txt, beyond the BMP
        L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt",  // Ωμέγα.txt
        L"\u05E9\u05DC\u05D5\u05DD.txt",        // שלום.txt, right to left
        L"e\u0301te\u0301.txt",                 // a combining mark
        L"\u4E2D\u6587.txt",                    // 中文.txt
        L"\u4E57\u20AC.txt",                    // 乗€.txt: trail byte 0x5C, the byte 0x80
        L"plain.txt",
    };
    std::vector<std::wstring> wide;
    TextList texts;
    for (const std::wstring& name : names) {
        wide.push_back(qvtest::widePath(dir.path(), name));
        ASSERT_TRUE(qvtest::writeWideFile(wide.back()));
        std::string text;
        ASSERT_TRUE(qv::textOf(wide.back(), text));
        texts.push_back(text);
    }
    HWND list = control(qv::kId文件列表框);
    auto shownItem = [list](int i) {
        std::wstring item(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        return item;
    };
    auto shownTarget = [this] {
        wchar_t label[1024] = {};
        GetWindowTextW(control(qv::kId提示标签), label, 1024);
        return std::wstring(label);
    };

    SendMessageW(list, WM_DROPFILES, reinterpret_cast<WPARAM>(makeWideDrop(wide)), 0);
    EXPECT_EQ(items(), texts);
    EXPECT_EQ(window_.pathList(), texts);
    EXPECT_EQ(qv::appState().initialList, texts);
    for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shownItem(i), wide[static_cast<size_t>(i)]);
        select(i);
        EXPECT_EQ(window_.targetPath(), texts[static_cast<size_t>(i)]);
        EXPECT_EQ(shownTarget(), wide[static_cast<size_t>(i)]);
    }

    // Filled again from the initial list, and by a listing of the folder.
    click(qv::kId初始按钮);
    EXPECT_EQ(items(), texts);
    window_.setTargetPath(dir.path());
    click(qv::kId遍历目录按钮);
    EXPECT_EQ(sorted(items()), sorted(texts));
    EXPECT_EQ(caption(), "Quorvane   [total：" + std::to_string(texts.size()) + "]");
}

// A save directory chosen in the folder browser is taken under its real name,
// whatever its script.
TEST_F(MainWindowTest, ASaveDirectoryInAnyScriptIsTakenAsItIs) {
    TempDir dir;
    qvtest::WideCleanup cleanup(dir.path());
    const std::wstring folder = qvtest::widePath(dir.path(), L"\uD3F4\uB354");
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // Both folders are there before the browser first shows their parent (a
    // folder made after that may not appear in a later browser's tree).
    const std::wstring chinese = qvtest::widePath(dir.path(), L"\u4E2D\u6587");
    ASSERT_TRUE(CreateDirectoryW(chinese.c_str(), nullptr));

    // The folder is selected in the browser's tree, as the user would click it.
    // The tree fills itself in steps after the box appears (slower on a busy
    // machine, seconds when the tests share it with compilations), and a
    // selection made before the folder's branch is there is lost: select until
    // the tree shows the folder selected.
    auto selectFolder = [](const std::wstring& path) {
        return [path](HWND box) {
            const std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
            HWND tree = FindWindowExW(box, nullptr, WC_TREEVIEWW, nullptr);
            for (int attempt = 0; attempt < 300; ++attempt) {
                SendMessageW(box, BFFM_SETSELECTIONW, TRUE,
                             reinterpret_cast<LPARAM>(path.c_str()));
                Sleep(100);
                if (!tree) {  // no tree to look at: select a few times
                    if (attempt >= 2) return;
                    continue;
                }
                const auto item = reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
                wchar_t text[MAX_PATH] = {};
                TVITEMW tv = {};
                tv.mask = TVIF_TEXT;
                tv.hItem = item;
                tv.pszText = text;
                tv.cchTextMax = MAX_PATH;
                if (item && SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv)) &&
                    name == text)
                    return;
            }
        };
    };
    DialogAnswerer answerer(
        std::vector<DialogStep>{{Answer::button(IDOK), std::nullopt, selectFolder(folder)}});
    click(qv::kId储存按钮);
    ASSERT_TRUE(answerer.finish());
    EXPECT_EQ(window_.saveDirectory(), dir / textOfWide(L"\uD3F4\uB354") + "\\");

    // A folder with a spelling is taken as it is.
    DialogAnswerer chooser(
        std::vector<DialogStep>{{Answer::button(IDOK), std::nullopt, selectFolder(chinese)}});
    click(qv::kId储存按钮);
    ASSERT_TRUE(chooser.finish());
    EXPECT_EQ(window_.saveDirectory(), dir / "\xD6\xD0\xCE\xC4\\");
}

// The path list that the commands read (the workbench, the filter window) is
// the list box's, whatever changed the list box after a file listing: the
// listing kept beside it counts only while the list box shows it unchanged.
TEST_F(MainWindowTest, ThePathListIsWhatTheListBoxShowsAfterEveryChange) {
    TempDir dir;
    writeFile(dir / "a.txt");
    writeFile(dir / "张三.txt");
    writeFile(dir / "sub\b.txt");
    window_.setTargetPath(dir.path());
    HWND list = control(qv::kId文件列表框);
    const std::string added = dir / "added.txt";
    struct Change {
        const char* what;
        std::function<void()> make;
        bool fileListing;  // the list box still shows the file listing
    } changes[] = {
        {"nothing", [] {}, true},
        {"an item selected", [&] { select(1); }, true},
        {"LB_ADDSTRING",
         [&] { SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(added.c_str())); },
         false},
        {"LB_INSERTSTRING",
         [&] { SendMessageA(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(added.c_str())); },
         false},
        {"LB_DELETESTRING", [&] { SendMessageA(list, LB_DELETESTRING, 0, 0); }, false},
        {"LB_RESETCONTENT", [&] { SendMessageA(list, LB_RESETCONTENT, 0, 0); }, false},
        {"a drop", [&] { window_.on拖放对象_文件FilesDropped(added + "\r\n"); }, false},
        {"back to the initial list", [&] { click(qv::kId初始按钮); }, false},
        {"the subdirectories listed", [&] { click(qv::kId枚举目录按钮); }, false},
    };
    for (int listing : {qv::kId遍历目录按钮, qv::kId遍历全目录按钮}) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + " after listing " + std::to_string(listing));
            window_.setTargetPath(dir.path());
            click(listing);
            const TextList listed = qv::listBoxItems(list);
            ASSERT_FALSE(listed.empty());
            EXPECT_TRUE(window_.showsFileListing(listed));
            change.make();
            const TextList shown = qv::listBoxItems(list);
            EXPECT_EQ(window_.pathList(), shown);
            EXPECT_EQ(window_.showsFileListing(shown), change.fileListing);
            EXPECT_EQ(window_.showsFileListing(listed), change.fileListing);
        }
    }
    // A listing of subdirectories is no file listing.
    click(qv::kId枚举全目录按钮);
    EXPECT_FALSE(window_.showsFileListing(qv::listBoxItems(list)));
    EXPECT_EQ(window_.pathList(), qv::listBoxItems(list));
    // A list that differs from the one listed is not taken for it.
    click(qv::kId遍历目录按钮);
    TextList other = qv::listBoxItems(list);
    ASSERT_EQ(other.size(), 2u);
    std::swap(other[0], other[1]);
    EXPECT_FALSE(window_.showsFileListing(other));
    EXPECT_EQ(MainWindow::fromHandle(window_.hwnd()), &window_);
    EXPECT_EQ(MainWindow::fromHandle(list), nullptr);
    EXPECT_EQ(MainWindow::fromHandle(nullptr), nullptr);
}
