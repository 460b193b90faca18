// Path helpers on the real file system under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include "winfile/paths_win.h"
#include "support/tempdir_win.h"

using qvtest::TempDir;
using qvtest::readFile;
using qvtest::writeFile;

TEST(FileNameOf, TakesTheLastComponentApart) {
    struct Case {
        const char* path;
        const char* withExt;
        const char* withoutExt;
        const char* ext;
    } cases[] = {
        {"C:\\a\\report.txt", "report.txt", "report", ".txt"},
        {"C:\\a\\archive.tar.gz", "archive.tar.gz", "archive.tar", ".gz"},
        {"C:\\a\\folder\\", "", "", ""},
        {"C:\\a\\.config", ".config", "", ".config"},
        {"C:\\a\\README", "README", "README", ""},
        {"C:\\a.b\\noext", "noext", "noext", ""},
        {"file.txt", "file.txt", "file", ".txt"},
        {"C:\\中文\\张三（全）.txt", "张三（全）.txt", "张三（全）", ".txt"},
        // The trail byte of this double-byte character is 0x5C, the backslash.
        {"C:\\a\\\x95\x5C.txt", "\x95\x5C.txt", "\x95\x5C", ".txt"},
        // A name that ends in such a character is a name, not a folder path.
        {"C:\\a\\\x81\x5C", "\x81\x5C", "\x81\x5C", ""},
        {"C:\\a\\x\x81\x5C", "x\x81\x5C", "x\x81\x5C", ""},
        {"C:\\a\\\x81\x5C\\", "", "", ""},
        // 0x80 (the euro sign) is a single byte; the "\\" after it separates.
        {"C:\\\x80\\b.txt", "b.txt", "b", ".txt"},
        // Four-byte characters (😀, 한) are characters like any other.
        {"C:\\\x83\x36\x84\x33\\smile\x94\x39\xFC\x36.txt", "smile\x94\x39\xFC\x36.txt",
         "smile\x94\x39\xFC\x36", ".txt"},
        {"C:\\a\\\x83\x36\x84\x33", "\x83\x36\x84\x33", "\x83\x36\x84\x33", ""},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.path);
        EXPECT_EQ(qv::fileNameOf(c.path, true), c.withExt);
        EXPECT_EQ(qv::fileNameOf(c.path, false), c.withoutExt);
        EXPECT_EQ(qv::extensionOf(qv::fileNameOf(c.path, true)), c.ext);
    }
}

TEST(ToWide936, ConvertsFromCodePage936WhateverTheSystemCodePage) {
    EXPECT_EQ(qv::wideOf(""), L"");
    EXPECT_EQ(qv::wideOf("abc"), L"abc");
    EXPECT_EQ(qv::wideOf("\xD5\xC5\xC8\xFD"), L"\u5F20\u4E09");  // 张三
    EXPECT_EQ(qv::wideOf("C:\\\xD6\xD0\\x"), L"C:\\\u4E2D\\x");
}

TEST(PathTests, AnswerForFilesFoldersAndMissingPaths) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "file.txt"));
    ASSERT_TRUE(qvtest::makeDirs(dir / "empty"));
    ASSERT_TRUE(writeFile(dir / "full\\inner.txt"));
    ASSERT_TRUE(qvtest::makeDirs(dir / "full2\\sub"));
    ASSERT_TRUE(qvtest::makeDirs(dir / "中文目录"));

    struct Case {
        std::string path;
        bool exists, directory, empty, plain;
    } cases[] = {
        {dir / "file.txt", true, false, false, false},
        {dir / "empty", true, true, true, true},
        {dir / "empty\\", true, true, true, true},
        {dir / "full", true, true, false, true},
        {dir / "full2", true, true, false, true},
        {dir / "中文目录", true, true, true, true},
        {dir / "missing", false, false, false, false},
        {dir / "missing\\deeper", false, false, false, false},
        {"", false, false, false, false},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i << ": " << c.path);
        EXPECT_EQ(qv::pathExists(c.path), c.exists);
        EXPECT_EQ(qv::isDirectory(c.path), c.directory);
        EXPECT_EQ(qv::isDirectoryEmpty(c.path), c.empty);
        EXPECT_EQ(qv::isPlainDirectory(c.path), c.plain);
    }
}

