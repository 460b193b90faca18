// The directory walker on real temporary trees under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>

#include "main/paths_win.h"
#include "main/walker_win.h"
#include "support/tempdir_win.h"

using qv::TextList;
using qvtest::TempDir;
using qvtest::writeFile;

namespace {

TextList sorted(TextList list) {
    std::sort(list.begin(), list.end());
    return list;
}

// Strips the folder prefix from every path, for readable expectations.
TextList relative(const TextList& list, const TempDir& dir) {
    TextList out;
    for (const std::string& p : list) {
        out.push_back(p.compare(0, dir.path().size() + 1, dir.path() + "\\") == 0
                          ? p.substr(dir.path().size() + 1)
                          : "<outside>" + p);
    }
    return out;
}

}  // namespace

TEST(WalkFiles, ListsOneLevelOrTheWholeTreeWithOrWithoutTrailingBackslash) {
    TempDir dir;
    writeFile(dir / "a.txt");
    writeFile(dir / "b.doc");
    writeFile(dir / "noext");
    writeFile(dir / "sub\\c.txt");
    writeFile(dir / "sub\\deep\\d.txt");
    qvtest::makeDirs(dir / "sub\\empty");

    for (const std::string& root : {dir.path(), dir.path() + "\\"}) {
        SCOPED_TRACE(root);
        TextList one{"stale"};
        EXPECT_EQ(qv::walkFiles(root, "*.*", one, true, false, false), 3);
        EXPECT_EQ(sorted(relative(one, dir)), (TextList{"a.txt", "b.doc", "noext"}));

        TextList all;
        EXPECT_EQ(qv::walkFiles(root, "*.*", all, true, false, true), 5);
        EXPECT_EQ(sorted(relative(all, dir)),
                  (TextList{"a.txt", "b.doc", "noext", "sub\\c.txt", "sub\\deep\\d.txt"}));
        // A directory's own files come before those of its subdirectories.
        EXPECT_EQ(relative(all, dir).back(), "sub\\deep\\d.txt");

        TextList bare;
        qv::walkFiles(root, "*.txt", bare, false, true, true);
        EXPECT_EQ(bare, (TextList{"a.txt", "c.txt", "d.txt"}));
    }
}

