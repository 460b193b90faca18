// Drives the skin library's skin file reader with arbitrary bytes (a heap
// block of exactly their size) and checks what holds for any input: the
// reader stays inside the data, the face is a terminated text, the numbers
// stay in their ranges, and data without the header leaves the defaults.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "winui/skin/skin_format.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(copy.get(), data, size);
    QvSkin skin, defaults;
    qvskin_defaults(&defaults);
    const int accepted = qvskin_parse(copy.get(), static_cast<long>(size), &skin);
    check(std::memchr(skin.face, 0, sizeof(skin.face)) != nullptr, "face is terminated");
    check(skin.fontSize >= 6 && skin.fontSize <= 72, "font size in range");
    check(skin.corner >= 0 && skin.corner <= 12, "corner in range");
    for (int i = 0; i < QVSKIN_COLOR_COUNT; ++i)
        check(skin.color[i] <= 0xFFFFFFul, "colour in range");
    if (!accepted)
        check(std::memcmp(&skin, &defaults, sizeof(skin)) == 0,
              "a refused file leaves the defaults");
    // With the header in front, the same bytes are always a skin file.
    const char header[] = "QVSKIN 1\n";
    const std::size_t n = sizeof(header) - 1 + size;
    std::unique_ptr<unsigned char[]> framed(new unsigned char[n]);
    std::memcpy(framed.get(), header, sizeof(header) - 1);
    if (size) std::memcpy(framed.get() + sizeof(header) - 1, data, size);
    check(
        qvskin_parse(framed.get(), static_cast<long>(n), &skin) == (n <= QVSKIN_MAX_BYTES ? 1 : 0),
        "header makes a skin file");
    return 0;
}