TEST(PathTests, ADirectoryWithFurtherAttributesIsADirectoryButNotAPlainOne) {
    TempDir dir;
    for (DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_SYSTEM}) {
        SCOPED_TRACE(testing::Message() << "attribute " << attribute);
        std::string path = dir / ("d" + std::to_string(attribute));
        ASSERT_TRUE(qvtest::makeDirs(path));
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), attribute | FILE_ATTRIBUTE_DIRECTORY));
        DWORD got = GetFileAttributesA(path.c_str());
        if (!(got & attribute)) {
            // This file system keeps no such attribute (no extended attributes).
            continue;
        }
        EXPECT_TRUE(qv::isDirectory(path));
        EXPECT_FALSE(qv::isPlainDirectory(path));
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_DIRECTORY);
    }
}

TEST(PlainMove, MovesButNeverReplaces) {
    TempDir dir;
    writeFile(dir / "a.txt", "A");
    writeFile(dir / "b.txt", "B");
    writeFile(dir / "c.txt", "C");
    qvtest::makeDirs(dir / "sub");

    qv::moveFile(dir / "a.txt", dir / "b.txt");  // onto an existing file: nothing happens
    EXPECT_EQ(readFile(dir / "a.txt"), "A");
    EXPECT_EQ(readFile(dir / "b.txt"), "B");

    qv::moveFile(dir / "a.txt", dir / "sub\\张三.txt");
    EXPECT_EQ(readFile(dir / "a.txt"), "<missing>");
    EXPECT_EQ(readFile(dir / "sub\\张三.txt"), "A");

    qv::moveFile(dir / "c.txt", dir / "nowhere\\c.txt");  // into a missing folder
    EXPECT_EQ(readFile(dir / "c.txt"), "C");
    qv::moveFile(dir / "gone.txt", dir / "x.txt");  // out of a missing source
    EXPECT_FALSE(qv::pathExists(dir / "x.txt"));

    EXPECT_FALSE(qv::tryMoveFile(dir / "b.txt", dir / "sub\\张三.txt"));
    EXPECT_TRUE(qv::tryMoveFile(dir / "sub", dir / "moved"));  // a folder, same volume
    EXPECT_EQ(readFile(dir / "moved\\张三.txt"), "A");
}

TEST(PlainCopy, ReplacesOnlyWhenAskedTo) {
    TempDir dir;
    writeFile(dir / "a.txt", "A");
    writeFile(dir / "b.txt", "B");
    qv::copyFile(dir / "a.txt", dir / "b.txt", true);
    EXPECT_EQ(readFile(dir / "b.txt"), "B");
    qv::copyFile(dir / "a.txt", dir / "b.txt", false);
    EXPECT_EQ(readFile(dir / "b.txt"), "A");
    qv::copyFile(dir / "a.txt", dir / "新.txt", true);
    EXPECT_EQ(readFile(dir / "新.txt"), "A");
    EXPECT_EQ(readFile(dir / "a.txt"), "A");
}

