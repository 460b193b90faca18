// The regular-expression replace of the Windows build (the engine as the
// program users run has it): the table of cases JavaScript judged, and the
// patterns that backtrack without end in sight or deep.
#include <gtest/gtest.h>

#include "regex_replace_checks.h"

TEST(RegexReplaceInTheWindowsBuild, GivesWhatJavaScriptGivesSaveWhereTheCaseSaysOtherwise) {
    qvtest::expectJudgedRegexResults();
}

TEST(RegexReplaceInTheWindowsBuild, PathologicalPatternsAnswerOrAreRefusedWithNothingChanged) {
    qvtest::expectPathologicalPatternsAnswerOrAreRefused();
}
