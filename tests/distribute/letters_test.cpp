// Letter distribution: the initials text of a name, the folder it chooses, the
// letter test, the 27 folders and where a row's file goes. Byte cases are
// written as \x escapes; a literal that follows an escape is a separate literal
// so it is not read as more hex digits.
#include "features/workbench/distribution/letters.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "features/workbench/distribution/distribution.h"
#include "gbk_characters.h"

namespace qv {
namespace {

const std::string kSan = "\xC8\xFD";                             // 三 san
const std::string kSanGuo = "\xA1\xB6\xC8\xFD\xB9\xFA\xA1\xB7";  // 《三国》
const std::string kCircledOne = "\xA2\xD9";                      // ①
const std::string kWhiteStar = "\xA1\xEE";                       // ☆
const std::string kBlackStar = "\xA1\xEF";                       // ★
const std::string kFullA = "\xA3\xC1";                           // Ａ
const std::string kFullThree = "\xA3\xB3";                       // ３
const std::string kFullD = "\xA3\xC4";                           // Ｄ
const std::string kFullLowerZ = "\xA3\xFA";                      // ｚ
const std::string kIdeographicSpace = "\xA1\xA1";
const std::string kFullTilde = "\xA1\xAB";
const std::string kOutsideGb2312 = "\x9A\x47";   // 欸, a code-page-936 extension
const std::string kTrailBackslash = "\x81\x5C";  // trail byte "\"
const std::string kTrailLetter = "\xB0\x41";     // level-1 lead byte, trail "A"
const std::string kNoCharacter = "\xD7\xFA";     // after the last level-1 character
const std::string kHou = "\xBA\xF3";             // 后 hou

std::string label(size_t i, const std::string& s) {
    return "case " + std::to_string(i) + ", name " + ::testing::PrintToString(s);
}

TEST(LetterDistribution, InitialsText) {
    struct Case {
        std::string name, initials;
    } cases[] = {
        {"apple", "apple"},
        {"Zebra 2.txt", "Zebra 2.txt"},
        {"", ""},
        {kZhang + kSan, "zs"},
        {kSanGuo, "sg"},  // the book-title marks give nothing
        {"a" + kZhang + "b" + kHou, "azbh"},
        // Full-width forms become ASCII; so do the space, the tilde and the stars.
        {kFullA + "bc", "Abc"},
        {kFullThree + kFullD, "3D"},
        {kFullLowerZ, "z"},
        {kIdeographicSpace + kFullTilde + kWhiteStar + kBlackStar, " ~**"},
        // Other double-byte characters give nothing, and never their bytes.
        {kCircledOne + kZhang, "z"},
        {kOutsideGb2312 + "a", "a"},
        {kNoCharacter + kSan, "s"},
        {kTrailBackslash + "x", "x"},  // the trail byte is not a "\"
        {kTrailLetter + "x", "x"},     // nor an "A"
        // A lead byte at the end, without its trail byte, is dropped.
        {"a\xD5", "a"},
        {kZhang + "\xD5", "z"},
        {"\xB0", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(label(i, cases[i].name));
        EXPECT_EQ(initialsText(cases[i].name), cases[i].initials);
    }
}

TEST(LetterDistribution, LetterAndFolderOfANewName) {
    struct Case {
        std::string name, letter, folder;
    } cases[] = {
        {"apple", "A", "A"},
        {"Zebra", "Z", "Z"},
        {"zoo", "Z", "Z"},
        {kZhang + kSan, "Z", "Z"},
        {kSanGuo, "S", "S"},
        {kFullA + "bc", "A", "A"},
        {kFullLowerZ + "x", "Z", "Z"},
        {kFullThree + kFullD, "3", "#"},
        {"_notes", "_", "#"},
        {kWhiteStar + "star", "*", "#"},
        {"", "", "#"},
        {" apple", " ", "#"},
        {"7up", "7", "#"},
        {"[a]", "[", "#"},  // the bytes next to the letters stay
        {"`a", "`", "#"},
        {"@a", "@", "#"},
        {"{a", "{", "#"},
        {kCircledOne + kZhang, "Z", "Z"},  // a symbol first: the character after it
        {kCircledOne + kOutsideGb2312, "", "#"},
        {"\xB0", "", "#"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(label(i, cases[i].name));
        EXPECT_EQ(distributionLetter(cases[i].name), cases[i].letter);
        EXPECT_EQ(letterFolderOf(cases[i].name), cases[i].folder);
    }
}

// Characters without an initial are passed over whole, as the double-byte ones
// without a reading are: four-byte characters (whose second and fourth bytes
// are digits), the euro sign 0x80 and 0xFF. A name of nothing else goes to "#".
TEST(LetterDistribution, CharactersWithoutAnInitialArePassedOver) {
    const std::string smile = "\x94\x39\xFC\x36";  // U+1F600
    const std::string han = "\x83\x36\x84\x33";    // U+D55C, a Korean syllable
    struct Case {
        std::string name, initials, folder;
    } cases[] = {
        {smile + "apple", "apple", "A"},
        {han + han + kZhang, "z", "Z"},
        {smile + "7", "7", "#"},
        {smile + han, "", "#"},
        {"\x80" "euro", "euro", "E"},
        {"\xFF" "b", "b", "B"},
        {"a" + smile.substr(0, 3), "a", "A"},  // cut short at the end
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(label(i, cases[i].name));
        EXPECT_EQ(initialsText(cases[i].name), cases[i].initials);
        EXPECT_EQ(letterFolderOf(cases[i].name), cases[i].folder);
    }
}

TEST(LetterDistribution, IsLetter) {
    struct Case {
        std::string text;
        bool letter;
    } cases[] = {
        {"", false},   {"A", true},   {"Z", true},   {"a", true},     {"z", true},
        {"AbZ", true}, {"@", false},  {"[", false},  {"`", false},    {"{", false},
        {"#", false},  {"A1", false}, {"1A", false}, {"\xC1", false}, {kFullA, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(label(i, cases[i].text));
        EXPECT_EQ(isLetter(cases[i].text), cases[i].letter);
    }
}

TEST(LetterDistribution, TwentySevenFoldersInOrder) {
    const auto& folders = letterFolders();
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(folders[static_cast<size_t>(i)], std::string(1, char('A' + i)));
    EXPECT_EQ(folders[26], "#");
}


TEST(LetterDistribution, SourceAndDestinationOfARow) {
    const DistributionCells rows[] = {
        // Filed by the new-name cell, moved under the name cell + extension cell.
        {"C:\\in\\", "apple", kZhang + kSan, ".txt"},
        {"C:\\in\\sub\\", "b", "_b", ".log"},
        // The extension cell was changed (the file was loaded as c.txt): the
        // row names a file that does not exist.
        {"C:\\in\\", "c", "c", ".bak"},
        // A row that stands for a directory: its path cell is the directory itself.
        {"C:\\in\\dir", "dir", "dir", ""},
    };
    struct Case {
        std::string directory, source, destination;
    } cases[] = {
        {"D:\\work", "C:\\in\\apple.txt", "D:\\work\\Z\\apple.txt"},
        {"D:\\work", "C:\\in\\sub\\b.log", "D:\\work\\#\\b.log"},
        {"D:\\work", "C:\\in\\c.bak", "D:\\work\\C\\c.bak"},
        {"D:\\work\\", "C:\\in\\dirdir", "D:\\work\\\\D\\dir"},  // no backslash check
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(distributionSource(rows[i]), c.source);
        EXPECT_EQ(letterDestination(c.directory, rows[i]), c.destination);
    }
}

}  // namespace
}  // namespace qv