// Every character has one spelling: code page 936's own bytes where it has
// them, GB18030's four-byte code otherwise; only a lone surrogate has none.
TEST(TextOfWide, EveryCharacterConvertsBothWays) {
    struct Case {
        const wchar_t* wide;
        bool exact;
        const char* bytes;  // the spelling, or the shown form
    } cases[] = {
        {L"", true, ""},
        {L"Doc.txt", true, "Doc.txt"},
        {L"\u4E2D\u6587.txt", true, "\xD6\xD0\xCE\xC4.txt"},
        {L"caf\u00E9", true, "caf\xA8\xA6"},
        {L"\u4E57", true, "\x81\x5C"},                // trail byte 0x5C
        {L"\u20AC", true, "\x80"},                    // the euro sign, one byte
        {L"\u2170\u2160", true, "\xA2\xA1\xA2\xF1"},  // small and capital Roman one
        {L"D\u00F6c.txt", true, "D\x81\x30\x8B\x32" "c.txt"},  // no best fit to "Doc.txt"
        {L"stra\u00DFe", true, "stra\x81\x30\x89\x38" "e"},
        {L"\uD55C\uAD6D\uC5B4", true, "\x83\x36\x84\x33\x82\x37\xF4\x30\x83\x32\xEB\x35"},
        {L"\u00A0x", true, "\x81\x30\x84\x32x"},  // no-break space: no blank stand-in
        {L"smile\U0001F600", true, "smile\x94\x39\xFC\x36"},
        {L"\U00020BB7", true, "\x95\x34\xB2\x35"},  // beyond the BMP
        {L"a\xD800" L"b", false, "a?b"},             // lone surrogates
        {L"\xDC00", false, "?"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        std::string text = "stale";
        EXPECT_EQ(qv::textOf(c.wide, text), c.exact);
        if (c.exact) {
            EXPECT_EQ(text, c.bytes);
            EXPECT_EQ(qv::wideOf(text), c.wide);
        }
        EXPECT_EQ(qv::shownTextOf(c.wide), c.bytes);
    }
    // Bytes that spell no character (a four-byte code cut by a rule) show as
    // U+FFFD and never become a path.
    EXPECT_EQ(qv::wideOf("a\x94\x39" "b"), L"a\xFFFD" L"9b");
    EXPECT_EQ(qv::longPathOf("C:\\a\x94\x39"), L"");
}

// The long form: the system's separators, "." and ".." taken out, the root
// kept, names otherwise as they are.
TEST(LongPathOf, FullPathsGetTheLongFormWithTheirNamesUntouched) {
    struct Case {
        const char* path;
        const wchar_t* wide;
    } cases[] = {
        {"C:\\a\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
        {"C:\\", L"\\\\?\\C:\\"},
        {"C:\\a\\", L"\\\\?\\C:\\a\\"},
        {"C:/a//b/./c", L"\\\\?\\C:\\a\\b\\c"},
        {"C:\\a\\..\\b", L"\\\\?\\C:\\b"},
        {"C:\\..\\..\\b", L"\\\\?\\C:\\b"},
        {"C:\\a\\name. ", L"\\\\?\\C:\\a\\name. "},  // trailing dot and space stay
        {"C:\\\xD6\xD0\\x", L"\\\\?\\C:\\\u4E2D\\x"},
        {"\\\\server\\share\\a", L"\\\\?\\UNC\\server\\share\\a"},
        {"\\\\?\\C:\\a\\..", L"\\\\?\\C:\\a\\.."},  // already long: as it is
        {"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(qv::longPathOf(c.path), c.wide);
    }
    // A relative path is made full against the current folder.
    const std::wstring relative = qv::longPathOf("x.txt");
    ASSERT_GE(relative.size(), 10u);
    EXPECT_EQ(relative.substr(0, 4), L"\\\\?\\");
    EXPECT_EQ(relative.substr(relative.size() - 6), L"\\x.txt");
}

// Files named with 乗 (81 5C) at the end of their names move and copy under
// their own names.
TEST(PlainMove, ANameEndingInTrailByte5CKeepsItsName) {
    TempDir src, save;
    writeFile(src / "\x81\x5C", "moved");
    writeFile(src / "x\x81\x5C", "copied");
    EXPECT_EQ(qv::fileNameOf(src / "\x81\x5C", true), "\x81\x5C");
    EXPECT_TRUE(qv::tryMoveFile(src / "\x81\x5C", save / qv::fileNameOf(src / "\x81\x5C", true)));
    EXPECT_EQ(readFile(save / "\x81\x5C"), "moved");
    EXPECT_TRUE(
        qv::tryCopyFile(src / "x\x81\x5C", save / qv::fileNameOf(src / "x\x81\x5C", true), true));
    EXPECT_EQ(readFile(save / "x\x81\x5C"), "copied");
    EXPECT_EQ(readFile(src / "x\x81\x5C"), "copied");
}
