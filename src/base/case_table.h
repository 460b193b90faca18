// Letter case of every script that has it: the simple one-to-one mappings of
// U+0000-U+1FFFF (a character whose upper or lower case is more than one
// character keeps its case). case_table.cpp is written by
// tools/casemap/generate.py from Python's str.upper and str.lower.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

namespace casetable {

// `count` code points from `first` on, `step` apart, each mapped to itself + `delta`.
struct CaseRun {
    uint32_t first;
    uint16_t count;
    uint16_t step;
    int32_t delta;
};

// A range of code points, both ends included.
struct CasedRange {
    uint32_t first;
    uint32_t last;
};

extern const CaseRun kToUpper[];
extern const size_t kToUpperCount;
extern const CaseRun kToLower[];
extern const size_t kToLowerCount;
// Letters with case that no mapping changes (ß, ĸ, the IPA letters, ...).
extern const CasedRange kCasedWithoutMapping[];
extern const size_t kCasedWithoutMappingCount;

}  // namespace casetable

// The upper and lower case of one character; the character itself when it has
// none.
char32_t upperCaseOf(char32_t c);
char32_t lowerCaseOf(char32_t c);

// True for a letter that has case (it maps to another case, or is upper,
// lower or title case itself).
bool hasLetterCase(char32_t c);

}  // namespace qv
