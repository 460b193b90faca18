// The directory walker on real temporary trees under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <set>

#include "winfile/paths_win.h"
#include "winfile/walker_win.h"
#include "support/tempdir_win.h"
#include "support/wide_files_win.h"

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
    EXPECT_NE(GetFileAttributesW(qv::wideOf(result[0]).c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(qv::wideOf(qv::fileNameOf(result[0], true)),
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

// A folder whose entries take several reads of the walker (64 KiB hold about
// 150 entries of names this long): every file once, in the order a find handle
// gives them, with a subfolder among them.
TEST(WalkFiles, AFolderOfHundredsOfLongNamesIsListedWholeAndOnce) {
    TempDir dir;
    const std::string padding(180, 'n');
    std::set<std::string> made;
    for (int i = 0; i < 600; ++i) {
        const std::string name = padding + std::to_string(i) + ".txt";
        ASSERT_TRUE(writeFile(dir / name));
        made.insert(name);
    }
    writeFile(dir / (padding + "\\inner.txt"));  // a folder named like the files

    TextList one;
    EXPECT_EQ(qv::walkFiles(dir.path(), "*.*", one, false, false, false), 600);
    EXPECT_EQ(std::set<std::string>(one.begin(), one.end()), made);
    // The pattern "*" takes the same entries through a find handle.
    TextList found;
    qv::walkFiles(dir.path(), "*", found, false, false, false);
    EXPECT_EQ(one, found);

    TextList all;
    EXPECT_EQ(qv::walkFiles(dir.path(), "*.*", all, false, false, true), 601);
    EXPECT_EQ(TextList(all.begin(), all.end() - 1), one);
    EXPECT_EQ(all.back(), "inner.txt");
}

// A file given as the folder to walk has no entries.
TEST(WalkFiles, AFileIsNoFolderToWalk) {
    TempDir dir;
    writeFile(dir / "plain.txt");
    for (const std::string& root : {dir / "plain.txt", dir / "plain.txt\\"}) {
        SCOPED_TRACE(root);
        for (const bool recursive : {false, true}) {
            TextList result;
            EXPECT_EQ(qv::walkFiles(root, "*.*", result, true, false, recursive), 0);
            EXPECT_EQ(qv::listSubdirectories(root, result, true, recursive), 0);
            EXPECT_TRUE(result.empty());
        }
        EXPECT_FALSE(qv::hasSubdirectory(root));
    }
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

// A folder as a new user's disk holds it: names code page 936 spells (中文,
// café) beside names it cannot (Korean, an emoji, Döc beside Doc, ß, ñ).
class NamesInEveryScript : public testing::Test {
  protected:
    void SetUp() override {
        for (const wchar_t* name : kNames)
            ASSERT_TRUE(qvtest::writeWideFile(qvtest::widePath(dir_.path(), name), "top"));
        const std::wstring folder = qvtest::widePath(dir_.path(), L"\uD3F4\uB354");
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(qvtest::writeWideFile(folder + L"\\inner.txt"));
        writeFile(dir_ / "sub\\ok.txt");
    }

    static std::string text(const wchar_t* wide) {
        std::string t;
        EXPECT_TRUE(qv::textOf(wide, t));
        return t;
    }

    static constexpr const wchar_t* kNames[] = {
        L"\uD55C\uAD6D\uC5B4.txt", L"smile\U0001F600.txt", L"D\u00F6c.txt", L"Doc.txt",
        L"stra\u00DFe.txt",        L"ni\u00F1o.txt",       L"\u4E2D\u6587.txt", L"caf\u00E9.txt"};
    TempDir dir_;
    qvtest::WideCleanup cleanup_{dir_.path()};
};

TEST_F(NamesInEveryScript, AreListedUnderTheirRealNamesAndNothingIsLeftOut) {
    TextList all;
    for (const wchar_t* name : kNames) all.push_back(text(name));
    std::sort(all.begin(), all.end());

    qv::LeftOutNames one;
    TextList list;
    EXPECT_EQ(qv::walkFiles(dir_.path(), "*.*", list, true, false, false, &one), 8);
    EXPECT_EQ(sorted(relative(list, dir_)), all);
    EXPECT_EQ(one.files() + one.folders(), 0u);
    // What is listed names the very file: Doc.txt is Doc's, Döc.txt Döc's.
    for (const std::string& path : list) {
        EXPECT_EQ(qvtest::readFile(path), "top") << path;
        EXPECT_EQ(qv::wideOf(path), qv::wideOf(dir_.path()) + L"\\" +
                                        qv::wideOf(qv::fileNameOf(path, true)));
    }
    EXPECT_EQ(qv::wideOf(qv::fileNameOf(dir_ / text(L"smile\U0001F600.txt"), false)),
              L"smile\U0001F600");

    qv::LeftOutNames deep;
    list.clear();
    qv::walkFiles(dir_.path(), "*.*", list, true, true, true, &deep);
    all.push_back("sub\\ok.txt");
    all.push_back(text(L"\uD3F4\uB354") + "\\inner.txt");
    std::sort(all.begin(), all.end());
    EXPECT_EQ(sorted(relative(list, dir_)), all);
    EXPECT_EQ(deep.files() + deep.folders(), 0u);

    // Patterns match whole characters: "D*" finds both Doc and Döc.
    list.clear();
    qv::walkFiles(dir_.path(), "D*.txt", list, true, false, true);
    EXPECT_EQ(relative(list, dir_), (TextList{"Doc.txt", text(L"D\u00F6c.txt")}));

    TextList subs;
    EXPECT_EQ(qv::listSubdirectories(dir_.path(), subs, true, true), 2);
    EXPECT_EQ(sorted(relative(subs, dir_)), (TextList{"sub", text(L"\uD3F4\uB354")}));
}

// 乗 is 81 5C: its trail byte is the backslash. A folder so named is walked as
// itself, with or without a trailing "\", and its files keep their names.
TEST(WalkFiles, AFolderWhoseNameEndsInTrailByte5C) {
    TempDir dir;
    const std::string folder = dir / "\x81\x5C";
    writeFile(folder + "\\a.txt", "a");
    writeFile(folder + "\\\x81\x5C\\b.txt", "b");
    writeFile(dir / "outside.txt");
    for (const std::string& root : {folder, folder + "\\"}) {
        SCOPED_TRACE(root);
        TextList list;
        EXPECT_EQ(qv::walkFiles(root, "*.*", list, true, true, true), 2);
        EXPECT_EQ(list, (TextList{folder + "\\a.txt", folder + "\\\x81\x5C\\b.txt"}));
        TextList subs;
        EXPECT_EQ(qv::listSubdirectories(root, subs, true, true), 1);
        EXPECT_EQ(subs, TextList{folder + "\\\x81\x5C"});
        EXPECT_TRUE(qv::hasSubdirectory(root));
    }
    TextList list;
    qv::walkFiles(dir.path(), "*.*", list, false, true, true);
    EXPECT_EQ(list, (TextList{"a.txt", "b.txt", "outside.txt"}));
}

// 0x80 (the euro sign) is a character of one byte: a "|" after it splits the
// patterns, a "\" after it is a separator.
TEST(WalkFiles, TheEuroSignIsASingleByte) {
    TempDir dir;
    writeFile(dir / "a.txt");
    writeFile(dir / "b.\x80");
    writeFile(dir / "\x80\\c.txt");
    TextList list;
    EXPECT_EQ(qv::walkFiles(dir.path(), "*.\x80|*.txt", list, false, true, false), 2);
    EXPECT_EQ(list, (TextList{"a.txt", "b.\x80"}));
    EXPECT_EQ(qv::walkFiles(dir / "\x80\\", "*.*", list, true, false, false), 1);
    EXPECT_EQ(list, TextList{dir / "\x80\\c.txt"});
}

// Folder links made on the Linux side (Wine starts native programs too), as
// Debian has them (/usr/bin/X11 -> .) and as junctions and directory links
// to a parent or a sibling folder are on Windows. They are taken away again
// before the folder is removed, which would otherwise follow them.
namespace {

class FolderLinks {
public:
    explicit FolderLinks(const TempDir& dir) : dir_(dir) {}
    ~FolderLinks() {
        for (const std::string& link : links_) runLinux(L"/bin/rm", L"-f \"" + linuxPathOf(link) + L"\"");
    }
    FolderLinks(const FolderLinks&) = delete;
    FolderLinks& operator=(const FolderLinks&) = delete;

    // Makes the link `relative` (below the folder) leading to `target` (as
    // ln -s takes it); true when Wine sees a folder there.
    bool make(const std::string& target, const std::string& relative) {
        const std::string link = dir_ / relative;
        std::wstring wideTarget(target.begin(), target.end());
        if (!runLinux(L"/bin/ln", L"-s \"" + wideTarget + L"\" \"" + linuxPathOf(link) + L"\""))
            return false;
        links_.push_back(link);
        // Wine does not wait for a native program: wait for the link itself.
        for (int i = 0; i < 500; ++i) {
            const DWORD a = GetFileAttributesA(link.c_str());
            if (a != INVALID_FILE_ATTRIBUTES) return (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
            Sleep(10);
        }
        return false;
    }

private:
    static bool runLinux(const std::wstring& program, const std::wstring& arguments) {
        std::wstring path = L"Z:" + program;
        for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
        std::wstring command = L"\"" + path + L"\" " + arguments;
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &si, &pi))
            return false;
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return true;
    }
    // The Linux path of a path of drive Z: (ASCII names).
    static std::wstring linuxPathOf(const std::string& path) {
        std::wstring out;
        for (std::size_t i = 2; i < path.size(); ++i) out.push_back(path[i] == '\\' ? L'/' : path[i]);
        return out;
    }

    const TempDir& dir_;
    std::vector<std::string> links_;
};

}  // namespace

// A link to a folder the walk is inside (the folder itself, its parent, the
// root) is listed as a folder but not entered again: each file once. A link
// to a sibling folder is followed once, its files listed under the link too.
TEST(WalkFiles, FolderLinksToAParentAreNotEnteredAgainLinksElsewhereOnce) {
    TempDir dir;
    writeFile(dir / "top.txt");
    writeFile(dir / "bin\\tool");
    writeFile(dir / "a\\deep\\d.txt");
    writeFile(dir / "b\\b.txt");
    FolderLinks links(dir);
    ASSERT_TRUE(links.make(".", "bin\\X11"));           // Debian's /usr/bin/X11
    ASSERT_TRUE(links.make("../..", "a\\deep\\up"));     // the walk's root
    ASSERT_TRUE(links.make("..", "a\\parent"));         // its own parent
    ASSERT_TRUE(links.make("../b", "a\\sibling"));      // elsewhere: followed once

    const TextList files = {"a\\deep\\d.txt", "a\\sibling\\b.txt", "b\\b.txt", "bin\\tool",
                            "top.txt"};
    for (const std::string& root : {dir.path(), dir.path() + "\\"}) {
        SCOPED_TRACE(root);
        TextList all;
        EXPECT_EQ(qv::walkFiles(root, "*.*", all, true, false, true), 5);
        EXPECT_EQ(sorted(relative(all, dir)), files);
        // The same with a pattern piece that is not "*.*".
        TextList txt;
        qv::walkFiles(root, "*.txt", txt, true, true, true);
        EXPECT_EQ(relative(txt, dir),
                  (TextList{"a\\deep\\d.txt", "a\\sibling\\b.txt", "b\\b.txt", "top.txt"}));

        // The links are folders of the listing, each once; only the sibling's
        // is entered.
        TextList subs;
        EXPECT_EQ(qv::listSubdirectories(root, subs, true, true), 8);
        EXPECT_EQ(sorted(relative(subs, dir)),
                  (TextList{"a", "a\\deep", "a\\deep\\up", "a\\parent", "a\\sibling", "b",
                            "bin", "bin\\X11"}));
    }

    // A walk that starts below the link's target stops at the link all the
    // same: the root of a walk is a folder it is inside.
    TextList fromBin;
    EXPECT_EQ(qv::walkFiles(dir / "bin", "*.*", fromBin, false, false, true), 1);
    EXPECT_EQ(fromBin, (TextList{"tool"}));
    // One level lists what the folder holds, links or not.
    TextList oneLevel;
    EXPECT_EQ(qv::walkFiles(dir / "bin\\X11", "*.*", oneLevel, false, false, false), 1);
    EXPECT_EQ(oneLevel, (TextList{"tool"}));
}
