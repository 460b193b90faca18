// Drives the text codec with arbitrary bytes, read once as a text and once as
// UTF-16 units, each from a buffer of exactly its size (so AddressSanitizer
// catches a read past the end), and checks the round trips: a text that
// converts comes back byte for byte, UTF-16 without a lone surrogate converts
// and comes back unit for unit, and anything else is refused.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/text936.h"
#include "base/text_codec.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void checkText(std::string_view text) {
    // Stepping by the codec's characters: they are the text layer's characters,
    // and the text converts exactly when every step spells a character.
    bool spellsCharacters = true;
    for (size_t i = 0; i < text.size();) {
        const qv::DecodedChar d = qv::decodeCharAt(text, i);
        const size_t step = qv::charLengthAt(text, i);
        if (d.length == 0) spellsCharacters = false;
        check(d.length == 0 || d.length == step, "the codec's character is the text layer's");
        if (d.length != 0) {
            char bytes[4];
            const size_t n = qv::encodeChar(d.codePoint, bytes);
            check(n == d.length && std::memcmp(bytes, text.data() + i, n) == 0,
                  "a decoded character spells back into its bytes");
        }
        i += step;
    }
    const std::optional<std::u16string> wide = qv::toUtf16(text);
    check(wide.has_value() == spellsCharacters, "a text converts when its characters do");
    if (!wide) return;
    check(wide->size() <= text.size(), "UTF-16 has at most one unit per byte");
    const std::optional<std::string> back = qv::fromUtf16(*wide);
    check(back.has_value() && *back == text, "a text converts back into its bytes");
}

void checkUnits(const char16_t* units, size_t count) {
    bool wellFormed = true;
    for (size_t i = 0; i < count; ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            wellFormed = false;
        }
    }
    std::string text;
    const bool converted = qv::utf16ToText(units, count, text);
    check(converted == wellFormed, "UTF-16 converts unless it holds a lone surrogate");
    if (!converted) return;
    check(text.size() <= count * 4, "at most four bytes a unit");
    std::u16string back;
    check(qv::textToUtf16(text, back), "a converted text converts back");
    check(back.size() == count && std::equal(back.begin(), back.end(), units),
          "UTF-16 comes back unit for unit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<char[]> bytes(new char[size]);
    if (size) std::memcpy(bytes.get(), data, size);
    checkText(std::string_view(bytes.get(), size));

    const size_t count = size / 2;
    std::unique_ptr<char16_t[]> units(new char16_t[count]);
    for (size_t i = 0; i < count; ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    checkUnits(units.get(), count);
    return 0;
}
