// Drives every scanning operation of the text layer with arbitrary byte strings
// and positions and checks invariants that hold for any input; characters are
// of 1, 2 and 4 bytes.
// Byte values are written as \x escapes (docs/text-storage.md).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text936.h"
#include "base/text_codec.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// starts[i]: a character of s begins at byte i (stepping from the start).
std::vector<bool> characterStarts(const std::string& s) {
    // One entry more than the text has, so the end offset s.size() is also an index; occursWhole
    // reads starts[i + t.size()], which reaches the end for an occurrence that ends the text.
    std::vector<bool> starts(s.size() + 1, false);
    // Only offsets reached by stepping from byte 0 are marked. For example, in "\x81A"
    // charLengthAt(s, 0) is 2, so starts marks 0 and 2 but not 1, and the 'A' counts as a trail
    // byte.
    for (size_t i = 0; i < s.size(); i += qv::charLengthAt(s, i)) starts[i] = true;
    starts[s.size()] = true;
    return starts;
}

bool occursAt(const std::string& s, size_t i, const std::string& t) {
    // Testing i <= s.size() first keeps s.size() - i from wrapping around below zero.
    return i <= s.size() && s.size() - i >= t.size() && s.compare(i, t.size(), t) == 0;
}

// An occurrence of t in s: its bytes, from a character start to a character end
// of s (starts: characterStarts(s)); `in` is the searched range, s or a prefix.
bool occursWhole(const std::string& in, const std::vector<bool>& starts, size_t i,
                 const std::string& t) {
    // Short-circuit order matters: occursAt proves i + t.size() <= in.size() before that end index
    // is read. Because `in` is s or a prefix of it, `starts` from s covers it. An occurrence
    // running past the prefix fails occursAt.
    return starts[i] && occursAt(in, i, t) && starts[i + t.size()];
}

// A position: mostly near the text, sometimes at or beyond the 64-bit limits.
int64_t position(FuzzedDataProvider& in, size_t length) {
    // Cases 3 and 4 both fall to the default, so positions near the text are drawn twice as often
    // as each other case. For length 3, the default range is -2 to 5, which covers both sides of
    // every bound.
    switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0:
            return INT64_MIN;
        case 1:
            return INT64_MAX;
        case 2:
            return in.ConsumeIntegral<int64_t>();
        default:
            return in.ConsumeIntegralInRange<int64_t>(-2, static_cast<int64_t>(length) + 2);
    }
}

// Unsigned byte order with a prefix first, written independently of std::string.
bool byteLess(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    // memcmp compares bytes as unsigned, so "\x80" sorts after "a". With equal common bytes the
    // shorter text comes first, so "ab" precedes "abc".
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    return c < 0 || (c == 0 && a.size() < b.size());
}

void checkHalfWidth(const std::string& s) {
    const std::string h = qv::toHalfWidth(s);
    check(h.size() <= s.size(), "half width never grows");
    check(qv::toHalfWidth(h) == h, "half width is idempotent");
    // The text must not end in a byte that both starts a character and is a lead byte. Such a byte
    // has no byte after it to pair with.
    check(h.empty() || !(characterStarts(h)[h.size() - 1] && qv::isLeadByte(h.back())),
          "half width drops a lead byte at the end");
    if (std::none_of(s.begin(), s.end(), [](char c) { return qv::isLeadByte(c); }))
        check(h == s, "ASCII text stays");
    // Both number readers must give the same value for the text and for its half-width form.
    check(qv::numberOfText(s) == qv::numberOfText(h), "number reads the half-width text");
    const double real = qv::realOfText(s);
    check(!std::isnan(real), "real is never NaN");
    check(real == qv::realOfText(h), "real reads the half-width text");
}

