// The batch operations of the path-list menu on real folders under Wine, with
// the recycle bin in a trash folder of the test run's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "winfile/recycle_win.h"
#include "winfile/paths_win.h"
#include "winui/failure_report_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/tempdir_win.h"
#include "support/trash_win.h"
#include "support/wide_files_win.h"

using namespace qvtest;

namespace {

// The program's text of a UTF-16 name.
std::string text(const std::wstring& wide) {
    std::string t;
    EXPECT_TRUE(qv::textOf(wide, t));
    return t;
}

}  // namespace

namespace {

std::vector<std::string> g_opened;
void recordOpen(const std::string& path) { g_opened.push_back(path); }

class BatchTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        g_opened.clear();
        qv::setFolderOpener(&recordOpen);
        trash_ = trashFilesFolder();
        ASSERT_FALSE(trash_.empty()) << "the test runner names no XDG_DATA_HOME";
    }
    void TearDown() override {
        qv::setFolderOpener(nullptr);
        MainWindowTest::TearDown();
    }
    void menu(int id) { SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    std::string menuAndReadStatus(int id) {
        StatusRecorder recorder(control(qv::kId状态条1));
        menu(id);
        return recorder.last();
    }
    void setList(const TextList& items) {
        std::string text;
        for (const std::string& item : items) text += item + "\r\n";
        window_.on拖放对象_文件FilesDropped(text);
    }
    void setSaveDirectory(const std::string& dir) {
        qv::setWindowText(control(qv::kId保存路径框), dir);
    }
    // Every file content that was in `before` is still somewhere below the roots.
    void expectNothingLost(const std::map<std::string, int>& before,
                           const std::vector<std::string>& roots) {
        std::map<std::string, int> after = contentsBelow(roots);
        for (const auto& [content, n] : before) {
            EXPECT_GE(after[content], n) << "lost: " << content;
        }
    }
    bool inTrash(const std::string& name) {
        return GetFileAttributesA((trash_ + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::string trash_;
};

}  // namespace

TEST_F(BatchTest, MoveTakesEveryListedItemIntoTheSaveDirectoryNeverReplacing) {
    TempDir src, save;
    writeFile(src / "a.txt", "a");
    writeFile(src / "张三.txt", "zhang");
    writeFile(src / "one\\same.txt", "first same");
    writeFile(src / "two\\same.txt", "second same");
    writeFile(src / "kept.txt", "mine, moved");
    writeFile(save / "kept.txt", "mine, already there");
    writeFile(src / "folder\\inner.txt", "inner");
    writeFile(src / "slash\\s.txt", "slash");
    auto before = contentsBelow({src.path(), save.path()});

    setSaveDirectory(save.path());
    setList({src / "a.txt", src / "张三.txt", src / "one\\same.txt", src / "two\\same.txt",
             src / "kept.txt", src / "folder", src / "slash\\", src / "missing.txt", ""});
    TextList listed = items();
    DialogAnswerer answerer(Answer::button(IDOK), std::string("Quorvane"));
    menu(qv::kMenu批量移动);
    ASSERT_TRUE(answerer.finish());
    // One box after the run: the failed items with their reasons; the empty item
    // read beyond the list is no item.
    EXPECT_EQ(answerer.seen().text,
              "批量移动完毕，但有 4 项未能移动：\r\n" + src / "two\\same.txt" +
                  "（目标位置已有同名文件或文件夹）\r\n" + src / "kept.txt" +
                  "（目标位置已有同名文件或文件夹）\r\n" + src / "slash\\" +
                  // an empty name: the destination is the save directory itself
                  "（目标位置已有同名文件或文件夹）\r\n" + src / "missing.txt" +
                  "（源文件已不存在）");

    EXPECT_EQ(readFile(save / "a.txt"), "a");
    EXPECT_EQ(readFile(save / "张三.txt"), "zhang");
    EXPECT_EQ(readFile(save / "same.txt"), "first same");
    EXPECT_EQ(readFile(src / "two\\same.txt"), "second same");  // the second stays
    EXPECT_EQ(readFile(save / "kept.txt"), "mine, already there");
    EXPECT_EQ(readFile(src / "kept.txt"), "mine, moved");
    EXPECT_EQ(readFile(save / "folder\\inner.txt"), "inner");  // a folder moves whole
    EXPECT_EQ(readFile(src / "slash\\s.txt"), "slash");  // an item ending in "\" stays
    EXPECT_EQ(g_opened, TextList{save.path() + "\\"});
    EXPECT_EQ(items(), listed);  // the list is left as it was
    expectNothingLost(before, {src.path(), save.path()});
}

TEST_F(BatchTest, CopyKeepsWhatTheSaveDirectoryHoldsAndTheFirstOfTwoNames) {
    TempDir src, save;
    writeFile(src / "a.txt", "a");
    writeFile(src / "one\\same.txt", "first same");
    writeFile(src / "two\\same.txt", "second same");
    writeFile(src / "kept.txt", "listed");
    writeFile(save / "kept.txt", "the user's own");
    writeFile(src / "folder\\inner.txt", "inner");
    auto before = contentsBelow({src.path(), save.path()});

    setSaveDirectory(save.path() + "\\");
    setList({src / "a.txt", src / "one\\same.txt", src / "two\\same.txt", src / "kept.txt",
             src / "folder", src / "missing.txt"});
    DialogAnswerer answerer(Answer::button(IDOK), std::string("Quorvane"));
    menu(qv::kMenu批量复制);
    ASSERT_TRUE(answerer.finish());
    // A refusal carries the system's own words and code.
    const std::string refused = "（被文件系统拒绝：" + qv::systemErrorText(ERROR_ACCESS_DENIED) + "）";
    EXPECT_EQ(answerer.seen().text,
              "批量复制完毕，但有 4 项未能复制：\r\n" + src / "two\\same.txt" +
                  "（目标位置已有同名文件或文件夹）\r\n" + src / "kept.txt" +
                  "（目标位置已有同名文件或文件夹）\r\n" + src / "folder" + refused + "\r\n" +
                  src / "missing.txt" + "（源文件已不存在）");
    EXPECT_NE(refused.find("（错误代码 5）"), std::string::npos) << refused;

    EXPECT_EQ(readFile(save / "a.txt"), "a");
    EXPECT_EQ(readFile(src / "a.txt"), "a");
    EXPECT_EQ(readFile(save / "same.txt"), "first same");
    EXPECT_EQ(readFile(save / "kept.txt"), "the user's own");
    EXPECT_FALSE(qv::pathExists(save / "folder"));  // folders are not copied
    EXPECT_EQ(listTree(src.path()).size(), 8u);
    EXPECT_EQ(g_opened, TextList{save.path() + "\\"});
    expectNothingLost(before, {src.path(), save.path()});
}

TEST_F(BatchTest, AnEmptyListStillOpensTheSaveDirectory) {
    TempDir save;
    setSaveDirectory(save.path());
    setList({});
    // Nothing failed: no box.
    DialogAnswerer watcher(Answer::button(IDOK), std::nullopt, 500);
    menu(qv::kMenu批量移动);
    menu(qv::kMenu批量复制);
    EXPECT_FALSE(watcher.finish());
    EXPECT_EQ(g_opened, (TextList{save.path() + "\\", save.path() + "\\"}));
}

// More failures than the box shows: the first five, then "……".
TEST_F(BatchTest, TheReportShowsTheFirstFiveFailuresOfMany) {
    TempDir src, save;
    TextList listed;
    for (int i = 0; i < 7; ++i) listed.push_back(src / ("gone" + std::to_string(i) + ".txt"));
    writeFile(src / "ok.txt", "ok");
    listed.push_back(src / "ok.txt");
    setSaveDirectory(save.path());
    setList(listed);
    DialogAnswerer answerer(Answer::button(IDOK), std::string("Quorvane"));
    menu(qv::kMenu批量复制);
    ASSERT_TRUE(answerer.finish());
    std::string expected = "批量复制完毕，但有 7 项未能复制：";
    for (int i = 0; i < 5; ++i) expected += "\r\n" + listed[i] + "（源文件已不存在）";
    EXPECT_EQ(answerer.seen().text, expected + "\r\n……");
    EXPECT_EQ(readFile(save / "ok.txt"), "ok");
}

// A folder as a new user's disk holds it, listed, then copied and moved: every
// name is listed and copied under its own name, Döc.txt beside Doc.txt, and
// 乗 (81 5C) keeps its name.
TEST_F(BatchTest, CopyAndMoveTakeNamesInEveryScript) {
    TempDir src, save;
    WideCleanup cleanSrc(src.path()), cleanSave(save.path());
    struct Named {
        const wchar_t* name;
        const char* content;
    } files[] = {
        {L"\uD55C\uAD6D\uC5B4.txt", "korean"},
        {L"smile\U0001F600.txt", "smile"},
        {L"D\u00F6c.txt", "umlaut"},
        {L"Doc.txt", "plain"},
        {L"stra\u00DFe.txt", "sharp s"},
        {L"ni\u00F1o.txt", "tilde"},
        {L"\u4E2D\u6587.txt", "chinese"},
        {L"caf\u00E9.txt", "accent"},
        {L"\u4E57", "trail 5C"},
    };
    for (const Named& f : files)
        ASSERT_TRUE(writeWideFile(widePath(src.path(), f.name), f.content));
    auto before = contentsBelow({src.path(), save.path()});
    setSaveDirectory(save.path());
    window_.setTargetPath(src.path());
    EXPECT_EQ(clickAndReadStatus(qv::kId遍历目录按钮), "目标目录文件遍历完毕，total：9");

    DialogAnswerer watcher(Answer::button(IDOK), std::nullopt, 500);
    menu(qv::kMenu批量复制);
    EXPECT_FALSE(watcher.finish());  // nothing failed
    EXPECT_EQ(listTree(save.path()).size(), 9u);
    EXPECT_EQ(readFile(save / "Doc.txt"), "plain");
    EXPECT_EQ(readFile(save / "\x81\x5C"), "trail 5C");
    for (const Named& f : files) {
        std::string name;
        ASSERT_TRUE(qv::textOf(f.name, name));
        EXPECT_EQ(readFile(save / name), f.content) << f.content;
        EXPECT_TRUE(wideExists(widePath(save.path(), f.name))) << f.content;
    }

    // Moving onto the copies: every item's name is taken now.
    DialogAnswerer answerer(Answer::button(IDOK), std::string("Quorvane"));
    menu(qv::kMenu批量移动);
    ASSERT_TRUE(answerer.finish());
    EXPECT_EQ(answerer.seen().text.rfind("批量移动完毕，但有 9 项未能移动：", 0), 0u);
    for (const Named& f : files) EXPECT_TRUE(wideExists(widePath(src.path(), f.name))) << f.content;
    expectNothingLost(before, {src.path(), save.path()});
}

TEST_F(BatchTest, ClearingSendsOnlyEmptyListedFoldersToTheRecycleBin) {
    TempDir dir;
    makeDirs(dir / "empty1");
    makeDirs(dir / "空目录");
    writeFile(dir / "full\\f.txt", "full");
    writeFile(dir / "file.txt", "file");
    auto before = contentsBelow({dir.path()});
    setList({dir / "empty1", dir / "file.txt", dir / "full", dir / "missing", dir / "空目录"});

    // The shell asks nothing: no box appears while it works.
    DialogAnswerer watcher(Answer::button(IDNO), std::nullopt, 1500);
    EXPECT_EQ(menuAndReadStatus(qv::kMenu清除空白目录), "空白目录已清除完毕，清除数量(2)");
    EXPECT_FALSE(watcher.finish());

    EXPECT_FALSE(qv::pathExists(dir / "empty1"));
    EXPECT_FALSE(qv::pathExists(dir / "空目录"));
    EXPECT_TRUE(inTrash("empty1"));
    EXPECT_TRUE(inTrash("空目录"));
    EXPECT_TRUE(qv::pathExists(dir / "full"));
    EXPECT_EQ(items().size(), 5u);  // deleted folders stay listed
    expectNothingLost(before, {dir.path()});

    setList({dir / "file.txt", dir / "full\\f.txt"});
    EXPECT_EQ(menuAndReadStatus(qv::kMenu清除空白目录), "空白目录已清除完毕，清除数量(0)");
}

TEST_F(BatchTest, UnificationPullsFilesUpAndRecyclesTheFoldersLeftEmpty) {
    TempDir d;
    writeFile(d / "a\\x.txt", "from a");
    writeFile(d / "b\\x.txt", "from b");
    writeFile(d / "b\\deep\\y.txt", "y");
    writeFile(d / "own.txt", "own");
    auto before = contentsBelow({d.path()});
    window_.setTargetPath(d.path());
    SendMessageA(control(qv::kId遍历排列选择), BM_CLICK, 0, 0);  // walk order = path order

    DialogAnswerer answerer(Answer::button(IDOK), std::string("Quorvane"));
    std::string status = menuAndReadStatus(qv::kMenu统一子目录);
    ASSERT_TRUE(answerer.finish());
    EXPECT_EQ(answerer.seen().text,
              "请确认你的统一操作（本操作将会对目标目录进行一个枚举，包含目标目录下的子目录，随后将所有的"
              "文件统一到目标目录，并清除所有已空的子目录");
    EXPECT_EQ(answerer.seen().owner, window_.hwnd());
    // b\deep empties, but b keeps x.txt: only a and b\deep go.
    EXPECT_EQ(status, "已对所有子目录统一完毕，已自动清除已空子目录，清除数量(2)");
    EXPECT_EQ(readFile(d / "x.txt"), "from a");
    EXPECT_EQ(readFile(d / "b\\x.txt"), "from b");
    EXPECT_EQ(readFile(d / "y.txt"), "y");
    EXPECT_EQ(readFile(d / "own.txt"), "own");
    EXPECT_FALSE(qv::pathExists(d / "a"));
    EXPECT_FALSE(qv::pathExists(d / "b\\deep"));
    EXPECT_TRUE(inTrash("a"));
    expectNothingLost(before, {d.path()});
}

// Unifying and clearing reach names in every script and folders deeper than
// any ordinary path: a chain of folders about 1,000 UTF-16 units deep, with a
// Korean file at its end and an emoji file at about 400 units. Files move up
// from any depth; an empty folder the recycle bin cannot take (too deep for
// the system's shell, a name ending in a space that the shell would alter)
// stays where it is and is reported.
TEST_F(BatchTest, UnificationAndClearingReachEveryNameAndDepth) {
    TempDir d;
    WideCleanup cleanup(d.path());
    const std::wstring root = L"\\\\?\\" + qv::wideOf(d.path());
    std::wstring chain = root;
    std::vector<std::wstring> folders;
    for (int level = 0; level < 20; ++level) {
        std::wstring name;
        for (int k = 0; k < 50; ++k) name.push_back(static_cast<wchar_t>(0x5000 + level * 50 + k));
        chain += L"\\" + name;
        ASSERT_TRUE(CreateDirectoryW(chain.c_str(), nullptr));
        folders.push_back(chain);
        if (level == 6) {
            ASSERT_TRUE(writeWideFile(chain + L"\\smile\U0001F600.txt", "half way"));
        }
    }
    ASSERT_GT(chain.size(), 1000u);
    ASSERT_TRUE(writeWideFile(chain + L"\\\uD55C\uAD6D\uC5B4.txt", "deepest"));
    ASSERT_TRUE(CreateDirectoryW((root + L"\\\uD3F4\uB354 ").c_str(), nullptr));  // trailing space
    ASSERT_TRUE(CreateDirectoryW((root + L"\\\uBE48").c_str(), nullptr));         // 빈, empty
    window_.setTargetPath(d.path());

    // Three folders are empty once the files have moved up; one goes.
    DialogAnswerer answerer({DialogStep{Answer::button(IDOK), std::string("Quorvane"), {}},
                             DialogStep{Answer::button(IDOK), std::string("Quorvane"), {}}});
    EXPECT_EQ(menuAndReadStatus(qv::kMenu统一子目录),
              "已对所有子目录统一完毕，已自动清除已空子目录，清除数量(1)");
    ASSERT_TRUE(answerer.finish());
    const std::string report = answerer.seen(1).text;
    EXPECT_EQ(report.rfind("有 2 个已空的子目录未能放入回收站，仍在原处：\r\n", 0), 0u) << report;
    // (The box's text is read through code page 936 here: 폴더 shows as "??".)
    EXPECT_NE(report.find(" （" + std::string(qv::kReasonNameShellAlters) + "）"), std::string::npos)
        << report;
    EXPECT_NE(report.find(std::string("（") + qv::kReasonPathTooLongToRecycle + "）"),
              std::string::npos)
        << report;
    EXPECT_EQ(readFile(d / text(L"\uD55C\uAD6D\uC5B4.txt")), "deepest");
    EXPECT_EQ(readFile(d / text(L"smile\U0001F600.txt")), "half way");
    EXPECT_TRUE(wideExists(folders.back()));
    EXPECT_TRUE(wideExists(root + L"\\\uD3F4\uB354 "));
    EXPECT_FALSE(wideExists(root + L"\\\uBE48"));
    EXPECT_TRUE(wideExists(L"\\\\?\\" + qv::wideOf(trash_) + L"\\\uBE48"));

    // A folder about 400 units deep, emptied and listed, goes to the recycle bin.
    ASSERT_TRUE(RemoveDirectoryW(folders.back().c_str()));
    for (size_t level = folders.size() - 1; level > 7; --level)
        ASSERT_TRUE(RemoveDirectoryW(folders[level - 1].c_str()));
    std::string shown;
    ASSERT_TRUE(qv::textOf(folders[6].substr(4), shown));
    ASSERT_GT(folders[6].size(), 350u);
    setList({shown});
    EXPECT_EQ(menuAndReadStatus(qv::kMenu清除空白目录), "空白目录已清除完毕，清除数量(1)");
    EXPECT_FALSE(wideExists(folders[6]));
    EXPECT_TRUE(wideExists(folders[5]));
}

TEST_F(BatchTest, UnificationRemovesOneLevelOfAnEmptyChainPerRun) {
    TempDir d;
    makeDirs(d / "a\\b");
    window_.setTargetPath(d.path());
    for (int run = 0; run < 2; ++run) {
        DialogAnswerer answerer(Answer::button(IDOK), std::string("Quorvane"));
        EXPECT_EQ(menuAndReadStatus(qv::kMenu统一子目录),
                  "已对所有子目录统一完毕，已自动清除已空子目录，清除数量(1)");
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(qv::pathExists(d / "a"), run == 0);
        EXPECT_FALSE(qv::pathExists(d / "a\\b"));
    }
}

TEST_F(BatchTest, UnificationCancelledOrOnAFileDoesNothing) {
    TempDir d;
    writeFile(d / "a\\x.txt", "x");
    makeDirs(d / "empty");
    window_.setTargetPath(d.path());
    for (const Answer& refusal : {Answer::button(IDCANCEL), Answer::key(VK_ESCAPE)}) {
        DialogAnswerer answerer(refusal, std::string("Quorvane"));
        EXPECT_EQ(menuAndReadStatus(qv::kMenu统一子目录), "");
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(readFile(d / "a\\x.txt"), "x");
        EXPECT_TRUE(qv::pathExists(d / "empty"));
    }
    window_.setTargetPath(d / "a\\x.txt");
    EXPECT_EQ(menuAndReadStatus(qv::kMenu统一子目录), "目标路径并非是目录文件");
    EXPECT_EQ(readFile(d / "a\\x.txt"), "x");
}

// Run with a recycle bin that cannot take anything (the runner points
// XDG_DATA_HOME at a place where no trash folder can be made): the shell must
// not destroy the folder for good without a word.
TEST(RecycleBinUnavailable, AnItemThatCannotBeRecycledIsNotDestroyedSilently) {
    char flag[8] = {};
    if (!GetEnvironmentVariableA("QV_TRASH_UNAVAILABLE", flag, sizeof(flag))) {
        GTEST_SKIP() << "needs a run without a usable recycle bin";
    }
    TempDir dir;
    makeDirs(dir / "empty");
    writeFile(dir / "file.txt", "precious");
    for (const std::string& name : {std::string("empty"), std::string("file.txt")}) {
        SCOPED_TRACE(name);
        // Whatever the shell asks, the user answers No.
        DialogAnswerer answerer(Answer::button(IDNO), std::nullopt, 3000);
        bool ok = qv::recycle(dir / name);
        bool asked = answerer.finish();
        // Not recycled, and either kept or destroyed only after a question.
        EXPECT_FALSE(ok);
        EXPECT_TRUE(qv::pathExists(dir / name) || asked);
    }
    EXPECT_EQ(readFile(dir / "file.txt"), "precious");
}

namespace {

// Names the listing shows as they are on disk and that the ordinary path
// forms would change or take for a device: a trailing dot, a trailing blank,
// the devices CON, NUL, AUX, COM1 with and without an extension.
const char* const kOddNames[] = {"end.", "space ", "con.txt", "nul", "aux.log", "COM1.txt",
                                 "dots..", "both. "};

// The long form of a folder's path and a name in it.
std::wstring longIn(const std::string& folder, const char* name) {
    return L"\\\\?\\" + qv::wideOf(folder) + L"\\" + qv::wideOf(name);
}

}  // namespace

// Every batch operation reaches every name the listing shows, source and
// destination alike, and keeps it byte for byte: copy and move into the save
// directory, unify a tree, clear empty folders (each either recycled or
// reported, never another name taken for it).
TEST_F(BatchTest, EveryOperationReachesEveryNameTheListingShows) {
    TempDir src, save;
    WideCleanup cleanSrc(src.path()), cleanSave(save.path());
    setSaveDirectory(save.path());

    // Listed as the user lists them, then copied, then moved into a second
    // save folder.
    for (const char* name : kOddNames)
        ASSERT_TRUE(writeWideFile(longIn(src.path(), name), std::string("content of ") + name));
    window_.setTargetPath(src.path());
    EXPECT_EQ(clickAndReadStatus(qv::kId遍历目录按钮),
              "目标目录文件遍历完毕，total：" + std::to_string(std::size(kOddNames)));
    for (const int menuId : {qv::kMenu批量复制, qv::kMenu批量移动}) {
        SCOPED_TRACE(menuId);
        const std::string into = save / (menuId == qv::kMenu批量复制 ? "copied" : "moved");
        ASSERT_TRUE(makeDirs(into));
        setSaveDirectory(into);
        DialogAnswerer watcher(Answer::button(IDOK), std::nullopt, 500);
        menu(menuId);
        EXPECT_FALSE(watcher.finish()) << watcher.seen().text;  // nothing failed
        std::vector<std::string> arrived = listTree(into);
        std::vector<std::string> names(std::begin(kOddNames), std::end(kOddNames));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(arrived, names);
        for (const char* name : kOddNames) {
            EXPECT_EQ(readWideFile(longIn(into, name)), std::string("content of ") + name) << name;
            EXPECT_EQ(wideExists(longIn(src.path(), name)), menuId == qv::kMenu批量复制) << name;
        }
    }

    // Unify: the names come up from a subfolder, which then goes.
    TempDir tree;
    WideCleanup cleanTree(tree.path());
    ASSERT_TRUE(makeDirs(tree / "sub"));
    for (const char* name : kOddNames)
        ASSERT_TRUE(writeWideFile(longIn(tree / "sub", name), std::string("deep ") + name));
    window_.setTargetPath(tree.path());
    {
        DialogAnswerer answerer(Answer::button(IDOK), std::string("Quorvane"));
        EXPECT_EQ(menuAndReadStatus(qv::kMenu统一子目录),
                  "已对所有子目录统一完毕，已自动清除已空子目录，清除数量(1)");
        ASSERT_TRUE(answerer.finish());
    }
    for (const char* name : kOddNames)
        EXPECT_EQ(readWideFile(longIn(tree.path(), name)), std::string("deep ") + name) << name;
    EXPECT_FALSE(qv::pathExists(tree / "sub"));

    // Clearing empty folders of these names: each goes to the recycle bin or
    // is reported as staying; no other folder is touched.
    TempDir empties;
    WideCleanup cleanEmpties(empties.path());
    TextList folders;
    for (const char* name : kOddNames) {
        ASSERT_TRUE(CreateDirectoryW(longIn(empties.path(), name).c_str(), nullptr)) << name;
        folders.push_back(empties / name);
    }
    ASSERT_TRUE(makeDirs(empties / "end"));  // what "end." would become, full
    ASSERT_TRUE(writeFile(empties / "end\\keep.txt", "keep"));
    setList(folders);
    DialogAnswerer reports(Answer::button(IDOK), std::string("Quorvane"), 1500);
    const std::string status = menuAndReadStatus(qv::kMenu清除空白目录);
    reports.finish();
    int gone = 0;
    for (const char* name : kOddNames) gone += wideExists(longIn(empties.path(), name)) ? 0 : 1;
    EXPECT_EQ(status, "空白目录已清除完毕，清除数量(" + std::to_string(gone) + ")");
    const int stayed = static_cast<int>(std::size(kOddNames)) - gone;
    if (stayed > 0) {
        EXPECT_EQ(reports.seen().text.rfind("有 " + std::to_string(stayed) +
                                                " 个空白目录未能放入回收站，仍在原处：\r\n",
                                            0),
                  0u)
            << reports.seen().text;
    }
    // A device's name is reported as one, not handed to the shell.
    EXPECT_NE(reports.seen().text.find(empties / "con.txt" + "（" + qv::kReasonDeviceName + "）"),
              std::string::npos)
        << reports.seen().text;
    EXPECT_EQ(readFile(empties / "end\\keep.txt"), "keep");
}
