#include "features/workbench/letter_case.h"

#include "base/case_table.h"
#include "base/text936.h"
#include "base/text_codec.h"

namespace qv {

namespace {

constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kFinalSigma = 0x03C2;

bool isDigitChar(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19); }
bool isApostrophe(char32_t c) { return c == '\'' || c == 0x2019 || c == 0xFF07; }
bool continuesWord(char32_t c) { return hasLetterCase(c) || isDigitChar(c) || isApostrophe(c); }

// One character of the text: its code point and byte count, or a length of
// 0 for bytes that spell no character (they are one step of `step` bytes).
struct Step {
    char32_t c;
    size_t length;
    size_t step;
};

Step stepAt(std::string_view text, size_t i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return {b, 1, 1};
    const DecodedChar d = decodeCharAt(text, i);
    if (d.length == 0) return {0, 0, charLengthAt(text, i)};
    return {d.codePoint, d.length, d.length};
}

// Whether a capital sigma whose bytes end at `i` ends a word, by Unicode's
// rule (the letter before it is known to be a letter with case): no letter
// with case follows it, past characters that are case-ignorable.
bool sigmaEndsWord(std::string_view text, size_t i) {
    while (i < text.size()) {
        const Step s = stepAt(text, i);
        if (s.length == 0) return true;
        if (!isCaseIgnorable(s.c)) return !hasLetterCase(s.c);
        i += s.step;
    }
    return true;
}

}  // namespace

std::string withLetterCase(std::string_view text, LetterCase to) {
    std::string out;
    out.reserve(text.size());
    bool inWord = false;
    // Whether the last character that is not case-ignorable has case (Σ
    // after such a letter may be a final sigma).
    bool afterCased = false;
    for (size_t i = 0; i < text.size();) {
        const Step s = stepAt(text, i);
        if (s.length == 0) {  // no character: the bytes stay, and end a word
            out.append(text.substr(i, s.step));
            i += s.step;
            inWord = false;
            afterCased = false;
            continue;
        }
        const char32_t c = s.c;
        const bool wasAfterCased = afterCased;
        if (!isCaseIgnorable(c)) afterCased = hasLetterCase(c);
        char32_t changed = c;
        bool lower = false;
        switch (to) {
            case LetterCase::kUpper:
                changed = upperCaseOf(c);
                break;
            case LetterCase::kLower:
                lower = true;
                break;
            case LetterCase::kWordStart:
                if (isCombiningMark(c)) {
                    // A combining mark belongs to the letter before it: it
                    // neither begins nor ends a word.
                    lower = inWord;
                } else {
                    lower = inWord;
                    if (!inWord) changed = titleCaseOf(c);
                    inWord = continuesWord(c);
                }
                break;
        }
        if (lower) {
            changed = c == kCapitalSigma && wasAfterCased && sigmaEndsWord(text, i + s.length)
                          ? kFinalSigma
                          : lowerCaseOf(c);
        }
        char bytes[4];
        const size_t n = changed == c ? 0 : encodeChar(changed, bytes);
        if (n == 0) {
            out.append(text.substr(i, s.length));
        } else {
            out.append(bytes, n);
        }
        i += s.length;
    }
    return out;
}

void letterCaseRule(FileTable& table, LetterCase to) {
    const int n = table.rowCount();
    for (int row = 0; row < n; ++row)
        table.setCellText(row, kNewNameColumn,
                          withLetterCase(table.cellText(row, kNewNameColumn), to));
}

}  // namespace qv