void checkNumbers(int64_t k) {
    const std::string text = std::to_string(k);
    check(qv::numberOfText(text) == k, "number reads back a decimal");
    // Negative k becomes 0, so the text is always space, plus sign, digits and a non-digit tail.
    // For example, k = 42 gives " +42x", which must read as 42.
    check(qv::numberOfText(" +" + std::to_string(k < 0 ? 0 : k) + "x") == (k < 0 ? 0 : k),
          "number with sign and tail");
    // Below 2^53 in size every integer is exact in a double. The cast therefore compares exactly,
    // and the "e0" exponent form must not change the value.
    if (k > -(int64_t{1} << 53) && k < (int64_t{1} << 53))
        check(qv::realOfText(text + "e0") == static_cast<double>(k), "real reads back a decimal");
}

void checkLeftRightMiddle(const std::string& s, int64_t n, int64_t p) {
    const int64_t len = qv::textLength(s);
    const std::string left = qv::leftOf(s, n), right = qv::rightOf(s, n);
    // The length is clamped into [0, len]: for len 5, n = 7 gives 5 and n = -1 gives 0.
    const int64_t expected = n <= 0 ? 0 : std::min(n, len);
    check(qv::textLength(left) == expected && s.compare(0, left.size(), left) == 0,
          "Left is a prefix of the clamped length");
    check(qv::textLength(right) == expected &&
              s.compare(s.size() - right.size(), right.size(), right) == 0,
          "Right is a suffix of the clamped length");
    // For len 5 and n 2, Left of 2 followed by Right of 3 must rebuild s exactly.
    if (n >= 0 && n <= len)
        check(qv::leftOf(s, n) + qv::rightOf(s, len - n) == s, "Left and Right make the text");

    const std::string mid = qv::middleOf(s, p, n);
    // p counts from 1, so p = 0 and p = len + 1 are both out of range.
    if (p < 1 || p > len || n <= 0) {
        check(mid.empty(), "Middle out of range is empty");
    } else {
        // For len 5 and p 2, rest is 4: positions 2 to 5 inclusive.
        const int64_t rest = len - p + 1;
        check(qv::textLength(mid) == std::min(n, rest), "Middle length");
        check(s.compare(static_cast<size_t>(p - 1), mid.size(), mid) == 0, "Middle bytes");
        if (n >= rest) check(mid == qv::rightOf(s, rest), "Middle to the end is a Right");
    }
}

void checkFind(const std::string& s, const std::string& t, int64_t from, int64_t before) {
    const std::vector<bool> starts = characterStarts(s);
    const int64_t len = qv::textLength(s);

    const int64_t found = qv::findText(s, t, from);
    // first is the byte where the search begins. A from below 1 starts at byte 0, a from past len
    // starts at the end, and otherwise from - 1 is used, so from 3 gives byte 2.
    const size_t first = from < 1 ? 0 : (from > len ? s.size() : static_cast<size_t>(from - 1));
    if (t.empty()) {
        // An empty t is found at position 1 whenever the search start lies inside the text, not at
        // `from`.
        check(found == (first < s.size() ? 1 : -1), "Find of an empty text");
    } else {
        check(found == -1 || (found >= 1 && found <= len), "Find lies within the text");
        // When nothing is found, end is the text's end, so the loop below proves that no
        // occurrence exists anywhere after first.
        const size_t end = found == -1 ? s.size() : static_cast<size_t>(found - 1);
        if (found != -1) {
            check(end >= first, "Find at or after from");
            check(occursWhole(s, starts, end, t), "Find really occurs, whole characters");
        }
        for (size_t i = first; i < end; ++i)
            check(!occursWhole(s, starts, i, t), "Find is the first occurrence");
        // Skipped at INT64_MAX so that found + 1 cannot overflow.
        if (found != -1 && found < INT64_MAX)
            check(qv::findText(s, t, found + 1) != found, "Find moves on");
    }

    const int64_t last = qv::findLastText(s, t, before);
    // Occurrences must lie wholly before byte before - 1. For example, before 4 gives limit 3, and
    // only the first 3 bytes are searched.
    const size_t limit = before <= 1 ? 0 : (before - 1 >= len ? s.size() : size_t(before - 1));
    const std::string range = s.substr(0, limit);
    if (t.empty()) {
        check(last == (limit > 0 ? 1 : -1), "Find last of an empty text");
    } else {
        check(last == -1 || (last >= 1 && last <= len), "Find last lies within the text");
        // lo is one byte past the found start, so the loop checks that no occurrence starts later
        // within the range.
        const size_t lo = last == -1 ? 0 : static_cast<size_t>(last);
        if (last != -1) {
            check(occursWhole(range, starts, static_cast<size_t>(last - 1), t),
                  "Find last wholly in range, whole characters");
        }
        for (size_t i = lo; i < limit; ++i)
            check(!occursWhole(range, starts, i, t), "Find last is the last occurrence");
        // With before at INT64_MAX the range is all of s, so both searches must agree on whether t
        // occurs at all.
        if (before == INT64_MAX)
            check((last == -1) == (qv::findText(s, t) == -1), "Find and Find last agree");
    }
}

