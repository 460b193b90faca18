#include <algorithm>

#include "base/case_table.h"

namespace qv {

namespace {

using casetable::CaseRun;

// The run holding c, by its first code point, or nothing.
char32_t mapped(const CaseRun* runs, size_t count, char32_t c) {
    const CaseRun* end = runs + count;
    const CaseRun* after =
        std::upper_bound(runs, end, static_cast<uint32_t>(c),
                         [](uint32_t value, const CaseRun& run) { return value < run.first; });
    if (after == runs) return c;
    const CaseRun& run = *(after - 1);
    const uint32_t offset = static_cast<uint32_t>(c) - run.first;
    if (offset % run.step != 0 || offset / run.step >= run.count) return c;
    return static_cast<char32_t>(static_cast<int64_t>(c) + run.delta);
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

bool hasLetterCase(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (upperCaseOf(c) != c || lowerCaseOf(c) != c) return true;
    const casetable::CasedRange* begin = casetable::kCasedWithoutMapping;
    const casetable::CasedRange* end = begin + casetable::kCasedWithoutMappingCount;
    const auto after = std::upper_bound(
        begin, end, static_cast<uint32_t>(c),
        [](uint32_t value, const casetable::CasedRange& r) { return value < r.first; });
    return after != begin && static_cast<uint32_t>(c) <= (after - 1)->last;
}

}  // namespace qv
