// Letter case of every script that has it: Unicode's simple one-to-one
// mappings (a character whose upper or lower case is more than one character
// keeps its case), and the character properties the letter case rules need.
// case_table.cpp is written by tools/casemap/generate.py from the Unicode
// Character Database (UnicodeData.txt and DerivedCoreProperties.txt).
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
// The title case where it is not the upper case (ǆ to ǅ; Georgian letters
// stay as they are).
extern const CaseRun kToTitle[];
extern const size_t kToTitleCount;
// Letters with case, also those that no mapping changes (ß, ĸ, the IPA letters, ...).
extern const CasedRange kCased[];
extern const size_t kCasedCount;
// Characters that may stand between a letter and a final sigma (combining
// marks, modifier letters, apostrophes, ...).
extern const CasedRange kCaseIgnorable[];
extern const size_t kCaseIgnorableCount;
// Combining marks (general category M).
extern const CasedRange kMarks[];
extern const size_t kMarksCount;

}  // namespace casetable

// The upper, lower and title case of one character; the character itself when
// it has none.
char32_t upperCaseOf(char32_t c);
char32_t lowerCaseOf(char32_t c);
char32_t titleCaseOf(char32_t c);

// True for a letter that has case (Unicode's property Cased).
bool hasLetterCase(char32_t c);
// Unicode's property Case_Ignorable.
bool isCaseIgnorable(char32_t c);
// A combining mark (general category M).
bool isCombiningMark(char32_t c);

}  // namespace qv