void checkReplace(const std::string& s, const std::string& t, const std::string& r) {
    const std::string out = qv::replaceAll(s, t, r);
    check(qv::replaceAll(s, t, t) == s, "replacing t by t changes nothing");
    if (s.empty() || t.empty()) {
        check(out == s, "empty s or t: unchanged");
        return;
    }
    // An occurrence ends where a character of s ends, so Replace all equals
    // replacing each occurrence Find returns.
    std::string expected;
    // at is the 1-based position just after the last replaced occurrence. For s "a|b|", t "|" and
    // r "--": a match at 2 appends "a--" and sets at to 3; a match at 4 appends "b--" and sets at
    // to 5. Since 5 > 4, no tail is added.
    int64_t at = 1;
    for (int64_t pos; (pos = qv::findText(s, t, at)) != -1; at = pos + qv::textLength(t)) {
        expected.append(s, static_cast<size_t>(at - 1), static_cast<size_t>(pos - at));
        expected += r;
    }
    if (at <= qv::textLength(s)) expected.append(s, static_cast<size_t>(at - 1));
    check(out == expected, "Replace all replaces what Find finds");
}

// With characterWise, a separator counts only where a character of the text starts (patterns).
// Otherwise any byte offset counts (lines).
template <typename Splitter>
void checkSplit(const std::string& s, const std::string& separator, Splitter split,
                bool characterWise) {
    const qv::TextList pieces = split(s);
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) joined += separator;
        joined += pieces[i];
        // No piece holds a separator (for patterns: one that is not a trail byte;
        // a piece begins where a character of the text begins).
        const std::vector<bool> starts = characterStarts(pieces[i]);
        for (size_t j = 0; j < pieces[i].size(); ++j)
            check(!((!characterWise || starts[j]) && occursAt(pieces[i], j, separator)),
                  "a piece holds a separator");
    }
    // A final separator yields no trailing empty piece, so the expected join drops it; "a|b|"
    // gives "a|b". In "\x81|" the '|' is a trail byte, so nothing is dropped.
    const bool endsInSeparator =
        s.size() >= separator.size() &&
        s.compare(s.size() - separator.size(), separator.size(), separator) == 0 &&
        (!characterWise || characterStarts(s)[s.size() - separator.size()]);
    const std::string expected = endsInSeparator ? s.substr(0, s.size() - separator.size()) : s;
    check(joined == expected, "pieces joined give the text minus a final separator");
    // An empty text must give an empty list, not one empty piece.
    check(!s.empty() || pieces.empty(), "empty text gives no pieces");
}

