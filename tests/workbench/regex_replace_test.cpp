// The regular-expression replace: groups and the replacement's references,
// ignoring case in every script, matching characters rather than bytes, no
// match, and patterns that do not compile (a reason, nothing changed).
#include "features/workbench/regex_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_codec.h"
#include "regex_replace_checks.h"
#include "text_of_code_points.h"

namespace qv {
namespace {

using qvtest::textOf;

// Runs regexReplaceTexts on a one-element vector and returns that element, which the call rewrites
// in place; a refused pattern fails the expectation, prints its reason, and still returns the text
// so the comparison runs.
std::string replaced(const std::string& text, const std::string& pattern,
                     const std::string& replacement, bool ignoreCase = false) {
    std::vector<std::string> texts{text};
    const RegexReplaceResult result = regexReplaceTexts(texts, pattern, replacement, ignoreCase);
    // EXPECT rather than ASSERT, so a refusal still reaches the return and the caller's
    // comparison.
    EXPECT_TRUE(result.applied) << result.reason;
    return texts[0];
}

// Each case is written as code points and turned by textOf into the multibyte text the function
// takes, so a pattern's "." or class must cover one whole character however many bytes it spans.
TEST(RegexReplace, Cases) {
    struct Case {
        std::u32string text, pattern, replacement;
        bool ignoreCase;
        std::u32string out;
    } cases[] = {
        // Groups and references.
        {U"IMG_0001", U"IMG_(\\d+)", U"photo-$1", false, U"photo-0001"},
        {U"abc-123", U"(\\w+)-(\\d+)", U"$2_$1", false, U"123_abc"},
        {U"abc", U"b", U"[$&]", false, U"a[b]c"},
        {U"abc", U"b", U"$$", false, U"a$c"},
        {U"a1b22c333", U"\\d+", U"#", false, U"a#b#c#"},  // every match
        {U"2025-04-01", U"(\\d{4})-(\\d\\d)-(\\d\\d)", U"$3.$2.$1", false, U"01.04.2025"},
        {U"abcdefghi", U"(a)(b)(c)(d)(e)(f)(g)(h)(i)", U"$9$8$1", false, U"iha"},
        // Ignore case, in every script.
        {U"Photo photo PHOTO", U"photo", U"图", true, U"图 图 图"},
        {U"Photo photo PHOTO", U"photo", U"图", false, U"Photo 图 PHOTO"},
        {U"ΑΒΓ αβγ", U"αβγ", U"x", true, U"x x"},
        {U"ПРИВЕТ", U"привет", U"hi", true, U"hi"},
        {U"ＡＢＣ", U"ａｂｃ", U"-", true, U"-"},
        {U"ÉCOLE", U"école", U"école", true, U"école"},
        {U"𐐀𐐨 x", U"𐐨", U"d", true, U"dd x"},  // Deseret, beyond the BMP
        {U"𐐀𐐨 x", U"𐐨", U"d", false, U"𐐀d x"},
        {U"𞤀 𞤢", U"^𞤀 𞤀$", U"ok", true, U"ok"},
        // Characters, not bytes.
        {U"中文名", U"^.", U"X", false, U"X文名"},
        {U"中文名", U"文.", U"", false, U"中"},
        {U"乗乗", U"\\\\", U"/", false, U"乗乗"},  // 乗's trail byte is "\": no match
        {U"中文名", U"^.{3}$", U"三个字", false, U"三个字"},
        {U"😀a", U"^.a$", U"ok", false, U"ok"},  // one character beyond the BMP
        {U"𠮷野家", U"^(.)(.)", U"$2$1", false, U"野𠮷家"},
        {U"a😀b😎c", U"[😀-😎]", U"_", false, U"a_b_c"},
        {U"한국어", U"국", U"글", false, U"한글어"},
        {U"测试[1]", U"\\[(\\d)\\]", U"($1)", false, U"测试(1)"},
        // A brace in a class beside a POSIX class is a brace (JavaScript has
        // no POSIX classes).
        {U"ab{1", U"[[:alpha:]{]+", U"x", false, U"x1"},
        // No match.
        {U"plain", U"xyz", U"q", false, U"plain"},
        {U"", U"a", U"b", false, U""},
    };
    // textOf is applied to the text, pattern, replacement and expected output alike, so both sides
    // of the comparison are in the same byte form.
    for (const Case& c : cases) {
        const std::string text = textOf(c.text), pattern = textOf(c.pattern);
        // The trace names the text and pattern, since a failure inside the loop would otherwise
        // not say which case it came from.
        SCOPED_TRACE(::testing::PrintToString(text) + " / " + ::testing::PrintToString(pattern));
        EXPECT_EQ(replaced(text, pattern, textOf(c.replacement), c.ignoreCase), textOf(c.out));
    }
}

TEST(RegexReplace, GivesWhatJavaScriptGivesSaveWhereTheCaseSaysOtherwise) {
    qvtest::expectJudgedRegexResults();
}

TEST(RegexReplace, PathologicalPatternsAnswerOrAreRefusedWithNothingChanged) {
    qvtest::expectPathologicalPatternsAnswerOrAreRefused();
}

// A text that reaches the limits changes no text, the ones before it included.
TEST(RegexReplace, ATextThatReachesTheLimitsChangesNone) {
    // The second name is forty "a" and then "b": the alternation can split the a's in a rapidly
    // growing number of ways, and the trailing "b" makes every split fail, so matching ^(a|aa)*$
    // hits the limit.
    FileTable table;
    table.appendRow(rowOfEntry("D:\\p\\aa.txt", false, "aa", ".txt"));
    const std::string hard = std::string(40, 'a') + "b";
    table.appendRow(rowOfEntry("D:\\p\\" + hard + ".txt", false, hard, ".txt"));
    // The reason names the text that hit the limit, not the first row.
    const RegexReplaceResult result = regexReplaceRule(table, "^(a|aa)*$", "x", false);
    EXPECT_FALSE(result.applied);
    EXPECT_TRUE(result.tooComplex);
    EXPECT_EQ(result.reason, hard);
    // Row 0, "aa", would match and become "x", yet it keeps its new name because a refusal changes
    // no row at all.
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "aa");
    EXPECT_EQ(table.cellText(1, kNewNameColumn), hard);
}

TEST(RegexReplace, APatternThatDoesNotCompileGivesItsReasonAndChangesNothing) {
    // Each pattern must be refused: unbalanced or misplaced syntax, a lone lead byte, and nesting
    // one hundred groups deep.
    const std::string patterns[] = {"(",
                                    "a)",
                                    "[a",
                                    "a{2,1}",
                                    "*a",
                                    "a{",
                                    "\\",
                                    "(?<x)",
                                    "\x81",  // a lone lead byte: no character
                                    std::string(100, '(') + "a" + std::string(100, ')')};
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(::testing::PrintToString(pattern));
        // A second text of two non-ASCII bytes checks that a refusal also leaves multibyte texts
        // byte for byte unchanged.
        std::vector<std::string> texts{"abc", "\xD6\xD0"};
        const RegexReplaceResult result = regexReplaceTexts(texts, pattern, "x", false);
        EXPECT_FALSE(result.applied);
        EXPECT_FALSE(result.reason.empty());
        // The reason must itself be readable text, since it is shown to the user.
        EXPECT_TRUE(spellsCharacters(result.reason));
        EXPECT_EQ(texts, (std::vector<std::string>{"abc", "\xD6\xD0"}));
    }
    // One reason is checked word for word: "(" gives the unbalanced-parentheses message.
    std::vector<std::string> texts{"a"};
    EXPECT_EQ(regexReplaceTexts(texts, "(", "x", false).reason, "圆括号 ( ) 不成对");
}

