// The workbench's rename rules as a user drives them under Wine: the context
// menu's entries "正则替换…", "大小写转换" and "按模板命名…" and their dialogs,
// answered as a user answers them, on real folders; photos whose Exif dates
// exiftool wrote; the rows marked before the run, the one question the Rename
// button asks about them, and a run that does what the marking said.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data_folder_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/popup_menu_picker_win.h"
#include "support/tempdir_win.h"
#include "text_of_code_points.h"
#include "unicode_case_judge.h"
#include "features/workbench/rule_dialogs_win.h"
#include "features/workbench/workbench_window_win.h"

using namespace qvtest;
using qv::WorkbenchWindow;
using W = qv::WorkbenchWindow;

namespace {

using Files = std::map<std::string, std::string>;

// Writes a text into a control of a dialog that another thread of this
// process runs, as typing does (UTF-16, so any script).
void typeInto(HWND dialog, int id, const std::string& text) {
    const std::wstring wide = qv::wideOf(text);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, id), WM_SETTEXT, 0,
                        reinterpret_cast<LPARAM>(wide.c_str()), SMTO_NORMAL, 5000, &ignored);
}

std::string textIn(HWND dialog, int id) {
    wchar_t text[1024] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, id), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text),
                        SMTO_NORMAL, 5000, &ignored);
    return qv::shownTextOf(text);
}

// The folder of the photos that tests/workbench/make_photos.sh made beside
// the test program, or empty when they are not there.
std::string photoFolder() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::string path;
    if (!qv::textOf(exe, path)) return std::string();
    const std::string folder = path.substr(0, path.find_last_of('\\')) + "\\test-photos";
    if (!qv::pathExists(folder + "\\made") || qv::pathExists(folder + "\\no-exiftool"))
        return std::string();
    return folder;
}

class RulesTest : public MainWindowTest {
  protected:
    void TearDown() override {
        if (WorkbenchWindow* open = WorkbenchWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        MainWindowTest::TearDown();
    }

    // Writes the files, lists them (in this order) and opens the workbench.
    WorkbenchWindow* openOn(const TempDir& dir, const Files& files, const TextList& listed) {
        for (const auto& [name, content] : files) EXPECT_TRUE(writeFile(dir / name, content));
        std::string text;
        for (const std::string& name : listed) text += (dir / name) + "\r\n";
        window_.on拖放对象_文件FilesDropped(text);
        window_.setTargetPath(dir.path());
        if (WorkbenchWindow* open = WorkbenchWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu批量重命名, 0), 0);
        bench_ = WorkbenchWindow::current();
        qv::pumpMessages();
        return bench_;
    }