void checkCharacters(const std::string& s) {
    const std::vector<bool> starts = characterStarts(s);
    const size_t last = qv::lastCharOffset(s);
    if (s.empty()) {
        check(last == 0, "last character of an empty text");
    } else {
        check(last < s.size() && starts[last], "last character begins at a character");
        check(last + qv::charLengthAt(s, last) == s.size(), "last character ends the text");
    }
    // In "\x81\\" the backslash is a trail byte, so endsWithChar must be false. '\x80' is outside
    // the lead range, so it is a character of its own.
    for (char c : {'\\', '|', '\x80', 'a'})
        check(qv::endsWithChar(s, c) == (!s.empty() && starts[s.size() - 1] && s.back() == c),
              "ends with a character, not a trail byte");
    const auto lead = [](char c) {
        return static_cast<unsigned char>(c) >= 0x81 && static_cast<unsigned char>(c) <= 0xFE;
    };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t i = 0; i < s.size(); ++i) {
        if (!starts[i]) continue;
        size_t expected = 1;
        // A lead byte that ends the text stays a one-byte character. Four bytes need a lead, a
        // digit, a lead and a digit all inside s: "\x81" "0" "\x81" "0" gives 4, while the same
        // text without the final "0" gives 2.
        if (lead(s[i]) && i + 1 < s.size()) {
            expected =
                (i + 3 < s.size() && digit(s[i + 1]) && lead(s[i + 2]) && digit(s[i + 3])) ? 4 : 2;
        }
        check(qv::charLengthAt(s, i) == expected, "0x81 to 0xFE lead, a digit after it four bytes");
        // A character of four bytes is one the codec reads as four bytes or none.
        const qv::DecodedChar d = qv::decodeCharAt(s, i);
        // The codec may refuse a character (length 0), but when it reads one, its length must
        // match the text layer's.
        check(d.length == 0 || d.length == expected, "the codec steps as the text layer");
    }
}

void checkCaseFolding(const std::string& s) {
    const std::vector<bool> starts = characterStarts(s);
    const std::string lower = qv::asciiLowerText(s), upper = qv::asciiUpperText(s);
    check(lower.size() == s.size() && upper.size() == s.size(), "folding keeps the length");
    check(characterStarts(lower) == starts && characterStarts(upper) == starts,
          "folding keeps the characters");
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Only a byte that starts a character is folded. In "\x81A" the 'A' is a trail byte and
        // stays as it is.
        const bool letterStart = starts[i] && qv::isAsciiLetter(c);
        check(lower[i] == (letterStart ? qv::asciiLower(c) : c), "lower folds letters only");
        check(upper[i] == (letterStart ? qv::asciiUpper(c) : c), "upper folds letters only");
    }
    check(qv::asciiLowerText(upper) == lower && qv::asciiUpperText(lower) == upper,
          "folding either way meets");
}

void checkSort(qv::TextList list) {
    qv::TextList reference = list;
    // Equal texts are identical, so an unstable sort still gives one definite reference order.
    std::sort(reference.begin(), reference.end(), byteLess);
    qv::sortTexts(list);
    check(list == reference, "sort is ascending unsigned byte order");
}

}  // namespace

// The order of the Consume calls fixes which input bytes feed which argument. Reordering them
// changes what every saved input tests.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string s = in.ConsumeRandomLengthString(256);
    const std::string t = in.ConsumeRandomLengthString(16);
    const std::string r = in.ConsumeRandomLengthString(16);
    const int64_t n = position(in, s.size());
    const int64_t p = position(in, s.size());
    const int64_t from = position(in, s.size());
    const int64_t before = position(in, s.size());
    const int64_t k = in.ConsumeIntegral<int64_t>();
    const std::string rest = in.ConsumeRemainingBytesAsString();

    checkHalfWidth(s);
    checkHalfWidth(rest);
    checkNumbers(k);
    checkLeftRightMiddle(s, n, p);
    checkFind(s, t, from, before);
    // from 1 and before INT64_MAX always reach the check that Find and Find last agree.
    checkFind(s, t, 1, INT64_MAX);
    checkReplace(s, t, r);
    checkSplit(s, "|", qv::splitPatterns, true);
    checkSplit(rest, "|", qv::splitPatterns, true);
    checkSplit(s, "\r\n", qv::splitLines, false);
    checkCharacters(s);
    checkCaseFolding(s);
    checkCaseFolding(rest);

    // Mixing pieces of rest with s, t and r gives the sort duplicates, prefixes and empty texts to
    // order.
    qv::TextList list = qv::splitPatterns(rest);
    list.push_back(s);
    list.push_back(t);
    list.push_back(r);
    checkSort(list);
    return 0;
}
