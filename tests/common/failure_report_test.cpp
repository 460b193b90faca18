/*
 * Checks that a failure list counts every failure added but its message names only the first
 * kShownNames of them. Each named failure is its own CRLF line: the name, then the reason in
 * full-width parentheses.
 */
#include "base/failure_report.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(FailureReport, ListsTheFirstNamesAndCountsTheRest) {
    FailureList list;
    EXPECT_TRUE(list.empty());
    for (int i = 1; i <= 7; ++i) list.add("f" + std::to_string(i), "r");
    EXPECT_EQ(list.count(), 7u);
    EXPECT_EQ(list.shown().size(), FailureList::kShownNames);
    // With seven failures and five shown, the two left out become one closing ellipsis line.
    EXPECT_EQ(list.message("H"),
              "H\r\nf1（r）\r\nf2（r）\r\nf3（r）\r\nf4（r）\r\nf5（r）\r\n……");
}

TEST(FailureReport, AFewFailuresAreAllShownWithoutEllipsis) {
    FailureList list;
    list.add("a.txt", kReasonNameTaken);
    EXPECT_EQ(list.message("H"), std::string("H\r\na.txt（") + kReasonNameTaken + "）");
    list.clear();
    EXPECT_TRUE(list.empty());
    // Once cleared, the message is the heading alone, with no line break after it.
    EXPECT_EQ(list.message("H"), "H");
}

}  // namespace
}  // namespace qv
