// The rename workbench under Wine: opened from the main window's path-list
// menu on real temporary folders, driven through real window messages (button
// clicks, menu commands, mouse presses), read back as a user sees it (captions,
// list view cells and titles, edit boxes) and on disk after the rename run.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data_folder_win.h"
#include "winui/msgbox_win.h"
#include "winfile/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/popup_menu_picker_win.h"
#include "support/tempdir_win.h"
#include "support/wide_files_win.h"
#include "features/workbench/workbench_window_win.h"

using namespace qvtest;
using qv::WorkbenchWindow;
using W = qv::WorkbenchWindow;

namespace {

// The text that follows the row count in column 0's title; tests build the whole title as "路径[" +
// count + kTitleTail, so ten rows give "路径[10" + kTitleTail and an empty table "路径[0" +
// kTitleTail.
const std::string kTitleTail = "]  Ps：文件名不能包含\\ / : * ? \" < > |";

// The helpers share bench_: open sets it and closeWorkbench clears it. wb and every helper built
// on it dereference bench_, so each test must first open a workbench successfully and check the
// result.
class WorkbenchTest : public MainWindowTest {
protected:
    void TearDown() override {
        // A test that fails with the workbench still open would leave it for the next test.
        // Destroying it here and then pumping lets the messages that the destruction posts be
        // handled before the main-window fixture tears itself down.
        if (WorkbenchWindow* open = WorkbenchWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        MainWindowTest::TearDown();
    }

    // Lists the entries in the main window as a drop does, and makes `target`
    // the target path.
    void listInMain(const TextList& entries, const std::string& target) {
        // Each entry is followed by "\r\n", the last one included, so {"x", "y"} becomes
        // "x\r\ny\r\n", the text the drop handler takes.
        std::string text;
        for (const std::string& e : entries) text += e + "\r\n";
        window_.on拖放对象_文件FilesDropped(text);
        window_.setTargetPath(target);
    }
    // Chooses a workbench entry of the path-list menu; returns the workbench
    // that opened, or nullptr. Without `pump` no window event is handled after
    // the opening, so work the window leaves for idle time has not been done.
    WorkbenchWindow* open(int menuId = qv::kMenu批量重命名, bool pump = true) {
        // SendMessage returns only after the menu handler has run, so current() already reflects
        // this command. A null result means the command opened nothing, as happens for a target
        // path that is no directory.
        SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(menuId, 0), 0);
        bench_ = WorkbenchWindow::current();
        if (pump) qv::pumpMessages();
        return bench_;
    }
    // Relative names are joined to the temporary folder, so "a.txt" becomes dir\a.txt, and the
    // folder itself becomes the target path. An empty list opens a workbench with no rows.
    WorkbenchWindow* openOn(const TempDir& dir, const TextList& relative) {
        TextList entries;
        for (const std::string& r : relative) entries.push_back(dir / r);
        listInMain(entries, dir.path());
        return open();
    }
    void closeWorkbench() {
        if (WorkbenchWindow* open = WorkbenchWindow::current()) {
            // WM_CLOSE goes through the workbench's own close handling, unlike the DestroyWindow
            // in TearDown; the tests rely on this to see the main window shown again.
            SendMessageA(open->hwnd(), WM_CLOSE, 0, 0);
        }
        qv::pumpMessages();
        // Cleared so that no helper keeps using a window that no longer exists.
        bench_ = nullptr;
    }

