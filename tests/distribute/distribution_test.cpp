// What both distribution scripts share: folder and destination paths, the log
// lines with the elapsed time, the questions and the manual. Texts are checked
// as their code-page-936 bytes; a literal that follows an escape is a separate
// literal so it is not read as more hex digits.
#include "features/workbench/distribution/distribution.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text936.h"

namespace qv {

namespace {

const std::string kEmDash = "\xA1\xAA";  // —

std::string repeated(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

TEST(Distribution, FolderAndDestinationPaths) {
    const DistributionCells row = {"C:\\in\\", "\xD5\xC5\xC8\xFD", "x", ".txt"};  // name 张三
    EXPECT_EQ(distributionFolderPath("D:\\work", "1-202"), "D:\\work\\1-202");
    EXPECT_EQ(distributionFolderPath("D:\\work\\", "#"), "D:\\work\\\\#");
    EXPECT_EQ(distributionSource(row), "C:\\in\\\xD5\xC5\xC8\xFD.txt");
    EXPECT_EQ(distributionDestination("D:\\work", "1-202", row),
              "D:\\work\\1-202\\\xD5\xC5\xC8\xFD.txt");
    // A row the table no longer has reads as empty cells.
    EXPECT_EQ(distributionSource(DistributionCells()), "");
}

TEST(Distribution, LogLines) {
    EXPECT_EQ(std::string(kLogRuleLine), repeated(kEmDash, 10));
    EXPECT_EQ(std::string(kLogStartLine),
              "\xD5\xFD\xD4\xDA\xBD\xF8\xD0\xD0\xB3\xF5\xCA\xBC\xBB\xAF\xBD\xC5\xB1\xBE");
    EXPECT_EQ(std::string(kLetterSchemeLine),
              "\xB7\xBD\xB0\xB8\xD1\xA1\xD4\xF1\xA3\xBA\xD7\xD6\xC4\xB8\xB7\xD6\xC5\xE4");
    EXPECT_EQ(std::string(kLetterFoldersLine),
              "\xD7\xD6\xC4\xB8\xC4\xBF\xC2\xBC"
              "A-Z\xD2\xD1\xB4\xB4\xBD\xA8\xCD\xEA\xB1\xCF");
    EXPECT_EQ(std::string(kOtherFolderLine),
              "\xB7\xC7\xD7\xD6\xC4\xB8\xC4\xBF\xC2\xBC#\xD2\xD1\xB4\xB4\xBD\xA8\xCD\xEA\xB1\xCF");
    EXPECT_EQ(std::string(kShareSchemeLine),
              "\xB7\xBD\xB0\xB8\xD1\xA1\xD4\xF1\xA3\xBA\xC6\xBD\xBE\xF9\xB7\xD6\xC5\xE4");
    EXPECT_EQ(std::string(kCountSchemeLine),
              "\xB7\xBD\xB0\xB8\xD1\xA1\xD4\xF1\xA3\xBA\xB0\xB4\xCA\xFD\xB7\xD6\xC5\xE4");
}

TEST(Distribution, ElapsedLogLine) {
    // 脚本运行完毕 耗时：
    const std::string prefix =
        "\xBD\xC5\xB1\xBE\xD4\xCB\xD0\xD0\xCD\xEA\xB1\xCF \xBA\xC4\xCA\xB1\xA3\xBA";
    struct Case {
        uint32_t start, end;
        std::string elapsed;
    } cases[] = {
        {1000, 1047, "47"},
        {5, 5, "0"},
        {0, 0xFFFFFFFFu, "4294967295"},
        {0xFFFFFFF0u, 0x10, "32"},  // across the counter's wrap
    };
    for (const Case& c : cases)
        EXPECT_EQ(elapsedLogLine(c.start, c.end), prefix + c.elapsed + "ms")
            << c.start << " " << c.end;
}

TEST(Distribution, QuestionsNameTheirScheme) {
    const std::string letter = kLetterDistributionQuestion;
    const std::string numeric = kNumericDistributionQuestion;
    // 是否按照字母, 是否按照数量
    EXPECT_EQ(letter.rfind("\xCA\xC7\xB7\xF1\xB0\xB4\xD5\xD5\xD7\xD6\xC4\xB8", 0), 0u);
    EXPECT_EQ(numeric.rfind("\xCA\xC7\xB7\xF1\xB0\xB4\xD5\xD5\xCA\xFD\xC1\xBF", 0), 0u);
    // The rest of both questions is the same text.
    EXPECT_EQ(letter.substr(12), numeric.substr(12));
}

TEST(Distribution, ManualHasEighteenLines) {
    const std::string manual = distributionManualText();
    ASSERT_GE(manual.size(), 2u);
    EXPECT_NE(manual.substr(manual.size() - 2), "\r\n");
    const TextList lines = splitLines(manual);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], repeated(kEmDash, 17));
    EXPECT_EQ(lines[1],
              " \xA2\xF1 \xB8\xF9\xBE\xDD\xD7\xD6\xC4\xB8\xBD\xF8\xD0\xD0\xB7\xD6\xC5\xE4");
    EXPECT_EQ(lines[5],
              " \xA2\xF2 \xB8\xF9\xBE\xDD\xCA\xFD\xD7\xD6\xBD\xF8\xD0\xD0\xB7\xD6\xC5\xE4");
    EXPECT_EQ(lines[11],
              "\xB0\xB4\xB7\xDD\xCA\xFD\xA3\xBA"
              "9 \xC3\xBF\xB7\xDD\xA3\xBA"
              "1818\xA1\xC2"
              "9=202");
    EXPECT_EQ(lines[17],
              "PS\xA3\xBA\xBD\xA8\xD2\xE9\xC5\xE4\xBA\xCF\xC3\xB6\xBE\xD9\xCE\xC4\xBC\xFE(\xC8\xAB)"
              "\xD3\xEB\xD7\xD3\xC4\xBF\xC2\xBC\xCD\xB3\xD2\xBB\xCA\xB9\xD3\xC3");
    for (const size_t empty : {2u, 4u, 6u, 8u, 10u, 13u, 16u}) EXPECT_EQ(lines[empty], "") << empty;
}

}  // namespace
}  // namespace qv
