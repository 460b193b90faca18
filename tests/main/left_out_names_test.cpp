// The report of the names a listing left out.
#include "winfile/left_out_names.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The message counts files and folders apart and then shows the names in the order they were
// added, each on a line of its own after "\r\n".
TEST(LeftOutNames, MessageNamesCountsAndTheFirstFewNames) {
    LeftOutNames none;
    EXPECT_TRUE(none.empty());

    LeftOutNames files;
    files.addFile("D?c.txt");
    files.addFile("???.txt");
    EXPECT_FALSE(files.empty());
    EXPECT_EQ(files.message(),
              "有 2 个文件的名称含有本程序无法显示的字符，未被列出：\r\nD?c.txt\r\n???.txt");

    LeftOutNames folders;
    folders.addFolder("??");
    EXPECT_EQ(folders.message(), "有 1 个文件夹的名称含有本程序无法显示的字符，未被列出：\r\n??");

    LeftOutNames many;
    // With seven files and one folder only the first five names, f0 to f4, are shown, so the
    // folder "d" is not among them, and a last line "……" stands for the names left out.
    for (int i = 0; i < 7; ++i) many.addFile("f" + std::to_string(i));
    many.addFolder("d");
    EXPECT_EQ(many.files(), 7u);
    EXPECT_EQ(many.folders(), 1u);
    EXPECT_EQ(many.shown(), (TextList{"f0", "f1", "f2", "f3", "f4"}));
    EXPECT_EQ(many.message(),
              "有 7 个文件和 1 "
              "个文件夹的名称含有本程序无法显示的字符，未被列出：\r\nf0\r\nf1\r\nf2\r\nf3\r\nf4"
              "\r\n……");
}

}  // namespace
}  // namespace qv