    HWND wb(int id) { return bench_->control(id); }
    HWND table() { return wb(W::kId超级列表框1); }
    void clickWb(int id) { SendMessageA(wb(id), BM_CLICK, 0, 0); }
    void menuWb(int id) { SendMessageA(bench_->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    int rows() { return static_cast<int>(SendMessageA(table(), LVM_GETITEMCOUNT, 0, 0)); }
    // A cell as the list view shows it, through UTF-16.
    std::string cell(int row, int column) {
        wchar_t text[1024] = {};
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 1024;
        SendMessageW(table(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        std::string out;
        EXPECT_TRUE(qv::textOf(text, out));
        return out;
    }
    TextList newNames() {
        TextList names;
        for (int r = 0; r < rows(); ++r) names.push_back(cell(r, qv::kNewNameColumn));
        return names;
    }
    std::string pathTitle() {
        wchar_t text[512] = {};
        LVCOLUMNW col = {};
        col.mask = LVCF_TEXT;
        col.pszText = text;
        col.cchTextMax = 512;
        SendMessageW(table(), LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
        return qv::shownTextOf(text);
    }
    // What the list view's custom draw gets for a row: the text colour, or
    // nothing when the row is drawn as the list view draws it.
    std::optional<COLORREF> drawnTextColour(int row) {
        NMLVCUSTOMDRAW draw = {};
        draw.nmcd.hdr.hwndFrom = table();
        draw.nmcd.hdr.idFrom = W::kId超级列表框1;
        draw.nmcd.hdr.code = NM_CUSTOMDRAW;
        draw.nmcd.dwDrawStage = CDDS_PREPAINT;
        const LRESULT first = SendMessageW(bench_->hwnd(), WM_NOTIFY, W::kId超级列表框1,
                                           reinterpret_cast<LPARAM>(&draw));
        if (!(first & CDRF_NOTIFYITEMDRAW)) return std::nullopt;
        draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
        draw.clrText = CLR_DEFAULT;
        const LRESULT item = SendMessageW(bench_->hwnd(), WM_NOTIFY, W::kId超级列表框1,
                                          reinterpret_cast<LPARAM>(&draw));
        if (!(item & CDRF_NEWFONT)) return std::nullopt;
        return draw.clrText;
    }

    // "正则替换…" answered with the pattern, the replacement and the check box.
    void regex(const std::string& pattern, const std::string& replacement, bool ignoreCase,
               const std::string& message = std::string()) {
        std::vector<DialogStep> steps;
        steps.push_back({Answer::button(IDOK), std::string(qv::kRegexDialogCaption), [=](HWND d) {
                             typeInto(d, qv::kRegexPatternId, pattern);
                             typeInto(d, qv::kRegexReplacementId, replacement);
                             DWORD_PTR ignored = 0;
                             SendMessageTimeoutW(GetDlgItem(d, qv::kRegexIgnoreCaseId), BM_SETCHECK,
                                                 ignoreCase ? BST_CHECKED : BST_UNCHECKED, 0,
                                                 SMTO_NORMAL, 5000, &ignored);
                         }});
        if (!message.empty())
            steps.push_back({Answer::button(IDOK), std::string(qv::kProgramTitle), nullptr});
        DialogAnswerer answerer(steps);
        menuWb(W::kMenu正则替换);
        ASSERT_TRUE(answerer.finish());
        if (!message.empty()) {
            EXPECT_EQ(answerer.seen(1).text.substr(0, message.size()), message);
        }
    }

    // "按模板命名…" answered with the template; `report` is the message box
    // that follows it (empty: none is expected).
    void applyTemplate(const std::string& text, const std::string& report = std::string()) {
        std::vector<DialogStep> steps;
        steps.push_back({Answer::button(IDOK), std::string(qv::kTemplateDialogCaption),
                         [=](HWND d) { typeInto(d, qv::kTemplateEditId, text); }});
        if (!report.empty())
            steps.push_back({Answer::button(IDOK), std::string(qv::kProgramTitle), nullptr});
        DialogAnswerer answerer(steps);
        menuWb(W::kMenu按模板命名);
        ASSERT_TRUE(answerer.finish());
        if (!report.empty()) {
            EXPECT_EQ(answerer.seen(1).text.substr(0, report.size()), report);
        }
    }

    DataFolder data_;
    WorkbenchWindow* bench_ = nullptr;
};

}  // namespace

// ---- The menu and the dialogs ----------------------------------------------

TEST_F(RulesTest, TheMenuOffersTheRulesAfterTheReloadsAndTheUndoStaysLast) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {{"a.txt", "A"}}, {"a.txt"}), nullptr);
    // Down seven times and Enter: "正则替换…"; its dialog is cancelled.
    DialogAnswerer answerer(
        {{Answer::button(IDCANCEL), std::string(qv::kRegexDialogCaption), [](HWND d) {
              typeInto(d, qv::kRegexPatternId, "a");
              typeInto(d, qv::kRegexReplacementId, "b");
          }}});
    PopupMenuPicker picker(7);
    PostMessageA(table(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 190));
    PostMessageA(table(), WM_RBUTTONUP, 0, MAKELPARAM(300, 190));
    ASSERT_TRUE(picker.finish());
    ASSERT_TRUE(answerer.finish());
    qv::pumpMessages();
    EXPECT_EQ(picker.items(),
              (TextList{"按数字排列", "按文本排列", "按日期排列", "按逻辑排列", "刷新列表^单",
                        "刷新列表^全", "正则替换…", "大小写转换", "按模板命名…", "撤销上次操作"}));
    EXPECT_EQ(picker.subItems("大小写转换"), (TextList{"全部大写", "全部小写", "每词首字母大写"}));
    const SeenDialog& seen = answerer.seen();
    EXPECT_EQ(seen.owner, bench_->hwnd());
    EXPECT_FALSE(seen.ownerEnabled);
    using Buttons = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(
        seen.buttons,
        (Buttons{{qv::kRegexIgnoreCaseId, "忽略大小写"}, {IDOK, "确定"}, {IDCANCEL, "取消"}}));
    // Cancel changes nothing.
    EXPECT_EQ(newNames(), (TextList{"a"}));

    // The dialog opens again with what it showed when it was last answered
    // with OK; the template dialog remembers its template.
    regex("(a)", "[$1]", true);
    EXPECT_EQ(newNames(), (TextList{"[a]"}));
    applyTemplate("{新文件名}-{序号:7,2}");
    EXPECT_EQ(newNames(), (TextList{"[a]-07"}));
    std::string patternShown, replacementShown;
    bool checked = false;
    DialogAnswerer again(
        {{Answer::button(IDCANCEL), std::string(qv::kRegexDialogCaption),
          [&](HWND d) {
              patternShown = textIn(d, qv::kRegexPatternId);
              replacementShown = textIn(d, qv::kRegexReplacementId);
              DWORD_PTR state = 0;
              SendMessageTimeoutW(GetDlgItem(d, qv::kRegexIgnoreCaseId), BM_GETCHECK, 0, 0,
                                  SMTO_NORMAL, 5000, &state);
              checked = state == BST_CHECKED;
          }},
         {Answer::key(VK_ESCAPE), std::string(qv::kTemplateDialogCaption), nullptr}});
    menuWb(W::kMenu正则替换);
    menuWb(W::kMenu按模板命名);
    ASSERT_TRUE(again.finish());
    EXPECT_EQ(patternShown, "(a)");
    EXPECT_EQ(replacementShown, "[$1]");
    EXPECT_TRUE(checked);
    EXPECT_EQ(again.seen(1).editText, "{新文件名}-{序号:7,2}");
    EXPECT_EQ(newNames(), (TextList{"[a]-07"}));
}

// ---- Regular expressions ---------------------------------------------------------

TEST_F(RulesTest, RegexReplaceWorksOnCharactersOfEveryScript) {
    TempDir dir;
    const TextList names = {"IMG_0001", "img_0002", "照片二〇二五", textOf(U"Straße_Ab"),
                            textOf(U"Фото_7")};
    Files files;
    TextList listed;
    for (const std::string& n : names) {
        files[n + ".jpg"] = n;
        listed.push_back(n + ".jpg");
    }
    ASSERT_NE(openOn(dir, files, listed), nullptr);
    struct Case {
        const char* what;
        std::string pattern, replacement;
        bool ignoreCase;
        TextList after;
    } cases[] = {
        {"groups swap",
         "^([A-Za-z]+)_(\\d+)$",
         "$2-$1",
         false,
         {"0001-IMG", "0002-img", "照片二〇二五", textOf(U"Straße_Ab"), textOf(U"Фото_7")}},
        {"a dot is one character, Chinese or Cyrillic",
         "^(..)",
         "<$1>",
         false,
         {"<IM>G_0001", "<im>g_0002", "<照片>二〇二五", textOf(U"<St>raße_Ab"),
          textOf(U"<Фо>то_7")}},
        {"the whole match and a dollar sign",
         "\\d+",
         "[$&]$$",
         false,
         {"IMG_[0001]$", "img_[0002]$", "照片二〇二五", textOf(U"Straße_Ab"),
          textOf(U"Фото_[7]$")}},
        {"case-sensitive",
         "img",
         "pic",
         false,
         {"IMG_0001", "pic_0002", "照片二〇二五", textOf(U"Straße_Ab"), textOf(U"Фото_7")}},
        {"ignoring case, in every script",
         textOf(U"img|ФОТО|STRASSE|straße"),
         "X",
         true,
         {"X_0001", "X_0002", "照片二〇二五", textOf(U"X_Ab"), textOf(U"X_7")}},
        {"Chinese characters in the pattern and the replacement",
         "^照片(.+)$",
         "相片：$1",
         false,
         {"IMG_0001", "img_0002", "相片：二〇二五", textOf(U"Straße_Ab"), textOf(U"Фото_7")}},
        {"no match changes nothing", "xyz", "abc", false, names},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickWb(W::kId初始按钮);
        regex(c.pattern, c.replacement, c.ignoreCase);
        EXPECT_EQ(newNames(), c.after);
    }

    // A pattern that does not compile: the reason, and nothing changes.
    clickWb(W::kId初始按钮);
    regex("^(..)", "<$1>", false);
    const TextList before = newNames();
    for (const char* bad : {"(", "[a-", "a{2,1}", "*"}) {
        SCOPED_TRACE(bad);
        regex(bad, "x", false, "正则表达式有误，新文件名没有改动：\r\n");
        EXPECT_EQ(newNames(), before);
    }

    // The rule stacks; the run gives the files the names shown.
    clickWb(W::kId初始按钮);
    regex("^(..)", "[$1]", false);
    regex("\\]", "}", false);
    const TextList renamed = {"[IM}G_0001", "[im}g_0002", "[照片}二〇二五", textOf(U"[St}raße_Ab"),
                              textOf(U"[Фо}то_7")};
    EXPECT_EQ(newNames(), renamed);
    clickWb(W::kId重命名按钮);
    Files expected;
    for (size_t k = 0; k < names.size(); ++k) expected[renamed[k] + ".jpg"] = names[k];
    EXPECT_EQ(filesBelow(dir.path()), expected);
}

TEST_F(RulesTest, ARegexTooComplexForSomeNameIsRefusedAndChangesNothing) {
    TempDir dir;
    const std::string hard = std::string(40, 'a') + "b";
    ASSERT_NE(openOn(dir, {{"photo.jpg", "1"}, {hard + ".jpg", "2"}, {"照片二〇二五.jpg", "3"}},
                     {"photo.jpg", hard + ".jpg", "照片二〇二五.jpg"}),
              nullptr);
    const TextList before = newNames();
    regex("^(a|aa)*$", "x", false, "这个表达式对某些文件名过于复杂");
    EXPECT_EQ(newNames(), before);
    // The window answers the next rule, with Unicode's classes.
    regex("^\\w+$", "<$&>", false);
    EXPECT_EQ(newNames(), (TextList{"<photo>", "<" + hard + ">", "<照片二〇二五>"}));
}

// ---- Letter case -----------------------------------------------------------------

TEST_F(RulesTest, LetterCaseChangesLettersOfEveryScriptAndLeavesChineseAlone) {
    TempDir dir;
    const TextList names = {textOf(U"hello wORLD 中文ä"), textOf(U"ｆｕｌｌ ｗｉｄｔｈ"),
                            textOf(U"αβγ δέ"), textOf(U"ёлка мир"), "123 abc's",
                            textOf(U"lǜ café")};  // pinyin letters: their capitals take four bytes
    Files files;
    TextList listed;
    for (const std::string& n : names) {
        files[n + ".txt"] = n;
        listed.push_back(n + ".txt");
    }
    ASSERT_NE(openOn(dir, files, listed), nullptr);
    struct Case {
        int menu;
        TextList after;
    } cases[] = {
        {W::kMenu全部大写,
         {textOf(U"HELLO WORLD 中文Ä"), textOf(U"ＦＵＬＬ ＷＩＤＴＨ"), textOf(U"ΑΒΓ ΔΈ"),
          textOf(U"ЁЛКА МИР"), "123 ABC'S", textOf(U"LǛ CAFÉ")}},
        {W::kMenu全部小写,
         {textOf(U"hello world 中文ä"), textOf(U"ｆｕｌｌ ｗｉｄｔｈ"), textOf(U"αβγ δέ"),
          textOf(U"ёлка мир"), "123 abc's", textOf(U"lǜ café")}},
        {W::kMenu每词首字母大写,
         {textOf(U"Hello World 中文Ä"), textOf(U"Ｆｕｌｌ Ｗｉｄｔｈ"), textOf(U"Αβγ Δέ"),
          textOf(U"Ёлка Мир"), "123 Abc's", textOf(U"Lǜ Café")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        menuWb(c.menu);
        EXPECT_EQ(newNames(), c.after);
    }
    // A change of case alone is a rename too.
    menuWb(W::kMenu全部大写);
    EXPECT_EQ(bench_->markedRowCount(), 0u);
    clickWb(W::kId重命名按钮);
    Files expected;
    for (size_t k = 0; k < names.size(); ++k) expected[cases[0].after[k] + ".txt"] = names[k];
    EXPECT_EQ(filesBelow(dir.path()), expected);
}

TEST_F(RulesTest, LetterCaseOfGreekGeorgianDigraphsAndDecomposedAccentsThroughTheMenus) {
    // The table of names the core's tests hold, as files in a folder.
    TempDir dir;
    Files files;
    TextList listed;
    for (const qvtest::CaseName& n : qvtest::caseNames()) {
        const std::string name = textOf(n.text) + ".txt";
        files[name] = "x";
        listed.push_back(name);
    }
    struct Case {
        int menu;
        std::u32string qvtest::CaseName::*after;
    } cases[] = {
        {W::kMenu全部大写, &qvtest::CaseName::upper},
        {W::kMenu全部小写, &qvtest::CaseName::lower},
        {W::kMenu每词首字母大写, &qvtest::CaseName::words},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        // Each rule on the names as they are (the rules stack on new names).
        ASSERT_NE(openOn(dir, files, listed), nullptr);
        menuWb(c.menu);
        TextList expected;
        for (const qvtest::CaseName& n : qvtest::caseNames()) expected.push_back(textOf(n.*c.after));
        EXPECT_EQ(newNames(), expected);
    }
}

// ---- Templates -------------------------------------------------------------------

TEST_F(RulesTest, ACameraFolderIsNamedByThePhotosDatesInOneDialog) {
    const std::string photos = photoFolder();
    if (photos.empty())
        GTEST_SKIP() << "no photos with Exif dates beside the test program: exiftool is not "
                        "installed (tests/workbench/make_photos.sh)";
    TempDir dir;
    // Camera names for the photos; four have no date to read, one a day that
    // February does not have; two keep their dates beyond the first 64 KiB
    // (Exif after 150 KB of XMP, a TIFF directory after the pixels).
    const std::vector<std::pair<std::string, std::string>> camera = {
        {"IMG_0001.jpg", "first.jpg"},          {"IMG_0002.jpg", "second.jpg"},
        {"DSC_0003.tif", "third.tif"},          {"IMG_0004.jpg", "no-exif.jpg"},
        {"IMG_0005.jpg", "cut-short.jpg"},      {"IMG_0006.jpg", "damaged.jpg"},
        {"IMG_0007.jpg", "cyclic.jpg"},         {"IMG_0008.jpg", "exif-after-xmp.jpg"},
        {"DSC_0009.tif", "directory-last-MSB.tif"}, {"IMG_0010.jpg", "feb-30.jpg"},
    };
    TextList listed;
    for (const auto& [name, photo] : camera) {
        ASSERT_TRUE(qv::tryCopyFile(photos + "\\" + photo, dir / name, true)) << photo;
        listed.push_back(name);
    }
    ASSERT_NE(openOn(dir, {}, listed), nullptr);
    applyTemplate("{拍摄日期:yyyyMMdd_HHmmss}_{序号:1,3}",
                  "已按模板命名 5 行。\r\n有 5 行的文件没有拍摄日期，新文件名未变。");
    EXPECT_EQ(newNames(),
              (TextList{"20250401_143012_001", "20250401_143059_002", "20250402_080500_003",
                        "IMG_0004", "IMG_0005", "IMG_0006", "IMG_0007", "20240229_235958_008",
                        "20180506_070809_009", "IMG_0010"}));
    EXPECT_EQ(bench_->markedRowCount(), 0u);
    clickWb(W::kId重命名按钮);
    const std::vector<std::string> onDisk = listTree(dir.path());
    EXPECT_EQ(onDisk,
              (std::vector<std::string>{"20180506_070809_009.tif", "20240229_235958_008.jpg",
                                        "20250401_143012_001.jpg", "20250401_143059_002.jpg",
                                        "20250402_080500_003.tif", "IMG_0004.jpg", "IMG_0005.jpg",
                                        "IMG_0006.jpg", "IMG_0007.jpg", "IMG_0010.jpg"}));
}

TEST_F(RulesTest, TemplatesBuildNamesFromCellsNumbersAndFileDates) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {{"a.txt", "A"}, {"b.txt", "B"}}, {"a.txt", "b.txt"}), nullptr);
    // The last change of a.txt, set as local time 2024-12-31 23:59:58.
    SYSTEMTIME local = {2024, 12, 0, 31, 23, 59, 58, 0}, utc;
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    FILETIME written;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &written));
    HANDLE file = CreateFileW(qv::longPathOf(dir / "a.txt").c_str(), FILE_WRITE_ATTRIBUTES, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    CloseHandle(file);

    applyTemplate("照片_{序号:1,2}");
    EXPECT_EQ(newNames(), (TextList{"照片_01", "照片_02"}));
    // On the names the last one built.
    applyTemplate("{新文件名}+{文件名}");
    EXPECT_EQ(newNames(), (TextList{"照片_01+a", "照片_02+b"}));
    applyTemplate("{文件名}{{{序号:9,1}}}");
    EXPECT_EQ(newNames(), (TextList{"a{9}", "b{10}"}));
    applyTemplate("{修改日期:yyyy-MM-dd HH.mm.ss}_{文件名}");
    EXPECT_EQ(newNames()[0], "2024-12-31 23.59.58_a");
    // The creation date is a date too.
    applyTemplate("{创建日期:yyyy}");
    EXPECT_EQ(newNames()[0].size(), 4u);

    // A template with a fault: the reason, and nothing changes.
    clickWb(W::kId初始按钮);
    for (const char* bad : {"{未知}", "{修改日期:yyyy-QQ}", "{序号:a,3}", "{文件名", "x}"}) {
        SCOPED_TRACE(bad);
        applyTemplate(bad, "模板有误，新文件名没有改动：\r\n");
        EXPECT_EQ(newNames(), (TextList{"a", "b"}));
    }
}

