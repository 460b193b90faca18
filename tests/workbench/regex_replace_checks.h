// Checks of the regular-expression replace that run natively and in the
// Windows build under Wine: the table of cases (tests/workbench/regex_cases.json)
// with the results JavaScript gives, as tests/workbench/regex_judge.js wrote
// them with node when the tests were built; and patterns that backtrack
// without end in sight or deep, each answered or refused, nothing changed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex_cases_judged.h"
#include "text_of_code_points.h"
#include "features/workbench/regex_replace.h"

namespace qvtest {

inline void expectJudgedRegexResults() {
    for (const JudgedRegexCase& c : kJudgedRegexCases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts{textOf(c.text)};
        const std::string before = texts[0];
        const qv::RegexReplaceResult result =
            qv::regexReplaceTexts(texts, textOf(c.pattern), textOf(c.replacement), c.ignoreCase);
        if (c.refused) {
            EXPECT_FALSE(result.applied);
            EXPECT_FALSE(result.tooComplex);
            EXPECT_EQ(result.reason, textOf(c.refused));
            EXPECT_EQ(texts[0], before);
        } else {
            EXPECT_TRUE(result.applied) << result.reason;
            EXPECT_EQ(texts[0], textOf(c.expected));
        }
    }
}

// Patterns whose matching, done naively, runs for minutes or deep on the
// stack. Each either answers, with the result it must give, or is refused as
// too complex, with the text it was refused on and nothing changed. The
// engine's count of steps decides which, the same on every run; where the
// engine's own shortcuts may answer in time, either is right.
inline void expectPathologicalPatternsAnswerOrAreRefused() {
    const std::string family = "Family reunion photos from summer holiday 2023 final (copy)";
    std::string nested20 = std::string(20, '(') + "a";
    for (int i = 0; i < 20; ++i) nested20 += ")*";
    std::string chinese;
    for (int i = 0; i < 4096; ++i) chinese += "\xD6\xD0";  // 中
    enum Outcome { kAnswers, kRefused, kEither };
    struct Case {
        const char* what;
        std::string text, pattern, replacement;
        Outcome outcome;
        std::string out;  // the answer
    } cases[] = {
        {"nested repetition on an ordinary name", family, "^(\\w+\\s?)*$", "y", kEither, family},
        {"nested repetition on 36 characters", "abcdefghij klmnopqrst uvwxyz 0123456!",
         "^(\\w+\\s?)*$", "y", kEither, "abcdefghij klmnopqrst uvwxyz 0123456!"},
        {"(.*)*x on 16 characters", std::string(15, 'a') + "x", "(.*)*x", "y", kEither, "y"},
        {"(.*)*x on 16 characters and one after", std::string(16, 'a') + "xb", "^(.*)*x$", "y",
         kEither, std::string(16, 'a') + "xb"},
        {"alternatives that overlap, repeated", std::string(40, 'a') + "b", "^(a|aa)*$", "y",
         kRefused, ""},
        {"groups nested 20 deep on 250 characters", std::string(250, 'a') + "b", nested20 + "$",
         "y", kEither, std::string(250, 'a') + "y"},
        {"groups nested 20 deep, the end unmatched", std::string(250, 'a') + "!", nested20 + "b",
         "y", kEither, std::string(250, 'a') + "!"},
        {"(.)* on 2,000 characters", std::string(2000, 'a'), "(.)*", "[$1]", kAnswers, "[a]"},
        {"(.)* on 4,096 characters", std::string(4096, 'a'), "(.)*", "[$1]", kAnswers, "[a]"},
        {"(.)* on 4,096 Chinese characters", chinese, "(.)*", "[$1]", kAnswers, "[\xD6\xD0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's text first: the refusal names the first text refused.
        std::vector<std::string> texts{c.text, "-"};
        const std::vector<std::string> before = texts;
        const qv::RegexReplaceResult result =
            qv::regexReplaceTexts(texts, c.pattern, c.replacement, false);
        if (result.tooComplex) {
            EXPECT_NE(c.outcome, kAnswers);
            EXPECT_FALSE(result.applied);
            EXPECT_EQ(result.reason, c.text);
            EXPECT_EQ(texts, before);
        } else {
            EXPECT_NE(c.outcome, kRefused);
            EXPECT_TRUE(result.applied) << result.reason;
            EXPECT_EQ(texts[0], c.out);
        }
    }
}

}  // namespace qvtest
