/*
 * Maps code points between letter cases and tests case properties. ASCII is answered directly;
 * every other code point is looked up by binary search in the sorted casetable tables.
 */
#include <algorithm>

#include "base/case_table.h"

namespace qv {

namespace {

using casetable::CaseRun;
using casetable::CasedRange;

// The run holding c, by its first code point, or null.
const CaseRun* runOf(const CaseRun* runs, size_t count, char32_t c) {
    const CaseRun* end = runs + count;
    const CaseRun* after =
        std::upper_bound(runs, end, static_cast<uint32_t>(c),
                         [](uint32_t value, const CaseRun& run) { return value < run.first; });
    if (after == runs) return nullptr;
    const CaseRun& run = *(after - 1);
    const uint32_t offset = static_cast<uint32_t>(c) - run.first;
    // A run holds count values spaced step apart. For example, first 0x100, step 2, count 3 holds
    // 0x100, 0x102 and 0x104; 0x103 fails the step test.
    if (offset % run.step != 0 || offset / run.step >= run.count) return nullptr;
    return &run;
}

char32_t mapped(const CaseRun* runs, size_t count, char32_t c) {
    const CaseRun* run = runOf(runs, count, c);
    // The delta is signed, and widening to int64_t keeps a negative delta from wrapping.
    return run ? static_cast<char32_t>(static_cast<int64_t>(c) + run->delta) : c;
}

bool within(const CasedRange* ranges, size_t count, char32_t c) {
    const CasedRange* end = ranges + count;
    const auto after = std::upper_bound(
        ranges, end, static_cast<uint32_t>(c),
        [](uint32_t value, const CasedRange& r) { return value < r.first; });
    // Ranges are sorted by first and are inclusive at both ends.
    return after != ranges && static_cast<uint32_t>(c) <= (after - 1)->last;
}

}  // namespace

char32_t upperCaseOf(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    return mapped(casetable::kToUpper, casetable::kToUpperCount, c);
}

char32_t lowerCaseOf(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    return mapped(casetable::kToLower, casetable::kToLowerCount, c);
}

char32_t titleCaseOf(char32_t c) {
    if (c < 0x80) return c >= 'a' && c <= 'z' ? c - 0x20 : c;
    // Where the title table has no run for c, title case falls back to upper case.
    if (const CaseRun* run = runOf(casetable::kToTitle, casetable::kToTitleCount, c))
        return static_cast<char32_t>(static_cast<int64_t>(c) + run->delta);
    return upperCaseOf(c);
}

bool hasLetterCase(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return within(casetable::kCased, casetable::kCasedCount, c);
}

bool isCaseIgnorable(char32_t c) {
    if (c < 0x80) return c == '\'' || c == '.' || c == ':' || c == '^' || c == '`';
    return within(casetable::kCaseIgnorable, casetable::kCaseIgnorableCount, c);
}

bool isCombiningMark(char32_t c) {
    // The combining mark blocks begin at U+0300, so lower code points skip the search.
    if (c < 0x300) return false;
    return within(casetable::kMarks, casetable::kMarksCount, c);
}

}  // namespace qv