// ---- Marked rows and the run -------------------------------------------------------

TEST_F(RulesTest, MarkedRowsShowBeforeTheRunAndTheRunDoesWhatTheMarkingSaid) {
    TempDir dir;
    const Files before = {{"a.txt", "A"}, {"b.txt", "B"},     {"c.txt", "C"},
                          {"d.txt", "D"}, {"e.txt", "E"},     {"f.txt", "F"},
                          {"g.txt", "G"}, {"taken.txt", "T"}, {"sub\\keep.txt", "K"}};
    ASSERT_NE(openOn(dir, before, {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt", "g.txt"}),
              nullptr);
    const std::string plainTitle = pathTitle();
    EXPECT_EQ(bench_->markedRowCount(), 0u);
    regex("^a$", "taken", false);    // held by a file that stays
    regex("^[bc]$", "same", false);  // two rows want one name: the later is marked
    regex("^d$", "CON", false);      // a device name
    regex("^e$", "e?", false);       // a character no name holds
    regex("^g$", "sub\\g", false);   // into the subfolder beside it
    regex("^f$", "g", false);        // g.txt is moved away by its own row
    EXPECT_EQ(newNames(), (TextList{"taken", "same", "same", "CON", "e?", "g", "sub\\g"}));
    EXPECT_EQ(bench_->markedRowCount(), 4u);
    EXPECT_EQ(pathTitle(),
              "路径[7]  有 4 行无法重命名（红色）  Ps：文件名不能包含\\ / : * ? \" < > |");
    const bool marked[] = {true, false, true, true, true, false, false};
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(bench_->rowMarked(row), marked[row]);
        const std::optional<COLORREF> colour = drawnTextColour(row);
        EXPECT_EQ(colour.has_value(), marked[row]);
        if (colour) {
            EXPECT_NE(*colour, CLR_DEFAULT);
        }
    }
    const std::string question =
        "有 4 行的新文件名无法使用，这些行不会重命名：\r\n"
        "a.txt → taken.txt（目标位置已有同名文件或文件夹）\r\n"
        "c.txt → same.txt（与前面一行的新名称相同）\r\n"
        "d.txt → CON.txt（文件名是系统保留的设备名）\r\n"
        "e.txt → e?.txt（文件名含有不允许的字符）\r\n\r\n"
        "是否重命名其余的行？";
    {
        // No: nothing moves.
        DialogAnswerer answerer(Answer::button(IDNO), std::string(qv::kProgramTitle));
        clickWb(W::kId重命名按钮);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen().text, question);
        EXPECT_EQ(filesBelow(dir.path()), before);
    }
    {
        // Yes: the others move, and only they.
        DialogAnswerer answerer(Answer::button(IDYES), std::string(qv::kProgramTitle));
        clickWb(W::kId重命名按钮);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen().text, question);
    }
    EXPECT_EQ(filesBelow(dir.path()), (Files{{"a.txt", "A"},
                                             {"same.txt", "B"},
                                             {"c.txt", "C"},
                                             {"d.txt", "D"},
                                             {"e.txt", "E"},
                                             {"g.txt", "F"},
                                             {"sub\\g.txt", "G"},
                                             {"taken.txt", "T"},
                                             {"sub\\keep.txt", "K"}}));

    // New names that ask for nothing mark nothing.
    clickWb(W::kId初始按钮);
    qv::pumpMessages();
    EXPECT_EQ(pathTitle(), plainTitle);
}

TEST_F(RulesTest, MoreThanFiveMarkedRowsAreCountedAndTheFirstFiveShown) {
    TempDir dir;
    Files before;
    TextList listed;
    for (int k = 1; k <= 8; ++k) {
        const std::string name = "f" + std::to_string(k) + ".txt";
        before[name] = name;
        listed.push_back(name);
    }
    before["x.txt"] = "x";
    ASSERT_NE(openOn(dir, before, listed), nullptr);
    // Every row wants x: it is taken by a file that stays.
    regex("^.*$", "x", false);
    EXPECT_EQ(bench_->markedRowCount(), 8u);
    DialogAnswerer answerer(Answer::button(IDYES), std::string(qv::kProgramTitle));
    clickWb(W::kId重命名按钮);
    ASSERT_TRUE(answerer.finish());
    const std::string& text = answerer.seen().text;
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "有 8 行的新文件名无法使用，这些行不会重命名：");
    EXPECT_NE(text.find("f5.txt → x.txt"), std::string::npos);
    EXPECT_EQ(text.find("f6.txt"), std::string::npos);
    EXPECT_NE(text.find("……"), std::string::npos);
    EXPECT_EQ(filesBelow(dir.path()), before);
}
