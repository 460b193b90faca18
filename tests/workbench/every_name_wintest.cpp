// A table of names as real disks hold them (several scripts, a character
// beyond the BMP, combining marks, right-to-left text, names made on another
// system with a trailing dot or space, and files about 400 and 1,000 UTF-16
// units deep) through the workbench's rename run, its undo and the letter
// distribution, on real folders. Every file is checked on disk through its
// UTF-16 name, contents intact and each once.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "data_folder_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/tempdir_win.h"
#include "support/wide_files_win.h"
#include "fileops/operation_journal_win.h"
#include "features/workbench/workbench_window_win.h"

using namespace qvtest;
using qv::WorkbenchWindow;
using W = qv::WorkbenchWindow;

namespace {

// One file of the table: its folder below the test folder (UTF-16, "" for the
// top) and its name.
struct Named {
    std::wstring folder;
    std::wstring name;
};

// A folder name of 50 Chinese characters: a chain of them makes a deep path.
std::wstring longFolderName(int i) {
    std::wstring name;
    for (int k = 0; k < 50; ++k) name.push_back(static_cast<wchar_t>(0x4E00 + (i * 50 + k) % 0x5000));
    return name;
}

std::wstring chainOf(int folders) {
    std::wstring chain;
    for (int i = 0; i < folders; ++i) chain += (i ? L"\\" : L"") + longFolderName(i);
    return chain;
}

const std::vector<Named>& table() {
    static const std::vector<Named> names{
        {L"", L"\uD55C\uAD6D\uC5B4.txt"},              // Korean
        {L"", L"smile\U0001F600.txt"},                 // an emoji, beyond the BMP
        {L"", L"\U00020BB7\u91CE\u5BB6.txt"},          // 𠮷野家, beyond the BMP
        {L"", L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt"},  // Greek
        {L"", L"\u4E2D\u6587.txt"},                    // Chinese
        {L"", L"plain.txt"},
        {L"", L"e\u0301cole.txt"},                     // a combining accent
        {L"", L"\u05E9\u05DC\u05D5\u05DD.txt"},        // Hebrew, right to left
        {L"", L"made elsewhere."},                     // a trailing dot
        {L"", L"made elsewhere "},                     // a trailing space
        {chainOf(7), L"\u6DF1\u5904.txt"},             // about 400 units deep
        {chainOf(20), L"\uB354 \uAE4A\uC740.txt"},     // over 1,000 units deep
    };
    return names;
}

// The "\\?\" form of a path below the test folder, built here by hand.
std::wstring onDisk(const TempDir& dir, const std::wstring& relative) {
    return L"\\\\?\\" + qv::wideOf(dir.path()) + L"\\" + relative;
}

std::wstring relativeOf(const Named& n, const std::wstring& name) {
    return n.folder.empty() ? name : n.folder + L"\\" + name;
}

std::string text(const std::wstring& wide) {
    std::string t;
    EXPECT_TRUE(qv::textOf(wide, t));
    return t;
}

std::string contentOf(size_t i) { return "content " + std::to_string(i); }

class EveryNameTest : public MainWindowTest {
  public:
    void SetUp() override {
        MainWindowTest::SetUp();
        for (size_t i = 0; i < table().size(); ++i) {
            const Named& n = table()[i];
            if (!n.folder.empty()) {
                std::wstring path = onDisk(dir_, L"");
                path.pop_back();
                size_t at = 0;
                while (at <= n.folder.size()) {
                    const size_t end = std::min(n.folder.find(L'\\', at), n.folder.size());
                    path += L"\\" + n.folder.substr(at, end - at);
                    CreateDirectoryW(path.c_str(), nullptr);
                    at = end + 1;
                }
            }
            ASSERT_TRUE(writeWideFile(onDisk(dir_, relativeOf(n, n.name)), contentOf(i)))
                << text(n.name);
        }
        const size_t deepest = onDisk(dir_, relativeOf(table().back(), table().back().name)).size();
        ASSERT_GT(deepest, 1000u);
    }
    void TearDown() override {
        if (WorkbenchWindow* open = WorkbenchWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        MainWindowTest::TearDown();
    }

    // Lists every file of the table in the main window, as a drop does, and
    // opens the workbench on them.
    WorkbenchWindow* open() {
        std::string list;
        for (const Named& n : table()) list += dir_ / text(relativeOf(n, n.name)) + "\r\n";
        window_.on拖放对象_文件FilesDropped(list);
        window_.setTargetPath(dir_.path());
        SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu批量重命名, 0), 0);
        bench_ = WorkbenchWindow::current();
        qv::pumpMessages();
        return bench_;
    }

    HWND wb(int id) { return bench_->control(id); }
    void clickWb(int id) { SendMessageA(wb(id), BM_CLICK, 0, 0); }

    // Every file of the table under the name `nameOf` gives it, content
    // intact, and nothing else in the folder.
    template <typename NameOf>
    void expectOnDisk(NameOf nameOf) {
        for (size_t i = 0; i < table().size(); ++i) {
            const std::wstring path = onDisk(dir_, nameOf(i));
            EXPECT_EQ(readWideFile(path), contentOf(i)) << text(nameOf(i));
        }
        size_t files = 0;
        for (const std::string& rel : listTree(dir_.path()))
            if (rel.back() != '\\') ++files;
        EXPECT_EQ(files, table().size());
    }
    void expectOriginalNames() {
        expectOnDisk([](size_t i) { return relativeOf(table()[i], table()[i].name); });
    }

    TempDir dir_;
    WideCleanup cleanup_{dir_.path()};
    DataFolder data_;
    WorkbenchWindow* bench_ = nullptr;
};

}  // namespace

