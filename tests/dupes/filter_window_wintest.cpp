// The filter window under Wine: opened from the main window's path-list menu
// on real temporary folders, the hashing run started with its button and its
// two end messages answered as a user would, the tables read back as a user
// sees them (cells and column titles), the keep actions and the deletion to
// the recycle bin checked on disk.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <map>
#include <string>
#include <vector>

#include "dupes/filter_model.h"
#include "dupes/filter_window_win.h"
#include "main/paths_win.h"
#include "support/dialog_answer_win.h"
#include "support/main_window_fixture_win.h"
#include "support/tempdir_win.h"
#include "support/trash_win.h"

using namespace qvtest;
using qv::FilterWindow;
using F = qv::FilterWindow;

namespace {

const std::string kListedTail = "]  Ps：已自动过滤为目录的路径";
const std::string kDupesTail =
    "]  Ps：以下是重复(及对应)的文件，请进行剔除，防止重要文件丢失，文件将会删除到回收站";
const std::string kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";
const std::string kAbcDigest = "900150983cd24fb0d6963f7d28e17f72";  // "abc"

class FilterWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        trash_ = trashFilesFolder();
        ASSERT_FALSE(trash_.empty()) << "the test runner names no XDG_DATA_HOME";
    }
    void TearDown() override {
        if (FilterWindow* open = FilterWindow::current()) DestroyWindow(open->hwnd());
        qv::pumpMessages();
        MainWindowTest::TearDown();
    }

    FilterWindow* openOn(const TextList& entries) {
        std::string text;
        for (const std::string& e : entries) text += e + "\r\n";
        window_.on拖放对象_文件FilesDropped(text);
        SendMessageA(window_.hwnd(), WM_COMMAND, MAKEWPARAM(qv::kMenu重复判定, 0), 0);
        filter_ = FilterWindow::current();
        qv::pumpMessages();
        return filter_;
    }

    HWND fc(int id) { return filter_->control(id); }
    void clickFilter(int id) { SendMessageA(fc(id), BM_CLICK, 0, 0); }
    bool enabled(int id) { return IsWindowEnabled(fc(id)) != FALSE; }
    int rows(int list) { return static_cast<int>(SendMessageA(fc(list), LVM_GETITEMCOUNT, 0, 0)); }
    std::string cell(int list, int row, int column) {
        char buffer[1024] = {};
        LVITEMA item = {};
        item.iSubItem = column;
        item.pszText = buffer;
        item.cchTextMax = sizeof(buffer);
        SendMessageA(fc(list), LVM_GETITEMTEXTA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        return buffer;
    }
    TextList column(int list, int c) {
        TextList out;
        for (int r = 0; r < rows(list); ++r) out.push_back(cell(list, r, c));
        return out;
    }
    std::string title(int list) {
        char buffer[512] = {};
        LVCOLUMNA col = {};
        col.mask = LVCF_TEXT;
        col.pszText = buffer;
        col.cchTextMax = sizeof(buffer);
        SendMessageA(fc(list), LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&col));
        return buffer;
    }
    void selectDuplicate(int row) {
        LVITEMA state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(fc(F::kId超级列表框2), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&state));
    }

    // Starts a hashing run and handles window events until its grouping has
    // ended, answering both end messages with OK. False when the run did not
    // reach its end or a message was missing.
    bool runToEnd(std::vector<SeenDialog>* seen = nullptr) {
        const std::uint32_t before = filter_->groupedRun();
        DialogAnswerer answerer(std::vector<DialogStep>{{Answer::button(IDOK), "Quorvane", {}},
                                                        {Answer::button(IDOK), "Quorvane", {}}},
                                20000);
        clickFilter(F::kId按钮1);
        // A guard against a run that never ends, not a measure of its time.
        for (int i = 0; i < 3000 && FilterWindow::current() && filter_->groupedRun() == before; ++i) {
            qv::pumpMessages();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        const bool answered = answerer.finish();
        if (seen) *seen = {answerer.seen(0), answerer.seen(1)};
        return answered && FilterWindow::current() && filter_->groupedRun() > before;
    }

    std::string trash_;
    FilterWindow* filter_ = nullptr;
};

// Files of the run tests, in list order: two groups of equal size next to each
// other (a, c), a group of another size (b), a pair of empty files, a single
// file, and a file that vanishes before the run.
struct ListedFile {
    const char* name;
    const char* content;
};
const ListedFile kListed[] = {
    {"a1.txt", "abc"}, {"c1.txt", "xyz"}, {"gone.txt", "gone"}, {"a2.txt", "abc"},
    {"c2.txt", "xyz"}, {"b1.txt", "bbbb"}, {"e1.txt", ""},      {"single.txt", "one"},
    {"e2.txt", ""},    {"b2.txt", "bbbb"},
};

}  // namespace