    HWND wb(int id) { return bench_->control(id); }
    HWND table() { return wb(W::kId超级列表框1); }
    // BM_CLICK makes the button send its click notification to its parent, as a user's click does.
    // The call is synchronous, so the rule has run by the time this returns.
    void clickWb(int id) { SendMessageA(wb(id), BM_CLICK, 0, 0); }
    // A menu selection arrives as WM_COMMAND with the item id in the low word and 0 in the high
    // word; the context menu commands are driven this way without popping the menu.
    void menuWb(int id) { SendMessageA(bench_->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    void setBox(int id, const std::string& text) { qv::setWindowText(wb(id), text); }
    std::string box(int id) { return qv::windowText(wb(id)); }
    // A press of the left mouse button in a control, as the mouse gives it.
    void pressIn(int id) {
        // The point (4, 4) is in the control's client coordinates and so lies inside every box of
        // the layout. The pair of messages models one press, which puts a numbering box back to
        // its scheme's first number.
        SendMessageA(wb(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
        SendMessageA(wb(id), WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    }

    // The table has LVS_OWNERDATA, so this count is the one the workbench gave the list view, not
    // a count of stored items.
    int rows() { return static_cast<int>(SendMessageA(table(), LVM_GETITEMCOUNT, 0, 0)); }
    // A cell as the list view shows it.
    std::string cell(int row, int column) {
        // At most 1023 bytes of a cell come back through this buffer, with a terminating zero.
        char text[1024] = {};
        LVITEMA item = {};
        // The row goes in wParam and the column in iSubItem; column 0 is the path, 1 the name, 2
        // the new name and 3 the extension.
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof(text);
        // The ANSI message hands back the text in the process code page; wideCell is used wherever
        // a character may not exist in it.
        SendMessageA(table(), LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return text;
    }
    // A cell as the list view shows it in UTF-16, as the program's text; a
    // character code page 936 cannot spell arrives only this way.
    std::string wideCell(int row, int column) {
        wchar_t text[1024] = {};
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = text;
        // cchTextMax counts wchar_t units here, hence 1024 rather than sizeof, which would be
        // twice the buffer.
        item.cchTextMax = 1024;
        SendMessageW(table(), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        std::string cellText;
        // EXPECT rather than ASSERT, so a failed conversion is reported and the caller still
        // compares whatever text came out.
        EXPECT_TRUE(qv::textOf(text, cellText));
        return cellText;
    }
    // Cells of one column in row order, from row 0 to the last; tests compare column(2) against
    // the expected new names.
    TextList column(int c) {
        TextList texts;
        for (int r = 0; r < rows(); ++r) texts.push_back(cell(r, c));
        return texts;
    }
    std::string columnTitle(int c) {
        char text[256] = {};
        LVCOLUMNA col = {};
        // Without LVCF_TEXT in the mask, LVM_GETCOLUMN does not fill pszText and the title would
        // read back empty.
        col.mask = LVCF_TEXT;
        col.pszText = text;
        col.cchTextMax = sizeof(text);
        SendMessageA(table(), LVM_GETCOLUMNA, static_cast<WPARAM>(c),
                     reinterpret_cast<LPARAM>(&col));
        return text;
    }
    // A left click on a row of the table, as the mouse gives it.
    void clickRow(int row) {
        RECT r = {};
        // For LVM_GETITEMRECT, the left field carries the kind of rectangle wanted on input;
        // LVIR_BOUNDS asks for the whole row, and the call overwrites the field with the real
        // bounds.
        r.left = LVIR_BOUNDS;
        SendMessageA(table(), LVM_GETITEMRECT, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&r));
        // The click point is 40 pixels in from the row's left edge and halfway down it, which
        // places it inside the first column of that row.
        LPARAM at = MAKELPARAM(r.left + 40, (r.top + r.bottom) / 2);
        // The messages are posted rather than sent, so they pass through the queue as a real press
        // would. The pump afterwards lets the list view select the row and the workbench see the
        // change.
        PostMessageA(table(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(table(), WM_LBUTTONUP, 0, at);
        qv::pumpMessages();
    }
    // Searching from -1 with LVNI_SELECTED finds the first selected row, or returns -1 when none
    // is selected; this is compared with the model's own selectedRow.
    int selectedRowOfListView() {
        return static_cast<int>(SendMessageA(table(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                             MAKELPARAM(LVNI_SELECTED, 0)));
    }

    DataFolder data_;
    // Set only by open and cleared by closeWorkbench; TearDown does not rely on it but asks
    // WorkbenchWindow::current() instead.
    WorkbenchWindow* bench_ = nullptr;
};

}  // namespace

// ---- Opening, filling, closing ------------------------------------------

TEST_F(WorkbenchTest, EachMenuEntryOpensTheSameWorkbenchAndClosingShowsTheMainWindow) {
    TempDir dir;
    writeFile(dir / "b.txt");
    writeFile(dir / "readme");
    writeFile(dir / "archive.tar.gz");
    writeFile(dir / "张三.txt");
    writeFile(dir / "plain\\in.txt");
    writeFile(dir / "hidden\\in.txt");
    // The hidden directory must carry an attribute bit besides FILE_ATTRIBUTE_DIRECTORY. The next
    // check makes sure of this, because the expected rows tell it from the plain directory by that
    // alone: the hidden one gets its parent as its path cell, the plain one its own path.
    ASSERT_TRUE(SetFileAttributesA((dir / "hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_NE(GetFileAttributesA((dir / "hidden").c_str()), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    // d is the folder with a trailing backslash: the path cell of any file directly inside it.
    const std::string d = dir.path() + "\\";
    struct Row {
        std::string entry, path, name, extension;
    } expected[] = {
        {dir / "b.txt", d, "b", ".txt"},
        {dir / "readme", d, "readme", ""},
        {dir / "archive.tar.gz", d, "archive.tar", ".gz"},
        {dir / "张三.txt", d, "张三", ".txt"},
        {dir / "plain", dir / "plain", "plain", ""},  // a plain directory is its own path cell
        {dir / "hidden", d, "hidden", ""},            // another attribute bit: its parent
        {dir / "missing.doc", d, "missing", ".doc"},  // gone: from the text alone
        {"loose.txt", "", "loose", ".txt"},           // no backslash: no path cell
        {dir / "sub\\", dir / "sub\\", "", ""},       // ends in "\": no name
        {dir / "b.txt", d, "b", ".txt"},              // listed twice, two rows
    };
    // Entries are kept in the order of the expected rows, and the second b.txt yields a second row
    // rather than being merged with the first.
    TextList entries;
    for (const Row& r : expected) entries.push_back(r.entry);

    // Each pass lists the entries again before opening, and closes the workbench at its end, so
    // every menu entry starts from the same state.
    for (int menuId : {qv::kMenu批量重命名, qv::kMenu按字母分配, qv::kMenu按数字分配}) {
        SCOPED_TRACE("menu entry " + std::to_string(menuId));
        listInMain(entries, dir.path());
        ASSERT_NE(open(menuId), nullptr);
        EXPECT_FALSE(IsWindowVisible(window_.hwnd()));
        EXPECT_TRUE(IsWindowVisible(bench_->hwnd()));
        // A null owner makes the workbench a top-level window of its own, which is why it can stay
        // visible while the main window is hidden.
        EXPECT_EQ(GetWindow(bench_->hwnd(), GW_OWNER), nullptr);
        EXPECT_EQ(qv::windowText(bench_->hwnd()), "Quorvane   [Rename：" + dir.path() + "]");
        EXPECT_EQ(bench_->directory(), dir.path());
        // The handed path list matches the entries exactly, in order and with the duplicate kept.
        EXPECT_EQ(qv::appState().handedPathList, entries);
        EXPECT_EQ(columnTitle(0), "路径[10" + kTitleTail);
        // Ten rows give the quantity box "5"; the rule for this is traced in
        // QuantityDefaultFollowsTheDigitsOfTheRowCount.
        EXPECT_EQ(box(W::kId编辑框26), "5");
        ASSERT_EQ(rows(), 10);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(cell(i, 0), expected[i].path);
            EXPECT_EQ(cell(i, 1), expected[i].name);
            // A new name starts out equal to its name.
            EXPECT_EQ(cell(i, 2), expected[i].name);
            EXPECT_EQ(cell(i, 3), expected[i].extension);
            // cellText reads the model directly, so both the list view and the data behind it are
            // checked against the same path.
            EXPECT_EQ(bench_->table().cellText(i, 0), expected[i].path);  // the model itself
        }
        closeWorkbench();
        EXPECT_EQ(WorkbenchWindow::current(), nullptr);
        EXPECT_TRUE(IsWindowVisible(window_.hwnd()));
    }
}

TEST_F(WorkbenchTest, ATargetPathThatIsNoDirectoryOpensNothing) {
    TempDir dir;
    writeFile(dir / "f.txt");
    // The targets are a file, a path that does not exist and an empty text; none of them opens a
    // workbench, and the main window stays shown.
    for (const std::string& target : {dir / "f.txt", dir / "gone", std::string()}) {
        SCOPED_TRACE("target " + target);
        listInMain({dir / "f.txt"}, target);
        EXPECT_EQ(open(), nullptr);
        EXPECT_TRUE(IsWindowVisible(window_.hwnd()));
    }
    // The instruction the target label shows at start is no directory either.
    EXPECT_EQ(open(), nullptr);
}

TEST_F(WorkbenchTest, OpensWithEveryControlAtItsPlaceWithItsDesignText) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {}), nullptr);
    RECT frame;
    GetWindowRect(bench_->hwnd(), &frame);
    // Both the frame, read in screen coordinates, and the control rectangles below must match the
    // design exactly.
    EXPECT_EQ(frame.left, 50);
    EXPECT_EQ(frame.top, 50);
    EXPECT_EQ(frame.right - frame.left, 846);
    EXPECT_EQ(frame.bottom - frame.top, 591);

    struct Control {
        int id;
        const char* text;
        int left, top, width, height;
    } controls[] = {
        {W::kId超级列表框1, "", 0, 0, 744, 216},
        {W::kId编辑框23, "", 752, 8, 80, 24},
        {W::kId按钮1, "改扩展#选中", 752, 32, 80, 32},
        {W::kId按钮2, "改扩展#清除", 752, 64, 80, 32},
        {W::kId按钮11, "改扩展#全部", 752, 96, 80, 32},
        {W::kId单选框1, "（Ⅰ） 绝对数 N-N 例：1-9999", 8, 224, 272, 24},
        {W::kId单选框2, "（Ⅱ） 十零数 0N-N 例：01-99", 8, 256, 272, 24},
        {W::kId单选框3, "（Ⅲ） 百零数 00N-N 例：001-999", 8, 288, 272, 24},
        {W::kId单选框4, "（Ⅳ） 千零数 000N-N 例：0001-9999", 8, 320, 272, 24},
        {W::kId单选框5, "（Ⅴ） 万零数 0000N-N 例：00001-99999", 8, 352, 272, 24},
        {W::kId编辑框1, "1", 288, 224, 72, 24},
        {W::kId编辑框2, "01", 288, 256, 72, 24},
        {W::kId编辑框3, "001", 288, 288, 72, 24},
        {W::kId编辑框4, "0001", 288, 320, 72, 24},
        {W::kId编辑框5, "00001", 288, 352, 72, 24},
        {W::kIdN文件名按钮, "N 文件名", 392, 224, 120, 32},
        {W::kIdN文件名2, "N.文件名", 392, 256, 120, 32},
        {W::kId按钮3, "N+↓+文件名", 392, 296, 120, 32},
        {W::kId编辑框6, "&", 392, 328, 120, 24},
        {W::kId按钮4, "N+↓+文件名+↓", 392, 352, 120, 32},
        {W::kId编辑框7, "（", 392, 384, 56, 24},
        {W::kId编辑框8, "）", 456, 384, 56, 24},
        {W::kId去除按钮, "去除文件名↓内容", 392, 416, 120, 32},
        {W::kId去除框, "", 392, 448, 120, 24},
        {W::kId初始按钮, "新文件名=文件名", 392, 480, 120, 32},
        {W::kId按钮8, "文件名+↓", 520, 224, 120, 32},
        {W::kId编辑框20, "&", 520, 256, 120, 24},
        {W::kId按钮6, "↓+文件名", 520, 280, 120, 32},
        {W::kId编辑框11, "&", 520, 312, 120, 24},
        {W::kId按钮5, "↓+文件名+↓", 520, 336, 120, 32},
        {W::kId编辑框10, "（", 520, 368, 56, 24},
        {W::kId编辑框9, "）", 584, 368, 56, 24},
        {W::kId重命名按钮, "Rename", 536, 408, 88, 32},
        {W::kIdN文件名按钮1, "N+↓（无文件名）", 520, 448, 120, 32},
        {W::kId去除框1, "", 520, 480, 120, 24},
        {W::kId去除按钮1, "去除文件名左边N位", 8, 392, 120, 32},
        {W::kId编辑框12, "1", 128, 392, 32, 32},
        {W::kId去除按钮2, "去除文件名右边N位", 8, 424, 120, 32},
        {W::kId编辑框13, "1", 128, 424, 32, 32},
        {W::kId去除按钮3, "去除文件名文本左边", 176, 392, 120, 32},
        {W::kId编辑框14, ".", 296, 392, 32, 32},
        {W::kId去除按钮4, "去除文件名文本右边", 176, 424, 120, 32},
        {W::kId编辑框15, "-", 296, 424, 32, 32},
        {W::kId编辑框16, "左边内容XXX", 8, 456, 104, 32},
        {W::kId去除按钮5, "去除文件名中间", 112, 456, 112, 32},
        {W::kId编辑框17, "XXX右边内容", 224, 456, 104, 32},
        {W::kId编辑框19, "左边内容XXX", 8, 488, 104, 32},
        {W::kId去除按钮6, "截用文件名中间", 112, 488, 112, 32},
        {W::kId编辑框18, "XXX右边内容", 224, 488, 104, 32},
        {W::kId编辑框22, "左边内容XXX", 8, 520, 104, 32},
        {W::kId去除按钮7, "倒取文件名中间", 112, 520, 112, 32},
        {W::kId编辑框21, "XXX右边内容", 224, 520, 104, 32},
        {W::kId按钮10, "↓说明书↓", 752, 192, 80, 24},
        {W::kId按钮7, "根据字母A-Z进行子目录分配", 648, 224, 184, 32},
        {W::kId按钮9, "根据数字1-？进行子目录分配", 648, 264, 184, 32},
        {W::kId选择框1, "平均分配(份)", 656, 296, 104, 24},
        {W::kId选择框2, "按数分配(量)", 656, 320, 104, 24},
        {W::kId编辑框25, "5", 760, 296, 72, 24},
        {W::kId编辑框26, "", 760, 320, 72, 24},
        {W::kId编辑框24, "——————LOG——————\r\n", 648, 344, 184, 208},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE("control " + std::to_string(c.id) + " " + c.text);
        HWND h = wb(c.id);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(IsWindowVisible(h));
        EXPECT_EQ(qv::windowText(h), c.text);
        RECT r;
        GetWindowRect(h, &r);
        // Converts the control's screen rectangle to the workbench's client coordinates, treating
        // the RECT as two points, so the design's positions can be compared directly.
        MapWindowPoints(nullptr, bench_->hwnd(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
    }
    for (int id : {W::kId单选框1, W::kId单选框2, W::kId单选框3, W::kId单选框4, W::kId单选框5,
                   W::kId选择框1, W::kId选择框2}) {
        SCOPED_TRACE("check state of " + std::to_string(id));
        // At open, only 单选框3 among the schemes and 选择框2 among the distribution choices are
        // checked.
        EXPECT_EQ(qv::isChecked(wb(id)), id == W::kId单选框3 || id == W::kId选择框2);
    }
    EXPECT_TRUE(GetWindowLongA(table(), GWL_STYLE) & LVS_OWNERDATA);
    // Column 0's title is left out here because it carries the row count; it is checked after the
    // loop instead.
    const char* titles[] = {nullptr, "文件名", "新文件名", "扩展名"};
    const int widths[] = {390, 140, 140, 60};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE("column " + std::to_string(c));
        if (titles[c]) {
            EXPECT_EQ(columnTitle(c), titles[c]);
        }
        EXPECT_EQ(SendMessageA(table(), LVM_GETCOLUMNWIDTH, c, 0), widths[c]);
    }
    // An empty list: the count 0, and the quantity box keeps its empty text.
    EXPECT_EQ(columnTitle(0), "路径[0" + kTitleTail);
    EXPECT_EQ(rows(), 0);
}

// The defaults follow the digit count of the row count: 9 rows (one digit) leave the box empty,
// two digits give "5", three give "10", and four give "100". The entries name files that do not
// exist, since only their text is needed.
TEST_F(WorkbenchTest, QuantityDefaultFollowsTheDigitsOfTheRowCount) {
    TempDir dir;
    struct Case {
        int count;
        std::string quantity;
    } cases[] = {{9, ""}, {10, "5"}, {99, "5"}, {100, "10"}, {1000, "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rows " + std::to_string(c.count));
        TextList entries;
        for (int i = 0; i < c.count; ++i) {
            entries.push_back(dir / ("f" + std::to_string(i) + ".txt"));
        }
        listInMain(entries, dir.path());
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(rows(), c.count);
        EXPECT_EQ(columnTitle(0), "路径[" + std::to_string(c.count) + kTitleTail);
        EXPECT_EQ(box(W::kId编辑框26), c.quantity);
        // The last row's name, for example f999 for 1000 rows, shows that every entry got a row in
        // order.
        EXPECT_EQ(cell(c.count - 1, 1), "f" + std::to_string(c.count - 1));
    }
}

// ---- Numbering ----------------------------------------------------------

TEST_F(WorkbenchTest, NumberingButtonsUseTheCheckedSchemeAndItsBox) {
    TempDir dir;
    struct Case {
        int scheme, startBox;
        std::string start;
        int button;
        std::vector<std::pair<int, std::string>> boxes;  // the pattern's boxes
        TextList newNames;
        std::string boxAfter, resetText;
    } cases[] = {
        {W::kId单选框3, W::kId编辑框3, "001", W::kIdN文件名按钮, {},
         {"001 a", "002 b", "003 张三"}, "4", "001"},
        {W::kId单选框1, W::kId编辑框1, "1", W::kIdN文件名2, {}, {"1.a", "2.b", "3.张三"}, "4", "1"},
        {W::kId单选框2, W::kId编辑框2, "99", W::kId按钮3, {{W::kId编辑框6, "&"}},
         {"99&a", "100&b", "101&张三"}, "102", "01"},
        {W::kId单选框4, W::kId编辑框4, "0001", W::kId按钮4,
         {{W::kId编辑框7, "（"}, {W::kId编辑框8, "）"}},
         {"0001（a）", "0002（b）", "0003（张三）"}, "4", "0001"},
        {W::kId单选框5, W::kId编辑框5, "１０", W::kIdN文件名按钮1, {{W::kId去除框1, "-x"}},
         {"00010-x", "00011-x", "00012-x"}, "13", "00001"},
        {W::kId单选框3, W::kId编辑框3, "abc", W::kIdN文件名按钮1, {{W::kId去除框1, ""}},
         {"000", "001", "002"}, "3", "001"},
    };
    ASSERT_NE(openOn(dir, {"a.txt", "b.txt", "张三.txt"}), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("scheme " + std::to_string(c.scheme) + ", box " + c.start);
        // BM_CLICK on a radio button checks it.
        clickWb(c.scheme);
        EXPECT_TRUE(qv::isChecked(wb(c.scheme)));
        setBox(c.startBox, c.start);
        for (const auto& [id, text] : c.boxes) setBox(id, text);
        // Every row is numbered from the start box. For example, start "99" with 按钮3 and "&" gives
        // "99&a", "100&b" and "101&张三": numbers grow past the scheme's width. A fullwidth "１０"
        // counts as 10 and is padded to "00010", while "abc" counts from 0.
        clickWb(c.button);
        EXPECT_EQ(column(2), c.newNames);
        EXPECT_EQ(column(1), (TextList{"a", "b", "张三"}));  // names stay
        // Afterwards the box holds the next unused number without padding: start "001" over three
        // rows leaves "4".
        EXPECT_EQ(box(c.startBox), c.boxAfter);
        // A press into the box puts it back to the scheme's first number.
        pressIn(c.startBox);
        EXPECT_EQ(box(c.startBox), c.resetText);
    }
    // Only the checked scheme's box advances; pressing again goes on from it.
    clickWb(W::kId单选框3);
    setBox(W::kId编辑框3, "7");
    setBox(W::kId编辑框1, "1");
    clickWb(W::kIdN文件名按钮);
    clickWb(W::kIdN文件名按钮);
    EXPECT_EQ(column(2), (TextList{"010 a", "011 b", "012 张三"}));
    EXPECT_EQ(box(W::kId编辑框3), "13");
    EXPECT_EQ(box(W::kId编辑框1), "1");
}

// ---- Rules --------------------------------------------------------------

TEST_F(WorkbenchTest, EachRuleButtonReadsItsOwnBoxes) {
    TempDir dir;
    // The rule that removes one character from the left drops the first byte of "中"'s multi-byte
    // text, so the expected result is zhong.substr(1) followed by "x-y.z", not "x-y.z".
    const std::string zhong = "中";
    struct Case {
        int button;
        std::vector<std::pair<int, std::string>> boxes;
        TextList newNames;  // of the rows a[b]c[d]e and 中x-y.z
    } cases[] = {
        {W::kId按钮8, {{W::kId编辑框20, "&"}}, {"a[b]c[d]e&", "中x-y.z&"}},
        {W::kId按钮6, {{W::kId编辑框11, "#"}}, {"#a[b]c[d]e", "#中x-y.z"}},
        {W::kId按钮5, {{W::kId编辑框10, "<"}, {W::kId编辑框9, ">"}}, {"<a[b]c[d]e>", "<中x-y.z>"}},
        {W::kId去除按钮, {{W::kId去除框, "y"}}, {"a[b]c[d]e", "中x-.z"}},
        {W::kId去除按钮1, {{W::kId编辑框12, "1"}}, {"[b]c[d]e", zhong.substr(1) + "x-y.z"}},
        {W::kId去除按钮2, {{W::kId编辑框13, "2"}}, {"a[b]c[d", "中x-y"}},
        {W::kId去除按钮3, {{W::kId编辑框14, "."}}, {"", "中x-y"}},
        {W::kId去除按钮4, {{W::kId编辑框15, "-"}}, {"", "y.z"}},
        {W::kId去除按钮5, {{W::kId编辑框16, "["}, {W::kId编辑框17, "]"}}, {"ae", "中x-y.z"}},
        {W::kId去除按钮6, {{W::kId编辑框19, "["}, {W::kId编辑框18, "]"}}, {"b", ""}},
        {W::kId去除按钮7, {{W::kId编辑框22, "["}, {W::kId编辑框21, "]"}}, {"d", ""}},
    };
    // Names run up to the last dot, so a[b]c[d]e.txt has the name a[b]c[d]e and the extension
    // .txt. Per the cases: a missing text empties the new name; 去除按钮5 removes from the first "["
    // to the last "]"; 去除按钮6 keeps "b" and 去除按钮7 keeps "d".
    ASSERT_NE(openOn(dir, {"a[b]c[d]e.txt", "中x-y.z.txt"}), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        // Resets every new name to its name, so each case starts from the names themselves.
        clickWb(W::kId初始按钮);
        for (const auto& [id, text] : c.boxes) setBox(id, text);
        clickWb(c.button);
        EXPECT_EQ(column(2), c.newNames);
        EXPECT_EQ(column(1), (TextList{"a[b]c[d]e", "中x-y.z"}));
    }
    // Removals stack on what the rules before them left; the reset undoes all.
    clickWb(W::kId初始按钮);
    setBox(W::kId编辑框12, "1");
    // Two removals of one character each: "a[b]c[d]e" becomes "[b]c[d]e" and then "b]c[d]e".
    clickWb(W::kId去除按钮1);
    clickWb(W::kId去除按钮1);
    EXPECT_EQ(cell(0, 2), "b]c[d]e");
    clickWb(W::kId初始按钮);
    EXPECT_EQ(column(2), column(1));
}

// A prefix in any script, characters beyond the BMP included, typed into a
// rule's box key by key or set as the box's text, reaches the new names as
// the program's text, shows in the table as it is, and names the files.
TEST_F(WorkbenchTest, RuleBoxesTakeTextInAnyScript) {
    struct Case {
        const char* what;
        std::wstring text;
        bool typed;  // one WM_CHAR per UTF-16 unit through the message queue
    } cases[] = {
        {"Korean, set", L"\uD55C\uAD6D", false},  // 한국
        {"Korean, typed", L"\uD55C\uAD6D", true},
        {"an emoji, set", L"\U0001F600", false},  // 😀
        {"an emoji and a hyphen, typed", L"\U0001F600-", true},
        {"Chinese and the euro sign, typed", L"\u4E2D\u20AC", true},                  // 中€
        {"Greek and a CJK extension B character, typed", L"\u03A9\U00020BB7", true},  // Ω𠮷
    };
    // The workbench's folder has a name code page 936 cannot spell too: it
    // shows in the caption and the path cells as it is.
    TempDir top;
    qvtest::WideCleanup cleanup(top.path());
    // widePath joins the folder to a name that exists only in UTF-16; every later file operation
    // on it goes through the wide functions.
    const std::wstring folder = qvtest::widePath(top.path(), L"\uD3F4\uB354\U0001F4C1");  // 폴더📁
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    std::string folderText;
    // The main window takes entries as the program's text, so the wide folder name is converted
    // before it is listed.
    ASSERT_TRUE(qv::textOf(folder, folderText));
    ASSERT_TRUE(qvtest::writeWideFile(folder + L"\\a.txt", "A"));
    ASSERT_TRUE(qvtest::writeWideFile(folder + L"\\\u5F20\u4E09.txt", "Z"));
    listInMain({folderText + "\\a.txt", folderText + "\\张三.txt"}, folderText);
    ASSERT_NE(open(), nullptr);
    wchar_t caption[1024] = {};
    GetWindowTextW(bench_->hwnd(), caption, 1024);
    // GetWindowTextW is needed because code page 936 cannot hold the folder's name.
    EXPECT_NE(std::wstring(caption).find(folder), std::wstring::npos);
    EXPECT_EQ(wideCell(0, 0), folderText + "\\");
    EXPECT_EQ(wideCell(1, 0), folderText + "\\");
    // 编辑框11 is the box that 按钮6 (↓+文件名) reads as the prefix.
    HWND prefixBox = wb(W::kId编辑框11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string prefix;
        ASSERT_TRUE(qv::textOf(c.text, prefix));
        clickWb(W::kId初始按钮);
        if (c.typed) {
            // The box is cleared and focused, then sent one WM_CHAR per UTF-16 unit, so a
            // character beyond the BMP, such as the emoji, arrives as two messages. lParam 1 is a
            // repeat count of one.
            SendMessageW(prefixBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
            SetFocus(prefixBox);
            for (wchar_t unit : c.text) PostMessageW(prefixBox, WM_CHAR, unit, 1);
            qv::pumpMessages();
        } else {
            SendMessageW(prefixBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text.c_str()));
        }
        // The box reads back as the program's text, which must equal the UTF-16 text converted the
        // same way.
        EXPECT_EQ(box(W::kId编辑框11), prefix);
        clickWb(W::kId按钮6);
        EXPECT_EQ(wideCell(0, 2), prefix + "a");
        EXPECT_EQ(wideCell(1, 2), prefix + "张三");
    }
    // The last prefix names the files on disk.
    DialogAnswerer watcher(Answer::button(IDOK), std::nullopt, 500);
    clickWb(W::kId重命名按钮);
    EXPECT_FALSE(watcher.finish()) << watcher.seen().text;
    // The last case is the Greek and CJK extension B prefix; the run renamed the files with the
    // prefix left by the final case.
    const std::wstring last = std::end(cases)[-1].text;
    EXPECT_TRUE(qvtest::wideExists(folder + L"\\" + last + L"a.txt"));
    EXPECT_TRUE(qvtest::wideExists(folder + L"\\" + last + L"\u5F20\u4E09.txt"));

    // The log box shows such a text as it is, after what it held.
    std::string lastPrefix;
    ASSERT_TRUE(qv::textOf(last, lastPrefix));
    // The log box's earlier text is kept, so that logLine is seen to append its line followed by
    // "\r\n" rather than replace what was there.
    const std::wstring before = qv::wideOf(box(W::kId编辑框24));
    bench_->logLine("已移动：" + lastPrefix + "a.txt");
    wchar_t log[4096] = {};
    GetWindowTextW(wb(W::kId编辑框24), log, 4096);
    EXPECT_EQ(std::wstring(log), before + L"已移动：" + last + L"a.txt\r\n");
}

TEST_F(WorkbenchTest, ExtensionRulesActOnTheRowSelectedInTheListView) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {"a.txt", "b.txt", "c.txt"}), nullptr);
    // Nothing selected: the selected-row rules do nothing, the box stays.
    setBox(W::kId编辑框23, "jpg");
    // With no row selected, 按钮1 and 按钮2 change no extension, and the box keeps "jpg" without the
    // dot that a real change adds.
    clickWb(W::kId按钮1);
    clickWb(W::kId按钮2);
    EXPECT_EQ(column(3), (TextList{".txt", ".txt", ".txt"}));
    EXPECT_EQ(box(W::kId编辑框23), "jpg");

    clickRow(1);
    ASSERT_EQ(selectedRowOfListView(), 1);
    EXPECT_EQ(bench_->table().selectedRow(), 1);
    // The selected row's extension takes the box's text with a leading dot: "jpg" becomes ".jpg"
    // in both the row and the box.
    clickWb(W::kId按钮1);
    EXPECT_EQ(column(3), (TextList{".txt", ".jpg", ".txt"}));
    EXPECT_EQ(box(W::kId编辑框23), ".jpg");

    clickRow(2);
    // 按钮2 clears only the selected row's extension, here row 2.
    clickWb(W::kId按钮2);
    EXPECT_EQ(column(3), (TextList{".txt", ".jpg", ""}));

    setBox(W::kId编辑框23, "");
    // An empty box under 按钮11 changes no row, and the box stays empty.
    clickWb(W::kId按钮11);
    EXPECT_EQ(column(3), (TextList{".txt", ".jpg", ""}));
    EXPECT_EQ(box(W::kId编辑框23), "");
    setBox(W::kId编辑框23, "md");
    // "md" becomes ".md" on every row, selected or not.
    clickWb(W::kId按钮11);
    EXPECT_EQ(column(3), (TextList{".md", ".md", ".md"}));
    EXPECT_EQ(box(W::kId编辑框23), ".md");

    // An empty box under 改扩展#选中 becomes "." and so does the row's extension.
    clickRow(0);
    setBox(W::kId编辑框23, "");
    clickWb(W::kId按钮1);
    EXPECT_EQ(cell(0, 3), ".");
    EXPECT_EQ(box(W::kId编辑框23), ".");
}

// ---- The context menu: sorts and reloads --------------------------------

TEST_F(WorkbenchTest, SortCommandsReorderWholeRowsByTheirNewNames) {
    TempDir dir;
    struct Case {
        int command;
        TextList names, sorted;
    } cases[] = {
        {W::kMenu按数字排列, {"10", "9", "100", "abc", "2.5"}, {"abc", "2.5", "9", "10", "100"}},
        {W::kMenu按文本排列, {"b", "Zebra", "_notes", "中文", "apple"},
         {"_notes", "apple", "b", "Zebra", "中文"}},
        {W::kMenu按日期排列, {"2021-05-06", "2020年1月1日", "photo", "20200229"},
         {"photo", "2020年1月1日", "20200229", "2021-05-06"}},
        {W::kMenu按逻辑排列, {"x", "假", "y", "假"}, {"y", "x", "假", "假"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        // Each row's extension tells which entry it was loaded from.
        TextList entries;
        std::vector<std::pair<std::string, std::string>> loaded, shown;
        for (size_t i = 0; i < c.names.size(); ++i) {
            // Each row gets the extension ".e" plus its index, so after sorting the (name,
            // extension) pairs show whether whole rows moved together.
            entries.push_back(c.names[i] + ".e" + std::to_string(i));
            loaded.emplace_back(c.names[i], ".e" + std::to_string(i));
        }
        ASSERT_NE(openOn(dir, entries), nullptr);
        // Row 0 is selected before sorting, to check that the selection stays at index 0
        // afterwards.
        clickRow(0);
        menuWb(c.command);
        EXPECT_EQ(column(2), c.sorted);
        for (int r = 0; r < rows(); ++r) {
            // The name moves with its new name, so both columns stay equal row by row.
            EXPECT_EQ(cell(r, 1), cell(r, 2));
            EXPECT_EQ(cell(r, 0), dir.path() + "\\");
            shown.emplace_back(cell(r, 1), cell(r, 3));
        }
        // Both lists are sorted, so they are compared as sets of pairs: the same rows, in whatever
        // order.
        std::sort(loaded.begin(), loaded.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, loaded);  // whole rows moved
        // The selection stays at its place and now holds the first row's texts.
        EXPECT_EQ(selectedRowOfListView(), 0);
        EXPECT_EQ(bench_->table().selectedRow(), 0);
    }
}

TEST_F(WorkbenchTest, RightClickInTheTablePopsUpTheContextMenu) {
    TempDir dir;
    ASSERT_NE(openOn(dir, {"b.txt", "c.txt", "a.txt"}), nullptr);
    // A right click on the empty space below the rows; the second item sorts by text.
    PopupMenuPicker picker(2);
    // The point (300, 190) lies inside the 216-pixel-high table, below the three rows.
    PostMessageA(table(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 190));
    PostMessageA(table(), WM_RBUTTONUP, 0, MAKELPARAM(300, 190));
    ASSERT_TRUE(picker.finish());
    qv::pumpMessages();
    EXPECT_EQ(picker.items(),
              (TextList{"按数字排列", "按文本排列", "按日期排列", "按逻辑排列", "刷新列表^单",
                        "刷新列表^全", "正则替换…", "大小写转换", "按模板命名…", "撤销上次操作"}));
    // The chosen item sorted the new names by text, so b, c, a became a, b, c.
    EXPECT_EQ(column(2), (TextList{"a", "b", "c"}));
}

TEST_F(WorkbenchTest, ReloadsWalkTheWorkbenchDirectoryOneLevelOrAll) {
    TempDir dir;
    writeFile(dir / "b.txt", "b");
    writeFile(dir / "a.txt", "a");
    // Altogether 14 files: b and a in the folder, c0 to c9 in sub, d in sub\deep, and e in 0first.
    for (int i = 0; i < 10; ++i) writeFile(dir / ("sub\\c" + std::to_string(i) + ".txt"));
    writeFile(dir / "sub\\deep\\d.txt");
    writeFile(dir / "0first\\e.txt");  // sorts before the files beside it
    ASSERT_NE(openOn(dir, {"a.txt"}), nullptr);
    ASSERT_EQ(rows(), 1);
    const std::string caption = qv::windowText(bench_->hwnd());

    // Without the main window's sort-by-letter flag the walk lists a folder's
    // own files before those of its subfolders.
    menuWb(W::kMenu刷新列表全);
    // A full walk lists 14 rows; rows 0 and 1 are the folder's own files, a.txt and b.txt, ahead
    // of those in subfolders.
    ASSERT_EQ(rows(), 14);
    EXPECT_EQ(cell(0, 0), dir.path() + "\\");
    EXPECT_EQ(cell(1, 0), dir.path() + "\\");
    EXPECT_EQ(columnTitle(0), "路径[14" + kTitleTail);
    EXPECT_EQ(box(W::kId编辑框26), "5");

    // click presses a control on the main window even though it is hidden, setting the flag the
    // next walks read.
    click(qv::kId遍历排列选择);  // the flag, on the hidden main window
    ASSERT_TRUE(qv::appState().sortByLetter);
    // 按钮8 appends 编辑框20's text to every new name; the reload below puts the new names back to the
    // names.
    clickWb(W::kId按钮8);  // new names that a reload forgets
    setBox(W::kId编辑框26, "77");
    // A one-level reload lists only the two files directly in the folder, not the folders beside
    // them.
    menuWb(W::kMenu刷新列表单);
    EXPECT_EQ(column(0), (TextList{dir.path() + "\\", dir.path() + "\\"}));
    EXPECT_EQ(column(1), (TextList{"a", "b"}));
    EXPECT_EQ(column(2), (TextList{"a", "b"}));
    EXPECT_EQ(columnTitle(0), "路径[2" + kTitleTail);
    EXPECT_EQ(box(W::kId编辑框26), "77");  // fewer than 10 rows: the box keeps its text

    menuWb(W::kMenu刷新列表全);
    ASSERT_EQ(rows(), 14);
    TextList paths;
    // Each row's full path is built as path cell + name + extension, so the order of the walk can
    // be checked as plain text order.
    for (int r = 0; r < rows(); ++r) paths.push_back(cell(r, 0) + cell(r, 1) + cell(r, 3));
    EXPECT_EQ(paths, sorted(paths));
    EXPECT_EQ(paths.front(), dir / "0first\\e.txt");
    EXPECT_EQ(paths.back(), dir / "sub\\deep\\d.txt");
    // Rows 0 to 2 are 0first\e, a and b; row 3 is sub\c0, and sub\deep\d comes last because "c"
    // sorts before "deep".
    EXPECT_EQ(cell(3, 0), dir / "sub\\");
    EXPECT_EQ(cell(3, 1), "c0");
    EXPECT_EQ(column(2), column(1));
    EXPECT_EQ(columnTitle(0), "路径[14" + kTitleTail);
    // Fourteen rows, two digits, set the box back to "5", whereas the two-row reload above kept
    // "77".
    EXPECT_EQ(box(W::kId编辑框26), "5");
    // Neither the caption nor the handed path list changes.
    EXPECT_EQ(qv::windowText(bench_->hwnd()), caption);
    EXPECT_EQ(qv::appState().handedPathList, TextList{dir / "a.txt"});

    // A selection ends with the rows it was on.
    clickRow(3);
    ASSERT_EQ(bench_->table().selectedRow(), 3);
    menuWb(W::kMenu刷新列表单);
    // The reload drops the selection in both the list view and the model.
    EXPECT_EQ(selectedRowOfListView(), -1);
    EXPECT_EQ(bench_->table().selectedRow(), -1);

    // A workbench directory that is gone leaves an empty table.
    removeTree(dir.path());
    menuWb(W::kMenu刷新列表全);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(columnTitle(0), "路径[0" + kTitleTail);
}

// Names in every script become rows like any other; no box appears.
TEST_F(WorkbenchTest, ReloadsListNamesInEveryScript) {
    TempDir dir;
    WideCleanup cleanup(dir.path());
    writeFile(dir / "a.txt");
    // The one-level reload lists a.txt and the Döc.txt file, 2 rows; the full walk adds in.txt
    // inside the Korean-named folder, 3 rows.
    ASSERT_TRUE(writeWideFile(widePath(dir.path(), L"D\u00F6c.txt")));
    ASSERT_TRUE(CreateDirectoryW(widePath(dir.path(), L"\uD3F4\uB354").c_str(), nullptr));
    ASSERT_TRUE(writeWideFile(widePath(dir.path(), L"\uD3F4\uB354\\in.txt")));
    ASSERT_NE(openOn(dir, {"a.txt"}), nullptr);

    struct Case {
        int menu;
        int rows;
    } cases[] = {{W::kMenu刷新列表单, 2}, {W::kMenu刷新列表全, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // The answerer waits up to 500 ms; the test expects finish() to be false, meaning no box
        // appeared for the non-ASCII names.
        DialogAnswerer watcher(Answer::button(IDOK), std::nullopt, 500);
        menuWb(c.menu);
        EXPECT_FALSE(watcher.finish());
        ASSERT_EQ(rows(), c.rows);
        EXPECT_EQ(cell(0, 1), "a");
    }
}

// ---- The rename run -----------------------------------------------------

namespace {

// `count` rows for files that do not exist, then `tail`.
TextList fillers(int count, const TextList& tail) {
    // Entries without a folder that name files that do not exist; they push the real rows down the
    // table, 40 rows in the cases that use this.
    TextList entries;
    for (int i = 0; i < count; ++i) entries.push_back("missing" + std::to_string(i) + ".txt");
    entries.insert(entries.end(), tail.begin(), tail.end());
    return entries;
}

}  // namespace

TEST_F(WorkbenchTest, RenameRunMovesEachRowsFileAndNeverReplaces) {
    using Files = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        Files before;
        TextList listed;
        std::function<void()> commands;
        // Per click on Rename: the box it shows (the question about marked
        // rows, answered Yes, or the closing report), or nothing.
        TextList reports;
        Files after;
    } cases[] = {
        {"numbered names, Chinese included; a second run moves nothing more",
         {{"a.jpg", "A"}, {"b.jpg", "B"}, {"张三.jpg", "Z"}},
         {"a.jpg", "b.jpg", "张三.jpg"},
         [&] { clickWb(W::kIdN文件名按钮); },
         {"",
          "有 3 行的新文件名无法使用，这些行不会重命名：\r\n"
          "a.jpg → 001 a.jpg（源文件已不存在）\r\nb.jpg → 002 b.jpg（源文件已不存在）\r\n"
          "张三.jpg → 003 张三.jpg（源文件已不存在）"
          "\r\n\r\n是否重命名其余的行？"},
         {{"001 a.jpg", "A"}, {"002 b.jpg", "B"}, {"003 张三.jpg", "Z"}}},
        {"a text sort before numbering: each file gets its own new name",
         {{"c.txt", "C"}, {"a.txt", "A"}, {"b.txt", "B"}},
         {"c.txt", "a.txt", "b.txt"},
         [&] {
             // The text sort turns rows c, a, b into a, b, c, and the numbering then follows that
             // order, so 001 goes to a.txt's file.
             menuWb(W::kMenu按文本排列);
             clickWb(W::kIdN文件名按钮);
         },
         {""},
         {{"001 a.txt", "A"}, {"002 b.txt", "B"}, {"003 c.txt", "C"}}},
        {"a changed extension still moves the file the row was loaded from",
         {{"x.txt", "X"}, {"y.txt", "Y"}},
         {"x.txt", "y.txt"},
         [&] {
             // Only row 0's extension becomes ".md", so x.txt is renamed to x.md and y.txt stays
             // as it is.
             clickRow(0);
             setBox(W::kId编辑框23, "md");
             clickWb(W::kId按钮1);
         },
         {""},
         {{"x.md", "X"}, {"y.txt", "Y"}}},
        {"a cleared extension: the new name has none",
         {{"x.txt", "X"}, {"y.txt", "Y"}},
         {"x.txt", "y.txt"},
         [&] {
             // Row 1's extension is cleared and "&" is appended to every new name, giving "x&.txt"
             // and, with no extension, "y&".
             clickRow(1);
             clickWb(W::kId按钮2);
             clickWb(W::kId按钮8);
         },
         {""},
         {{"x&.txt", "X"}, {"y&", "Y"}}},
        {"a row failing the path test is passed over",
         {{"a.txt", "A"}, {"b.txt", "B"}, {"c.txt", "C"}},
         {"a.txt", "b.txt", "c.txt"},
         [&] {
             // Every row gets the "_new" suffix, then row 1 alone gets ".t?t", whose "?" is what
             // the report names; the other two rows are renamed after the Yes.
             setBox(W::kId编辑框20, "_new");
             clickWb(W::kId按钮8);
             clickRow(1);
             setBox(W::kId编辑框23, "t?t");
             clickWb(W::kId按钮1);
         },
         {"有 1 行的新文件名无法使用，这些行不会重命名：\r\n"
          "b.txt → b_new.t?t（文件名含有不允许的字符）"
          "\r\n\r\n是否重命名其余的行？"},
         {{"a_new.txt", "A"}, {"b.txt", "B"}, {"c_new.txt", "C"}}},
        {"a row without a path cell fails the path test",
         {{"a.txt", "A"}},
         {"a.txt", "loose"},
         [&] { clickWb(W::kId按钮8); },
         {"有 1 行的新文件名无法使用，这些行不会重命名：\r\n"
          "loose → loose&（所在文件夹不是完整的本地路径）"
          "\r\n\r\n是否重命名其余的行？"},
         {{"a&.txt", "A"}}},
        {"an existing destination is never replaced",
         {{"a.txt", "A"}, {"b.txt", "B"}, {"1.txt", "old"}},
         {"a.txt", "b.txt"},
         [&] {
             // Scheme 1 starting from its default "1", with an empty 去除框1, names the rows "1.txt"
             // and "2.txt"; the first collides with the existing 1.txt and is passed over.
             clickWb(W::kId单选框1);
             clickWb(W::kIdN文件名按钮1);
         },
         {"有 1 行的新文件名无法使用，这些行不会重命名：\r\n"
          "a.txt → 1.txt（目标位置已有同名文件或文件夹）"
          "\r\n\r\n是否重命名其余的行？"},
         {{"a.txt", "A"}, {"1.txt", "old"}, {"2.txt", "B"}}},
        {"a shift by one succeeds in one run; a second run renames nothing and says why",
         {{"1.txt", "one"}, {"2.txt", "two"}},
         {"1.txt", "2.txt"},
         [&] {
             // Starting at 2, 1.txt becomes 2.txt and 2.txt becomes 3.txt. Both moves succeed in
             // one run even though 2.txt is itself a row's source; the second run reports both
             // rows.
             clickWb(W::kId单选框1);
             setBox(W::kId编辑框1, "2");
             clickWb(W::kIdN文件名按钮1);
         },
         {"",
          "有 2 行的新文件名无法使用，这些行不会重命名：\r\n"
          "1.txt → 2.txt（源文件已不存在）\r\n"
          "2.txt → 3.txt（目标位置已有同名文件或文件夹）"
          "\r\n\r\n是否重命名其余的行？"},
         {{"2.txt", "one"}, {"3.txt", "two"}}},
        {"emptied names: only the extension is left, and a row with nothing is passed over",
         {{"a.txt", "A"}, {"c", "C"}},
         {"a.txt", "c"},
         [&] {
             // Neither name holds "zzz", so each new name is emptied: a.txt keeps only ".txt", and
             // c, with no extension, has nothing left.
             setBox(W::kId编辑框14, "zzz");
             clickWb(W::kId去除按钮3);
         },
         {"有 1 行的新文件名无法使用，这些行不会重命名：\r\n"
          "c → （新文件名为空）"
          "\r\n\r\n是否重命名其余的行？"},
         {{".txt", "A"}, {"c", "C"}}},
        {"directory rows far below the shown ones: a plain one joins its name without a "
         "separator and is not moved, a hidden one moves whole",
         {{"plain\\in.txt", "P"}, {"hidden\\in.txt", "H"}, {"z.txt", "Z"}},
         fillers(40, {"plain", "hidden", "z.txt"}),
         [&] { clickWb(W::kIdN文件名按钮1); },
         // The 40 filler rows name files that do not exist.
         {"有 41 行的新文件名无法使用，这些行不会重命名：\r\n"
          "missing0.txt → 001.txt（源文件已不存在）\r\nmissing1.txt → 002.txt（源文件已不存在）\r\n"
          "missing2.txt → 003.txt（源文件已不存在）\r\nmissing3.txt → 004.txt（源文件已不存在）\r\n"
          "missing4.txt → 005.txt（源文件已不存在）\r\n……"
          "\r\n\r\n是否重命名其余的行？"},
         {{"plain\\in.txt", "P"}, {"042\\in.txt", "H"}, {"043.txt", "Z"}}},
        {"a sort brings a directory row never shown to the top: still not moved",
         {{"aplain\\in.txt", "P"}},
         fillers(40, {"aplain"}),
         [&] {
             // The text sort brings "aplain" above every "missing" row, so the report lists it
             // first, as "aplain → 001".
             menuWb(W::kMenu按文本排列);
             clickWb(W::kIdN文件名按钮1);
         },
         {"有 41 行的新文件名无法使用，这些行不会重命名：\r\n"
          "aplain → 001（源文件已不存在）\r\nmissing0.txt → 002.txt（源文件已不存在）\r\n"
          "missing1.txt → 003.txt（源文件已不存在）\r\nmissing10.txt → "
          "004.txt（源文件已不存在）\r\n"
          "missing11.txt → 005.txt（源文件已不存在）\r\n……"
          "\r\n\r\n是否重命名其余的行？"},
         {{"aplain\\in.txt", "P"}}},
        {"a new name with a backslash moves the file into that subfolder",
         {{"x.txt", "X"}, {"sub\\keep.txt", "K"}},
         {"x.txt"},
         [&] {
             // "sub\\" in the source is a single backslash, so x.txt's new name is sub\x.txt and
             // the file moves beside keep.txt.
             setBox(W::kId编辑框11, "sub\\");
             clickWb(W::kId按钮6);
         },
         {""},
         {{"sub\\x.txt", "X"}, {"sub\\keep.txt", "K"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, content] : c.before) writeFile(dir / name, content);
        // Only the case that writes hidden\in.txt marks its folder hidden, so that the folder
        // takes its parent as its path cell.
        if (c.before.count("hidden\\in.txt")) {
            ASSERT_TRUE(SetFileAttributesA((dir / "hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
        }
        TextList entries;
        // "loose" is listed as it is, with no backslash and therefore no path cell; this is what
        // the report for that case names.
        for (const std::string& r : c.listed) entries.push_back(r == "loose" ? r : dir / r);
        listInMain(entries, dir.path());
        // Opened without a pump, so the rows far below the visible ones have had no idle-time work
        // before the run starts.
        ASSERT_NE(open(qv::kMenu批量重命名, false), nullptr);
        c.commands();
        // The new names as shown before the run, to check that renaming leaves the table
        // unchanged.
        const TextList cellsBefore = column(2);
        for (const std::string& report : c.reports) {
            // An empty report means no box is expected, so Rename is clicked without an answerer.
            if (report.empty()) {
                clickWb(W::kId重命名按钮);
                continue;
            }
            // A question about unusable rows is answered Yes so the remaining rows are renamed;
            // any other box, the closing report, is answered OK.
            const bool question = report.find("是否重命名其余的行？") != std::string::npos;
            DialogAnswerer answerer(Answer::button(question ? IDYES : IDOK),
                                    std::string(qv::kProgramTitle));
            clickWb(W::kId重命名按钮);
            ASSERT_TRUE(answerer.finish());
            EXPECT_EQ(answerer.seen().text, report);
        }
        // filesBelow maps each relative path to its content, so it shows both where each file went
        // and which file it was.
        EXPECT_EQ(filesBelow(dir.path()), c.after);
        // The run leaves the table as it was.
        EXPECT_EQ(column(2), cellsBefore);
        EXPECT_EQ(rows(), static_cast<int>(c.listed.size()));
        closeWorkbench();
    }
}

TEST_F(WorkbenchTest, ClosingTheWorkbenchDuringTheRenameRunEndsTheRun) {
    TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) writeFile(dir / name, name);
    ASSERT_NE(openOn(dir, {"a.txt", "b.txt", "c.txt"}), nullptr);
    clickWb(W::kIdN文件名按钮);
    HWND workbench = bench_->hwnd();
    // The close request waits in the queue; the run lets it through before its
    // first row, since more time has passed than between two of its pumps.
    PostMessageA(workbench, WM_CLOSE, 0, 0);
    // The short sleep lets more time pass than lies between two of the run's pumps, so the queued
    // close is handled before the first row.
    Sleep(30);
    clickWb(W::kId重命名按钮);
    EXPECT_FALSE(IsWindow(workbench));
    EXPECT_EQ(WorkbenchWindow::current(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window_.hwnd()));
    // Every file keeps its name, and its content equal to that name, so no row was renamed.
    EXPECT_EQ(filesBelow(dir.path()),
              (std::map<std::string, std::string>{
                  {"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"c.txt", "c.txt"}}));
}

// A file listing of the main window opens without a directory test of its
// entries; an entry that came into the list box afterwards is tested as any
// other, and a listing of directories is no file listing.
TEST_F(WorkbenchTest, OpensOnAFileListingAndTestsWhatElseTheListShows) {
    TempDir dir;
    writeFile(dir / "a.txt");
    writeFile(dir / "sub\\b.dat");
    qvtest::makeDirs(dir / "plain");
    const std::string d = dir.path() + "\\";
    window_.setTargetPath(dir.path());
    // Walking the target folder fills the main window's list with its files only; the empty
    // "plain" folder yields no entry, so two rows.
    click(qv::kId遍历全目录按钮);
    ASSERT_NE(open(), nullptr);
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(column(0), (TextList{d, dir / "sub\\"}));
    EXPECT_EQ(column(1), (TextList{"a", "b"}));
    EXPECT_EQ(column(3), (TextList{".txt", ".dat"}));
    // The file in sub has the path cell dir\sub\, with the trailing backslash.
    EXPECT_EQ(bench_->table().cellText(1, 0), dir / "sub\\");
    closeWorkbench();

    // The plain directory added to the listing is its own path cell.
    const std::string plain = dir / "plain";
    // The plain directory is added straight to the list box, bypassing the walk, so the workbench
    // has to test that entry like any other.
    SendMessageA(control(qv::kId文件列表框), LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(plain.c_str()));
    ASSERT_NE(open(qv::kMenu批量重命名, false), nullptr);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(bench_->table().cellText(2, 0), plain);
    EXPECT_EQ(cell(2, 0), plain);
    EXPECT_EQ(cell(0, 0), d);
    closeWorkbench();

    window_.setTargetPath(dir.path());
    // This button lists the folder's subdirectories, sub and plain, and such a list does not count
    // as a file listing.
    click(qv::kId枚举目录按钮);
    const TextList subdirectories = qv::listBoxItems(control(qv::kId文件列表框));
    ASSERT_EQ(subdirectories.size(), 2u);
    ASSERT_NE(open(qv::kMenu批量重命名, false), nullptr);
    for (int row = 0; row < 2; ++row) {  // plain directories: their own path cells
        EXPECT_EQ(bench_->table().cellText(row, 0), subdirectories[static_cast<size_t>(row)]);
    }
}
