// The letter case rules on texts of several scripts, and the case table they
// use (generated from Unicode's simple case mappings), held against Debian's
// Unicode Character Database (unicode_case_judge.h).
#include "features/workbench/letter_case.h"

#include <gtest/gtest.h>

#include <string>

#include "base/case_table.h"
#include "text_of_code_points.h"
#include "unicode_case_judge.h"

namespace qv {
namespace {

using qvtest::textOf;

TEST(CaseTable, MapsLettersOfEveryScriptAndLeavesTheRestAlone) {
    struct Case {
        char32_t c, upper, lower;
    } cases[] = {
        // a Z é ÿ ā Ǆ ω Σ ς б Ё ａ Ｚ ⅰ ß 中 1 _ 𐐨 𞤢 😀 İ ı ᾳ and the last code
        // point; ß has no one-character other case, İ only a lower case (i)
        {U'a', U'A', U'a'},          {U'Z', U'Z', U'z'},          {0x00E9, 0x00C9, 0x00E9},
        {0x00FF, 0x0178, 0x00FF},    {0x0101, 0x0100, 0x0101},    {0x01C4, 0x01C4, 0x01C6},
        {0x03C9, 0x03A9, 0x03C9},    {0x03A3, 0x03A3, 0x03C3},    {0x03C2, 0x03A3, 0x03C2},
        {0x0431, 0x0411, 0x0431},    {0x0401, 0x0401, 0x0451},    {0xFF41, 0xFF21, 0xFF41},
        {0xFF3A, 0xFF3A, 0xFF5A},    {0x2170, 0x2160, 0x2170},    {0x00DF, 0x00DF, 0x00DF},
        {0x4E2D, 0x4E2D, 0x4E2D},    {U'1', U'1', U'1'},          {U'_', U'_', U'_'},
        {0x10428, 0x10400, 0x10428}, {0x1E922, 0x1E900, 0x1E922}, {0x1F600, 0x1F600, 0x1F600},
        {0x0130, 0x0130, U'i'},      {0x0131, U'I', 0x0131},      {0x10FFFF, 0x10FFFF, 0x10FFFF},
        {0x1FB3, 0x1FBC, 0x1FB3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(upperCaseOf(c.c), c.upper);
        EXPECT_EQ(lowerCaseOf(c.c), c.lower);
    }
    EXPECT_TRUE(hasLetterCase(0x00DF));
    EXPECT_TRUE(hasLetterCase(0x0250));
    EXPECT_TRUE(hasLetterCase(0x03A9));
    EXPECT_FALSE(hasLetterCase(0x4E2D));
    EXPECT_FALSE(hasLetterCase(U'1'));
    EXPECT_FALSE(hasLetterCase(U' '));
}

TEST(CaseTable, RunsAreOrderedAndEveryMappingGoesBackWhereItCameFrom) {
    // Lookups are binary searches over the runs: they must be in order and
    // must not overlap. A letter's upper case lowers back to it unless the
    // upper case is shared (σ and ς, the Kelvin sign, ...): count those.
    for (const auto* table : {&casetable::kToUpper[0], &casetable::kToLower[0]}) {
        const size_t count =
            table == casetable::kToUpper ? casetable::kToUpperCount : casetable::kToLowerCount;
        for (size_t k = 1; k < count; ++k) {
            const auto& a = table[k - 1];
            ASSERT_LT(a.first + (a.count - 1u) * a.step, table[k].first) << k;
        }
    }
    size_t roundTrips = 0, others = 0;
    for (char32_t c = 0; c < 0x20000; ++c) {
        const char32_t u = upperCaseOf(c);
        if (u == c) continue;
        (lowerCaseOf(u) == c ? roundTrips : others) += 1;
    }
    EXPECT_GT(roundTrips, 1300u);
    EXPECT_LT(others, 40u);
}

TEST(LetterCase, TextsOfEveryScript) {
    struct Case {
        std::u32string text, upper, lower, words;
    } cases[] = {
        {U"IMG_0001 photo", U"IMG_0001 PHOTO", U"img_0001 photo", U"Img_0001 Photo"},
        {U"中文abc名DEF", U"中文ABC名DEF", U"中文abc名def", U"中文Abc名Def"},
        {U"ｆｕｌｌ ｗｉｄｔｈ", U"ＦＵＬＬ ＷＩＤＴＨ", U"ｆｕｌｌ ｗｉｄｔｈ",
         U"Ｆｕｌｌ Ｗｉｄｔｈ"},
        {U"ΩΜΈΓΑ αλφα", U"ΩΜΈΓΑ ΑΛΦΑ", U"ωμέγα αλφα", U"Ωμέγα Αλφα"},
        {U"москва-ПИТЕР", U"МОСКВА-ПИТЕР", U"москва-питер", U"Москва-Питер"},
        {U"élan ÀÉÎ", U"ÉLAN ÀÉÎ", U"élan àéî", U"Élan Àéî"},
        {U"straße", U"STRAßE", U"straße", U"Straße"},  // ß has no one-letter upper case
        {U"don't 1st", U"DON'T 1ST", U"don't 1st", U"Don't 1st"},
        {U"𐐨𐐩 x", U"𐐀𐐁 X", U"𐐨𐐩 x", U"𐐀𐐩 X"},
        {U"한국어 😀ab", U"한국어 😀AB", U"한국어 😀ab", U"한국어 😀Ab"},
        {U"", U"", U"", U""},
    };
    for (const Case& c : cases) {
        const std::string text = textOf(c.text);
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(withLetterCase(text, LetterCase::kUpper), textOf(c.upper));
        EXPECT_EQ(withLetterCase(text, LetterCase::kLower), textOf(c.lower));
        EXPECT_EQ(withLetterCase(text, LetterCase::kWordStart), textOf(c.words));
    }
}

TEST(LetterCase, EveryCharacterAsUnicodeDataHasIt) {
    qvtest::expectEveryCharacterAsUnicodeData(QV_UNICODE_DATA_DIR);
}

TEST(LetterCase, FinalSigmaAndLongMappingsAsSpecialCasingHasThem) {
    qvtest::expectSpecialCasing(QV_UNICODE_DATA_DIR);
}

TEST(LetterCase, NamesInGreekGeorgianDigraphsAndDecomposedAccents) {
    qvtest::expectCaseNames();
}

TEST(LetterCase, BytesAreNeverTakenForLettersTheyAreNot) {
    // Trail bytes and the digits of four-byte codes look like ASCII; a lone
    // lead byte and a cut four-byte code stay as they are.
    const std::string trailA =
        "\x81"
        "a";  // a double-byte character whose trail is "a"
    const std::string cut =
        "\x81\x30"
        "a";  // a four-byte code cut short, then "a"
    EXPECT_EQ(withLetterCase(trailA + "b", LetterCase::kUpper), trailA + "B");
    EXPECT_EQ(withLetterCase("x\x81", LetterCase::kUpper), "X\x81");
    EXPECT_EQ(withLetterCase(cut, LetterCase::kUpper), cut.substr(0, 2) + "A");
}

TEST(LetterCase, TheRuleChangesEveryNewNameAndNothingElse) {
    FileTable table;
    table.appendRow(rowOfEntry("D:\\p\\One two.TXT", false, "One two", ".TXT"));
    table.appendRow(rowOfEntry("D:\\p\\\xD6\xD0 b.jpg", false, "\xD6\xD0 b", ".jpg"));  // 中 b
    table.setCellText(1, kNewNameColumn, "\xD6\xD0 bb cc");
    letterCaseRule(table, LetterCase::kUpper);
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "ONE TWO");
    EXPECT_EQ(table.cellText(1, kNewNameColumn), "\xD6\xD0 BB CC");
    EXPECT_EQ(table.cellText(0, kNameColumn), "One two");
    EXPECT_EQ(table.cellText(0, kExtensionColumn), ".TXT");
    letterCaseRule(table, LetterCase::kWordStart);  // stacks on the new name
    EXPECT_EQ(table.cellText(1, kNewNameColumn), "\xD6\xD0 Bb Cc");
}

}  // namespace
}  // namespace qv