TEST(RegexReplace, TextsThatDoNotConvertStayAsTheyAre) {
    // Only "ab" converts: the first ends in a lone lead byte and the third is one byte over
    // kRegexLongestText, so both are skipped, applied stays true and changed counts only the
    // middle text.
    std::vector<std::string> texts{"a\x81", "ab", std::string(kRegexLongestText + 1, 'a')};
    const std::vector<std::string> before = texts;
    const RegexReplaceResult result = regexReplaceTexts(texts, "a", "b", false);
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(result.changed, 1u);
    EXPECT_EQ(texts[0], before[0]);
    EXPECT_EQ(texts[1], "bb");
    EXPECT_EQ(texts[2], before[2]);
}

TEST(RegexReplace, ManyDifferentCharactersBeyondTheBmpStillMatchOneByOne) {
    // More than the 2,048 that get a unit of their own: the rest of the way.
    std::vector<std::string> texts;
    // Each text is one of 3,000 distinct characters from U+20000 followed by "x", so every
    // character must still be matched as one unit.
    for (char32_t c = 0x20000; c < 0x20000 + 3000; ++c)
        texts.push_back(textOf(std::u32string{c, U'x'}));
    const RegexReplaceResult result = regexReplaceTexts(texts, "^(.)x$", "$1y", false);
    ASSERT_TRUE(result.applied);
    // The count and the last text are checked only where wchar_t holds at least four bytes;
    // elsewhere the test only requires that every text stays well formed.
    if (sizeof(wchar_t) >= 4) {
        EXPECT_EQ(result.changed, texts.size());
        EXPECT_EQ(texts[2999], textOf(std::u32string{0x20000 + 2999, U'y'}));
    }
    for (const std::string& t : texts) EXPECT_TRUE(spellsCharacters(t));
}

TEST(RegexReplace, TheRuleStacksOnEveryNewNameCell) {
    FileTable table;
    table.appendRow(rowOfEntry("D:\\p\\IMG_0001.JPG", false, "IMG_0001", ".JPG"));
    table.appendRow(rowOfEntry("D:\\p\\\xD6\xD0.txt", false, "\xD6\xD0", ".txt"));  // 中
    // Ignoring case, "img_" matches "IMG_" and gives "P0001"; the second row has no match, so
    // changed is 1.
    RegexReplaceResult result = regexReplaceRule(table, "img_", "P", true);
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(result.changed, 1u);
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "P0001");
    // The rule works on the new names left by the previous call: the digits of "P0001" become
    // "<0001>", and the two-byte name matches "^.$" as one character.
    result = regexReplaceRule(table, "(\\d+)|^.$", "<$&>", false);
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "P<0001>");
    EXPECT_EQ(table.cellText(1, kNewNameColumn), "<\xD6\xD0>");
    EXPECT_EQ(table.cellText(0, kNameColumn), "IMG_0001");
    // An invalid pattern leaves the stacked new names as they were.
    EXPECT_FALSE(regexReplaceRule(table, "[", "", false).applied);
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "P<0001>");
}

}  // namespace
}  // namespace qv