TEST_F(FilterWindowTest, OpensFromTheMenuWithDirectoriesLeftOutAndShowsTheMainWindowOnClose) {
    TempDir dir;
    writeFile(dir / "one.txt", "1");
    makeDirs(dir / "sub");
    writeFile(dir / "sub\\inner.txt", "2");
    writeFile(dir / "two.txt", "3");
    const TextList entries = {dir / "one.txt", dir / "sub", dir / "two.txt", dir / "nothing.txt"};
    ASSERT_NE(openOn(entries), nullptr);

    EXPECT_FALSE(IsWindowVisible(window_.hwnd()));
    EXPECT_TRUE(IsWindowVisible(filter_->hwnd()));
    EXPECT_EQ(qv::windowText(filter_->hwnd()), "Quorvane   [Repeat filter]");
    // A path that names nothing stays; the directory goes.
    EXPECT_EQ(column(F::kId超级列表框1, 0),
              (TextList{dir / "one.txt", dir / "two.txt", dir / "nothing.txt"}));
    EXPECT_EQ(column(F::kId超级列表框1, 1), (TextList{"", "", ""}));
    EXPECT_EQ(title(F::kId超级列表框1), "路径[3" + kListedTail);
    EXPECT_EQ(rows(F::kId超级列表框2), 0);
    EXPECT_EQ(title(F::kId超级列表框2), "路径[0" + kDupesTail);

    struct Start {
        int id;
        const char* caption;
        bool enabled;
    };
    const Start starts[] = {
        {F::kId按钮1, "开始判定↑（过滤以上列表文件）", true},
        {F::kId按钮3, "一键保留↓（每样文件保留其一）", false},
        {F::kId按钮4, "保留选中↓（将选中进行剔除）", false},
        {F::kId按钮2, "进行清空↓（删除列表文件）", false},
    };
    for (const Start& s : starts) {
        EXPECT_EQ(qv::windowText(fc(s.id)), s.caption);
        EXPECT_EQ(enabled(s.id), s.enabled) << s.caption;
    }

    const TextList mainList = window_.pathList();
    SendMessageA(filter_->hwnd(), WM_CLOSE, 0, 0);
    qv::pumpMessages();
    EXPECT_EQ(FilterWindow::current(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window_.hwnd()));
    EXPECT_EQ(window_.pathList(), mainList);
}

TEST_F(FilterWindowTest, RunDigestsEveryFileGoesOnPastAVanishedOneAndGroupsByDigest) {
    TempDir dir;
    TextList entries;
    for (const ListedFile& f : kListed) {
        writeFile(dir / f.name, f.content);
        entries.push_back(dir / f.name);
    }
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(DeleteFileA((dir / "gone.txt").c_str()));
    // Another process's writer holds one file open: it cannot be digested.
    HANDLE writer = CreateFileA((dir / "single.txt").c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);

    std::vector<SeenDialog> seen;
    const bool ended = runToEnd(&seen);
    CloseHandle(writer);
    ASSERT_TRUE(ended);
    EXPECT_EQ(seen[0].text, qv::kHashRunEndMessage);
    EXPECT_EQ(seen[1].text, qv::kGroupingEndMessage);

    // Every row has its status; the vanished and the held file fail, without a digest.
    for (int r = 0; r < rows(F::kId超级列表框1); ++r) {
        const std::string name = kListed[r].name;
        const bool gone = name == "gone.txt" || name == "single.txt";
        EXPECT_EQ(cell(F::kId超级列表框1, r, 1), gone ? qv::kStatusFailed : qv::kStatusDigested)
            << kListed[r].name;
        EXPECT_EQ(cell(F::kId超级列表框1, r, 2).size(), gone ? 0u : 32u) << kListed[r].name;
    }
    EXPECT_EQ(cell(F::kId超级列表框1, 0, 2), kAbcDigest);
    EXPECT_EQ(cell(F::kId超级列表框1, 6, 2), kEmptyDigest);
    EXPECT_EQ(qv::windowText(filter_->hwnd()), "Quorvane   [Repeat filter 10/10]");

    // Groups in order of first occurrence, rows in list order.
    EXPECT_EQ(column(F::kId超级列表框2, 0),
              (TextList{dir / "a1.txt", dir / "a2.txt", dir / "c1.txt", dir / "c2.txt",
                        dir / "b1.txt", dir / "b2.txt", dir / "e1.txt", dir / "e2.txt"}));
    EXPECT_EQ(column(F::kId超级列表框2, 1),
              (TextList{"3Byte", "3Byte", "3Byte", "3Byte", "4Byte", "4Byte", "0Byte", "0Byte"}));
    EXPECT_EQ(title(F::kId超级列表框2), "路径[8" + kDupesTail);
    EXPECT_TRUE(enabled(F::kId按钮3));
    EXPECT_TRUE(enabled(F::kId按钮4));
    EXPECT_TRUE(enabled(F::kId按钮2));
    EXPECT_EQ(title(F::kId超级列表框1), "路径[10" + kListedTail);

    // A second run on the same worker: a changed file leaves its group, the
    // file no longer held open is digested.
    writeFile(dir / "a2.txt", "abd");
    ASSERT_TRUE(runToEnd());
    EXPECT_EQ(column(F::kId超级列表框2, 0),
              (TextList{dir / "c1.txt", dir / "c2.txt", dir / "b1.txt", dir / "b2.txt",
                        dir / "e1.txt", dir / "e2.txt"}));
    EXPECT_EQ(title(F::kId超级列表框2), "路径[6" + kDupesTail);
    EXPECT_EQ(cell(F::kId超级列表框1, 7, 1), qv::kStatusDigested);
}

