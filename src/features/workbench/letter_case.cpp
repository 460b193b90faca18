#include "features/workbench/letter_case.h"

#include "base/case_table.h"
#include "base/text936.h"
#include "base/text_codec.h"

namespace qv {

namespace {

bool isDigitChar(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0xFF10 && c <= 0xFF19); }
bool isApostrophe(char32_t c) { return c == '\'' || c == 0x2019 || c == 0xFF07; }
bool continuesWord(char32_t c) { return hasLetterCase(c) || isDigitChar(c) || isApostrophe(c); }

}  // namespace

std::string withLetterCase(std::string_view text, LetterCase to) {
    std::string out;
    out.reserve(text.size());
    bool inWord = false;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t c = b;
        size_t length = 1;
        if (b >= 0x80) {
            const DecodedChar d = decodeCharAt(text, i);
            if (d.length == 0) {  // no character: the bytes stay, and end a word
                length = charLengthAt(text, i);
                out.append(text.substr(i, length));
                i += length;
                inWord = false;
                continue;
            }
            c = d.codePoint;
            length = d.length;
        }
        char32_t changed = c;
        switch (to) {
            case LetterCase::kUpper:
                changed = upperCaseOf(c);
                break;
            case LetterCase::kLower:
                changed = lowerCaseOf(c);
                break;
            case LetterCase::kWordStart:
                changed = inWord ? lowerCaseOf(c) : upperCaseOf(c);
                inWord = continuesWord(c);
                break;
        }
        char bytes[4];
        const size_t n = changed == c ? 0 : encodeChar(changed, bytes);
        if (n == 0) {
            out.append(text.substr(i, length));
        } else {
            out.append(bytes, n);
        }
        i += length;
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
