// Test texts written as code points: U"Ωμέγα" becomes the program's bytes
// through the codec, so a case can name characters that code page 936 has no
// spelling for without writing their four-byte codes by hand.
#pragma once

#include <string>
#include <string_view>

#include "base/text_codec.h"

namespace qvtest {

inline std::string textOf(std::u32string_view codePoints) {
    std::string out;
    for (char32_t c : codePoints) {
        char bytes[4];
        out.append(bytes, qv::encodeChar(c, bytes));
    }
    return out;
}

}  // namespace qvtest