TEST_F(EveryNameTest, RenameRunAndUndoReachEveryName) {
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(bench_->table().rowCount(), static_cast<int>(table().size()));
    // Scheme I from 1: the number alone as each row's new name, the extension
    // kept (a name ending in a dot keeps its dot).
    clickWb(W::kId单选框1);
    qv::setWindowText(wb(W::kId编辑框1), "1");
    clickWb(W::kIdN文件名按钮1);
    {
        DialogAnswerer watcher(Answer::button(IDOK), std::nullopt, 500);
        clickWb(W::kId重命名按钮);
        EXPECT_FALSE(watcher.finish()) << watcher.seen().text;  // nothing failed
    }
    expectOnDisk([](size_t i) {
        const Named& n = table()[i];
        const std::string extension = qv::extensionOf(text(n.name));
        return relativeOf(n, std::to_wstring(i + 1) + qv::wideOf(extension));
    });

    SendMessageA(bench_->hwnd(), WM_COMMAND, MAKEWPARAM(W::kMenu撤销上次操作, 0), 0);
    qv::pumpMessages();
    expectOriginalNames();
}

// A run cut off halfway (the program killed between two moves) is finished
// when the workbench opens again, over every name and depth, and can then be
// undone.
TEST_F(EveryNameTest, ACutOffRunIsFinishedAndUndoneOverEveryName) {
    ASSERT_NE(open(), nullptr);
    clickWb(W::kId单选框1);
    qv::setWindowText(wb(W::kId编辑框1), "1");
    clickWb(W::kIdN文件名按钮1);
    int moves = 0;
    WorkbenchWindow::setStopHookForTests(
        [&](int phase, size_t) { return phase == 2 && moves++ == static_cast<int>(table().size() / 2); });
    clickWb(W::kId重命名按钮);
    WorkbenchWindow::setStopHookForTests(nullptr);
    ASSERT_TRUE(qv::journalAwaitsRecovery());

    DestroyWindow(bench_->hwnd());
    qv::pumpMessages();
    SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu批量重命名, 0), 0);
    bench_ = WorkbenchWindow::current();
    qv::pumpMessages();
    ASSERT_NE(bench_, nullptr);
    EXPECT_FALSE(qv::journalAwaitsRecovery());
    const auto numbered = [](size_t i) {
        const Named& n = table()[i];
        const std::string extension = qv::extensionOf(text(n.name));
        return relativeOf(n, std::to_wstring(i + 1) + qv::wideOf(extension));
    };
    expectOnDisk(numbered);

    SendMessageA(bench_->hwnd(), WM_COMMAND, MAKEWPARAM(W::kMenu撤销上次操作, 0), 0);
    qv::pumpMessages();
    expectOriginalNames();
}

TEST_F(EveryNameTest, LetterDistributionAndItsUndoReachEveryName) {
    ASSERT_NE(open(), nullptr);
    DialogAnswerer answerer({DialogStep{Answer::button(IDYES), std::string(qv::kProgramTitle), {}},
                             DialogStep{Answer::button(IDOK), std::string(qv::kProgramTitle), {},
                                        3000}});
    clickWb(W::kId按钮7);
    answerer.finish();
    // Latin letters and Chinese initials to their letter; a character with no
    // initial (Korean, Greek, Hebrew, 𠮷) is passed over like 《 is, so 𠮷野家
    // goes to Y and a name of such characters alone to "#". The deep rows go
    // to the folders of the list's target folder like any other.
    const std::vector<std::wstring> folders{L"#", L"S", L"Y", L"#", L"Z", L"P",
                                            L"E", L"#", L"M", L"M", L"S", L"#"};
    ASSERT_EQ(folders.size(), table().size());
    expectOnDisk([&](size_t i) { return folders[i] + L"\\" + table()[i].name; });

    SendMessageA(bench_->hwnd(), WM_COMMAND, MAKEWPARAM(W::kMenu撤销上次操作, 0), 0);
    qv::pumpMessages();
    expectOriginalNames();
}