TEST(WalkFiles, SplitsPatternsAndKeepsDuplicates) {
    TempDir dir;
    writeFile(dir / "a.txt");
    writeFile(dir / "B.TXT");
    writeFile(dir / "c.zip");
    writeFile(dir / "noext");
    struct Case {
        const char* patterns;
        TextList expected;
    } cases[] = {
        {"*.txt|*.TXT", {"B.TXT", "B.TXT", "a.txt", "a.txt"}},
        {"|*.txt", {"B.TXT", "a.txt"}},
        {"*.txt|", {"B.TXT", "a.txt"}},
        {"*.txt||*.zip", {"B.TXT", "a.txt", "c.zip"}},
        {"", {}},
        {"|", {}},
        {"?.zip", {"c.zip"}},
        {"*.none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patterns);
        TextList result;
        qv::walkFiles(dir.path(), c.patterns, result, false, false, false);
        EXPECT_EQ(sorted(result), c.expected);
    }
}

TEST(WalkFiles, ListsHiddenAndSystemFilesButNeverDotEntriesOrFolders) {
    TempDir dir;
    writeFile(dir / "hidden.txt");
    writeFile(dir / "system.txt");
    writeFile(dir / "plain.txt");
    qvtest::makeDirs(dir / "folder.txt");
    SetFileAttributesA((dir / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA((dir / "system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM);
    TextList result;
    qv::walkFiles(dir.path(), "*.*", result, false, true, true);
    EXPECT_EQ(result, (TextList{"hidden.txt", "plain.txt", "system.txt"}));
    SetFileAttributesA((dir / "hidden.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesA((dir / "system.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WalkFiles, SortsInByteOrder) {
    TempDir dir;
    for (const char* name : {"x9.txt", "a.txt", "x10.txt", "B.txt", "_u.txt", "中.txt", "Z.txt"}) {
        writeFile(dir / name);
    }
    writeFile(dir / "A\\z.txt");
    TextList result;
    qv::walkFiles(dir.path(), "*.*", result, true, true, true);
    // "A\z.txt" sorts after "A" and before "B.txt"; backslash (0x5C) lies
    // between the capitals and the small letters, the underscore after it.
    EXPECT_EQ(relative(result, dir), (TextList{"A\\z.txt", "B.txt", "Z.txt", "_u.txt", "a.txt",
                                               "x10.txt", "x9.txt", "中.txt"}));
}

TEST(WalkFiles, ChineseNamesRoundTripThroughCodePage936) {
    TempDir dir;
    const std::string folder = dir / "中文目录";
    writeFile(folder + "\\张三（全）.txt", "content");
    TextList result;
    qv::walkFiles(dir.path(), "*.txt", result, true, false, true);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], folder + "\\张三（全）.txt");
    EXPECT_EQ(qvtest::readFile(result[0]), "content");
    // The wide-character calls find the same file by its Unicode name.
    EXPECT_NE(GetFileAttributesW(qv::toWide936(result[0]).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(qv::toWide936(qv::fileNameOf(result[0], true)),
              L"\u5F20\u4E09\uFF08\u5168\uFF09.txt");
}

TEST(WalkFiles, MissingFolderYieldsNothing) {
    TempDir dir;
    TextList result{"kept"};
    EXPECT_EQ(qv::walkFiles(dir / "missing", "*.*", result, true, true, true), 1);
    EXPECT_EQ(result, TextList{"kept"});  // recursive walks append
    EXPECT_EQ(qv::walkFiles(dir / "missing", "*.*", result, true, true, false), 0);
    EXPECT_EQ(qv::listSubdirectories(dir / "missing", result, true, true), 0);
    EXPECT_FALSE(qv::hasSubdirectory(dir / "missing"));
    // A path far beyond the platform's limit is simply not there.
    std::string longPath = dir.path() + "\\" + std::string(400, 'x');
    EXPECT_EQ(qv::walkFiles(longPath, "*.*", result, true, false, false), 0);
}

TEST(ListSubdirectories, AllOfALevelBeforeTheirSubtrees) {
    TempDir dir;
    for (const char* d : {"A\\A1\\A1x", "A\\A2", "B\\B1"}) qvtest::makeDirs(dir / d);
    writeFile(dir / "file.txt");
    writeFile(dir / "A\\inner.txt");

    TextList result;
    EXPECT_EQ(qv::listSubdirectories(dir.path(), result, true, true), 6);
    TextList rel = relative(result, dir);
    ASSERT_EQ(rel.size(), 6u);
    // Siblings come in the platform's enumeration order; levels in ours.
    EXPECT_EQ(sorted({rel[0], rel[1]}), (TextList{"A", "B"}));
    TextList expected;
    if (rel[0] == "A") {
        expected = {"A", "B", rel[2], rel[3], "A\\A1\\A1x", "B\\B1"};
        EXPECT_EQ(sorted({rel[2], rel[3]}), (TextList{"A\\A1", "A\\A2"}));
    } else {
        expected = {"B", "A", "B\\B1", rel[3], rel[4], "A\\A1\\A1x"};
        EXPECT_EQ(sorted({rel[3], rel[4]}), (TextList{"A\\A1", "A\\A2"}));
    }
    EXPECT_EQ(rel, expected);

    TextList one;
    EXPECT_EQ(qv::listSubdirectories(dir.path() + "\\", one, false, false), 2);
    EXPECT_EQ(sorted(one), (TextList{"A", "B"}));

    EXPECT_TRUE(qv::hasSubdirectory(dir.path()));
    EXPECT_TRUE(qv::hasSubdirectory(dir / "A\\A1\\"));
    EXPECT_FALSE(qv::hasSubdirectory(dir / "A\\A2"));
}

TEST(ListSubdirectories, ListsHiddenFoldersAndEmptyOnesWithoutDescending) {
    TempDir dir;
    qvtest::makeDirs(dir / "empty");
    qvtest::makeDirs(dir / "h\\inner");
    SetFileAttributesA((dir / "h").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    TextList result;
    EXPECT_EQ(qv::listSubdirectories(dir.path(), result, false, true), 3);
    EXPECT_EQ(sorted(result), (TextList{"empty", "h", "inner"}));
    SetFileAttributesA((dir / "h").c_str(), FILE_ATTRIBUTE_DIRECTORY);
}

// A window whose handler runs a second walk while the first one is running.
namespace {

struct NestedWalk {
    std::string folder;
    TextList result;
    int runs = 0;
};
NestedWalk* g_nested = nullptr;
const UINT kStartNested = WM_APP + 1;

LRESULT CALLBACK nestedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kStartNested && g_nested) {
        ++g_nested->runs;
        qv::walkFiles(g_nested->folder, "*.*", g_nested->result, true, true, false);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

TEST(WalkFiles, HandlersRunDuringAWalkWithoutDisturbingIt) {
    TempDir dir;
    for (int i = 0; i < 300; ++i) writeFile(dir / ("outer\\f" + std::to_string(i) + ".txt"));
    writeFile(dir / "inner\\only.txt");

    WNDCLASSA wc = {};
    wc.lpfnWndProc = nestedProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "QvNestedWalkTest";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);

    NestedWalk nested{dir / "inner", {}, 0};
    g_nested = &nested;
    Sleep(20);  // the first entry of the walk is then due for a pump
    PostMessageA(hwnd, kStartNested, 0, 0);
    TextList outer;
    qv::walkFiles(dir / "outer", "*.*", outer, true, true, false);
    g_nested = nullptr;
    DestroyWindow(hwnd);

    EXPECT_EQ(nested.runs, 1);
    EXPECT_EQ(nested.result, TextList{dir / "inner\\only.txt"});
    EXPECT_EQ(outer.size(), 300u);
    EXPECT_EQ(std::set<std::string>(outer.begin(), outer.end()).size(), 300u);
}
