// A build-time check, compiled into the portable core of every build (the
// Windows program, the native tests, the fuzz targets): narrow literals hold
// code-page-936 bytes (docs/text-storage.md). A build whose literals are
// anything else does not compile.
#include <cstddef>

namespace qv {
namespace {

template <std::size_t N, std::size_t M>
constexpr bool sameBytes(const char (&a)[N], const char (&b)[M]) {
    if (N != M) return false;
    for (std::size_t i = 0; i < N; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// 年 C4 EA, 假 BC D9, “ A1 B0, and 乗 81 5C, whose trail byte is a backslash.
static_assert(sameBytes("年假“乗", "\xC4\xEA\xBC\xD9\xA1\xB0\x81\x5C"),
              "narrow literals must be code-page-936 bytes");
static_assert(sameBytes("\x81"
                        "a",
                        "\201a"),
              "two spellings of the bytes 81 61");

}  // namespace
}  // namespace qv