TEST_F(FilterWindowTest, KeepOneOfEachThenDeleteRecyclesOnlyWhatIsLeftInTheTable) {
    TempDir dir;
    TextList entries;
    for (const ListedFile& f : kListed) {
        writeFile(dir / f.name, f.content);
        entries.push_back(dir / f.name);
    }
    ASSERT_TRUE(DeleteFileA((dir / "gone.txt").c_str()));
    const auto before = contentsBelow({dir.path()});
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(runToEnd());

    // Neighbouring groups of one size each keep a copy.
    clickFilter(F::kId按钮3);
    const TextList doomed = {dir / "a1.txt", dir / "c1.txt", dir / "b1.txt", dir / "e1.txt"};
    EXPECT_EQ(column(F::kId超级列表框2, 0), doomed);
    EXPECT_EQ(title(F::kId超级列表框2), "路径[4" + kDupesTail);
    EXPECT_FALSE(enabled(F::kId按钮3));

    // Answered No: nothing changes.
    {
        DialogAnswerer answerer(Answer::button(IDNO), "Quorvane");
        clickFilter(F::kId按钮2);
        ASSERT_TRUE(answerer.finish());
        EXPECT_EQ(answerer.seen().text, F::kDeleteQuestion);
        EXPECT_TRUE(answerer.seen().buttons.size() >= 2u);
    }
    EXPECT_EQ(column(F::kId超级列表框2, 0), doomed);
    EXPECT_EQ(title(F::kId超级列表框2), "路径[4" + kDupesTail);
    for (const std::string& path : doomed) EXPECT_TRUE(qv::pathExists(path)) << path;

    // Answered Yes: the listed files go to the recycle bin, their kept copies stay.
    {
        DialogAnswerer answerer(Answer::button(IDYES), "Quorvane");
        clickFilter(F::kId按钮2);
        ASSERT_TRUE(answerer.finish());
    }
    EXPECT_EQ(rows(F::kId超级列表框2), 0);
    EXPECT_EQ(title(F::kId超级列表框2), "路径[0" + kDupesTail);
    EXPECT_TRUE(enabled(F::kId按钮2));
    for (const char* name : {"a1.txt", "c1.txt", "b1.txt", "e1.txt"}) {
        EXPECT_FALSE(qv::pathExists(dir / name)) << name;
        EXPECT_TRUE(GetFileAttributesA((trash_ + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES)
            << name;
    }
    for (const char* name : {"a2.txt", "c2.txt", "b2.txt", "e2.txt", "single.txt"}) {
        EXPECT_TRUE(qv::pathExists(dir / name)) << name;
    }
    // Every content is still in the folder itself.
    const auto after = contentsBelow({dir.path()});
    for (const auto& [content, n] : before) EXPECT_GE(after.count(content), 1u) << content;
    // The listed-files table is not changed by the actions.
    EXPECT_EQ(rows(F::kId超级列表框1), 10);
}

TEST_F(FilterWindowTest, KeepSelectedTakesOnlyTheSelectedRowOut) {
    TempDir dir;
    TextList entries;
    for (const char* name : {"x1.txt", "x2.txt", "x3.txt"}) {
        writeFile(dir / name, "same");
        entries.push_back(dir / name);
    }
    ASSERT_NE(openOn(entries), nullptr);
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(rows(F::kId超级列表框2), 3);

    struct Case {
        int select;  // -1: no selection
        TextList left;
    };
    const Case cases[] = {
        {-1, {dir / "x1.txt", dir / "x2.txt", dir / "x3.txt"}},
        {1, {dir / "x1.txt", dir / "x3.txt"}},
        {-1, {dir / "x1.txt", dir / "x3.txt"}},
        {0, {dir / "x3.txt"}},
    };
    for (const Case& c : cases) {
        if (c.select >= 0) selectDuplicate(c.select);
        clickFilter(F::kId按钮4);
        EXPECT_EQ(column(F::kId超级列表框2, 0), c.left) << "selected " << c.select;
        EXPECT_EQ(title(F::kId超级列表框2), "路径[" + std::to_string(c.left.size()) + kDupesTail);
    }
    for (const std::string& path : entries) EXPECT_TRUE(qv::pathExists(path)) << path;
}
