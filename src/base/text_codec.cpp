/*
 * Converts between the program's byte text and Unicode one character at a time. Decoding reads
 * one- and two-byte codes from the generated tables. It turns a four-byte code into a number,
 * mapped onto the BMP through the runs or linearly onto the supplementary planes. Encoding inverts
 * this with a 65,536-entry spelling table built once. A swapped character is written as its
 * private-use own's four-byte code, which decodes back to it.
 */
#include "base/text_codec.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/codepage_table.h"

namespace qv {

namespace {

using namespace codepage;

// GB18030 numbers the supplementary planes linearly from 0x90308130.
constexpr uint32_t kSupplementaryFirstNumber = (0x90 - 0x81) * 12600;  // 189000
constexpr uint32_t kSupplementaryLastNumber = kSupplementaryFirstNumber + 0xFFFFF;

bool isFourByteDigit(unsigned char b) { return b >= 0x30 && b <= 0x39; }
bool isLead(unsigned char b) { return b >= kFirstLead && b <= kLastLead; }

// How every BMP code point is spelled: code page 936's lead * 256 + trail, or
// its single byte 0x80 or 0xFF; k + 1 for the character of kFourByteSwaps[k];
// 0 for GB18030's four-byte code (there are 80 swaps, so k + 1 stays below
// 0x80). Made once from the generated table.
const std::vector<uint16_t>& spellings() {
    // Built on first use; double-byte spellings are written last and win over any earlier entry
    // for a character.
    static const std::vector<uint16_t> table = [] {
        std::vector<uint16_t> t(0x10000, 0);
        for (size_t k = 0; k < kFourByteSwapCount; ++k)
            t[kFourByteSwaps[k].character] = static_cast<uint16_t>(k + 1);
        t[kByte80] = 0x80;
        t[kByteFF] = 0xFF;
        for (unsigned i = 0; i < kLeadCount * kRowLength; ++i) {
            const char16_t c = kDoubleByte[i];
            if (c != 0)
                t[c] = static_cast<uint16_t>((kFirstLead + i / kRowLength) * 256 + kFirstTrail +
                                             i % kRowLength);
        }
        return t;
    }();
    return table;
}

// The BMP code point of a four-byte number below 39420.
char16_t bmpOfNumber(uint32_t number) {
    const FourByteRun* end = kFourByteRuns + kFourByteRunCount;
    // upper_bound finds the first run numbered above number; the run before it holds number, as
    // long as the first run is numbered 0.
    const FourByteRun* run =
        std::upper_bound(kFourByteRuns, end, number,
                         [](uint32_t n, const FourByteRun& r) { return n < r.number; }) -
        1;
    return static_cast<char16_t>(run->first + (number - run->number));
}

// The four-byte number of a BMP code point that GB18030 does not spell in one
// or two bytes.
uint32_t numberOfBmp(char16_t c) {
    const FourByteRun* end = kFourByteRuns + kFourByteRunCount;
    const FourByteRun* run =
        std::upper_bound(kFourByteRuns, end, c,
                         [](char16_t v, const FourByteRun& r) { return v < r.first; }) -
        1;
    return run->number + static_cast<uint32_t>(c - run->first);
}

// Mixed-radix digits 10, 126, 10, filled from the last byte: 39419 gives 84 31 A4 39, and 189000
// gives 90 30 81 30.
void writeFourBytes(uint32_t number, char out[4]) {
    out[3] = static_cast<char>(0x30 + number % 10);
    number /= 10;
    out[2] = static_cast<char>(0x81 + number % 126);
    number /= 126;
    out[1] = static_cast<char>(0x30 + number % 10);
    number /= 10;
    out[0] = static_cast<char>(0x81 + number);
}

DecodedChar fourByteChar(std::string_view text, size_t i) {
    const DecodedChar none{0, 0};
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    // The caller checked the first two bytes; a short text or a wrong third or fourth byte decodes
    // to nothing.
    if (text.size() - i < 4 || !isLead(at(2)) || !isFourByteDigit(at(3))) return none;
    const uint32_t number =
        (at(0) - 0x81u) * 12600 + (at(1) - 0x30u) * 1260 + (at(2) - 0x81u) * 10 + (at(3) - 0x30u);
    if (number >= kSupplementaryFirstNumber && number <= kSupplementaryLastNumber)
        return {0x10000 + (number - kSupplementaryFirstNumber), 4};
    // Numbers between the BMP range and the supplementary range spell nothing.
    if (number >= kBmpFourByteCount) return none;
    const char16_t c = bmpOfNumber(number);
    const uint16_t spelling = spellings()[c];
    if (spelling == 0) return {c, 4};
    // Code page 936 spells c itself: the code belongs to the character swapped
    // in, if any.
    const FourByteSwap* end = kFourByteSwaps + kFourByteSwapCount;
    const FourByteSwap* swap = std::lower_bound(
        kFourByteSwaps, end, c, [](const FourByteSwap& s, char16_t v) { return s.own < v; });
    // Otherwise the code is a second spelling of a character that code page 936 spells, which
    // encodeChar never writes, so it is rejected.
    if (swap != end && swap->own == c) return {swap->character, 4};
    return none;
}

}  // namespace

DecodedChar decodeCharAt(std::string_view text, size_t i) {
    const DecodedChar none{0, 0};
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return {b, 1};
    if (b == 0x80) return {kByte80, 1};
    if (b == 0xFF) return {kByteFF, 1};
    // A lead byte ending the text is incomplete: length 0.
    if (i + 1 >= text.size()) return none;
    const unsigned char t = static_cast<unsigned char>(text[i + 1]);
    // A lead byte followed by a digit is read only as four bytes; if those fail, the result is
    // none, not a double-byte character.
    if (isFourByteDigit(t)) return fourByteChar(text, i);
    if (t < kFirstTrail || t > kLastTrail) return none;
    const char16_t c = kDoubleByte[(b - kFirstLead) * kRowLength + (t - kFirstTrail)];
    // The table holds 0 for trail byte 0x7F and every other empty code.
    if (c == 0) return none;
    return {c, 2};
}

size_t encodeChar(char32_t c, char out[4]) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c >= 0x10000) {
        // A return of 0 means no spelling: here for code points beyond U+10FFFF, and just below
        // for lone surrogates.
        if (c > 0x10FFFF) return 0;
        writeFourBytes(kSupplementaryFirstNumber + (c - 0x10000), out);
        return 4;
    }
    if (c >= 0xD800 && c <= 0xDFFF) return 0;
    const uint16_t spelling = spellings()[c];
    if (spelling >= 0x100) {
        out[0] = static_cast<char>(spelling >> 8);
        out[1] = static_cast<char>(spelling & 0xFF);
        return 2;
    }
    if (spelling == 0x80 || spelling == 0xFF) {
        out[0] = static_cast<char>(spelling);
        return 1;
    }
    // A nonzero value below 0x80 is a swap index plus one: the character takes its own's four-byte
    // code, which fourByteChar maps back.
    if (spelling != 0) {
        writeFourBytes(numberOfBmp(kFourByteSwaps[spelling - 1].own), out);
        return 4;
    }
    // 0: GB18030's own four-byte code of c.
    writeFourBytes(numberOfBmp(static_cast<char16_t>(c)), out);
    return 4;
}

std::optional<std::u16string> toUtf16(std::string_view text) {
    std::u16string wide;
    // nullopt when the conversion reports failure.
    if (!textToUtf16(text, wide)) return std::nullopt;
    return wide;
}

std::optional<std::string> fromUtf16(std::u16string_view wide) {
    std::string text;
    if (!utf16ToText(wide, text)) return std::nullopt;
    return text;
}

bool spellsCharacters(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        // ASCII is skipped without a table look-up; every other character must decode, and an
        // empty text is spelled.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t n = decodeCharAt(text, i).length;
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace qv
