// The duplicate filter on a tree of real files that nobody here wrote: a few
// thousand files Debian installed on this machine, with what real disks hold
// beside them (copies, names that differ in case only, empty files, hard
// links, links to files, a link to the folder itself, to a parent and to a
// sibling folder), made by tests/dupes/real_tree.py on the Linux side. The
// tree is listed by the main window's whole-tree listing and filtered as a
// user does; `jdupes -r -s -z` over the same tree judges the groups: none
// missed, none extra (a file is what its path leads to, so the two may name
// one file by different paths).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>

#include "filter_window_fixture_win.h"

namespace qvtest {
namespace {

// The folder of this test program, where the build put real_tree.py.
std::string programFolder() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::string path;
    if (!qv::textOf(exe, path)) return std::string();
    return path.substr(0, path.find_last_of('\\'));
}

// Waits for a file that a program of the Linux side writes when it is done
// (Wine does not wait for a native program); true when it came.
bool waitForFile(const std::string& path, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        if (qv::pathExists(path)) return true;
        Sleep(50);
    }
    return false;
}

using RealTreeTest = FilterWindowTest;

TEST_F(RealTreeTest, GroupsAreJdupesGroupsOnInstalledFiles) {
    const std::string script = programFolder() + "\\real_tree.py";
    ASSERT_TRUE(qv::pathExists(script)) << script;
    TempDir dir;
    const std::string tree = dir / "tree";
    // The tree holds links that lead back into it: it goes on the Linux side,
    // which does not follow them.
    struct RemoveTree {
        std::string tree;
        ~RemoveTree() {
            runUnix(L"/bin/rm", L"-rf " + unixPath(tree));
            for (int i = 0; i < 600 && qv::pathExists(tree); ++i) Sleep(50);
        }
    } removeTree{tree};
    ASSERT_TRUE(runUnix(L"/usr/bin/python3",
                        unixPath(script) + L" make " + unixPath(tree) + L" 3000"));
    ASSERT_TRUE(waitForFile(tree + ".made", 300)) << "the tree was not made";

    window_.setTargetPath(tree);
    click(qv::kId遍历全目录按钮);
    const TextList listed = window_.pathList();
    ASSERT_GT(listed.size(), 2500u);
    // The links back into the tree were not followed: every path once, and
    // none through them.
    for (const std::string& path : listed) {
        EXPECT_EQ(path.find("\\extra\\bin\\X11\\"), std::string::npos) << path;
        EXPECT_EQ(path.find("\\deep\\up\\"), std::string::npos) << path;
    }
    for (const char* file : {"extra\\bin\\tool", "extra\\docs\\sibling\\tool.copy"}) {
        EXPECT_EQ(std::count(listed.begin(), listed.end(), tree + "\\" + file), 1) << file;
    }
    ASSERT_NE(openOn(listed), nullptr);
    ASSERT_TRUE(runToEnd());

    // The filter's groups, one path a line and a blank line after each group,
    // in the paths of the Linux side.
    std::map<std::string, std::string> groups;  // digest or mark -> its lines
    std::vector<std::string> order;
    for (const qv::DuplicateRow& row : filter_->duplicates()) {
        if (groups.find(row.digest) == groups.end()) order.push_back(row.digest);
        const std::wstring unix = unixPath(row.path);
        groups[row.digest] += std::string(unix.begin(), unix.end()) + "\n";
    }
    std::string text;
    for (const std::string& key : order) text += groups[key] + "\n";
    ASSERT_TRUE(writeFile(dir / "groups.txt", text));
    ASSERT_TRUE(runUnix(L"/usr/bin/python3", unixPath(script) + L" judge " + unixPath(tree) +
                                                 L" " + unixPath(dir / "groups.txt") + L" " +
                                                 unixPath(dir / "verdict.txt")));
    ASSERT_TRUE(waitForFile(dir / "verdict.txt.done", 300)) << "jdupes gave no verdict";
    const std::string verdict = readFile(dir / "verdict.txt");
    EXPECT_EQ(verdict.compare(0, 5, "same "), 0) << verdict;
    EXPECT_GT(order.size(), 5u) << verdict;
}

}  // namespace
}  // namespace qvtest
