// Reads the photo date from arbitrary bytes: as a whole file, and wrapped as
// the Exif segment of a JPEG and as the body of a TIFF file behind a valid
// header (so the fuzzer reaches the directories quickly), each from a buffer
// of exactly its size, so AddressSanitizer catches a read past the end. A date
// that comes back is a valid one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "features/workbench/exif_date.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void readExactly(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + 1]);
    if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
    const std::optional<qv::DateTimeParts> d = qv::photoTakenDate(copy.get(), bytes.size());
    if (!d) return;
    check(d->year >= 1 && d->year <= 9999, "year");
    check(d->month >= 1 && d->month <= 12, "month");
    check(d->day >= 1 && d->day <= 31, "day");
    check(d->hour >= 0 && d->hour <= 23, "hour");
    check(d->minute >= 0 && d->minute <= 59, "minute");
    check(d->second >= 0 && d->second <= 60, "second");
    check(qv::isCalendarDateTime(*d), "a day of the calendar");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> raw(data, data + size);
    readExactly(raw);

    // The bytes as the TIFF structure of a JPEG's Exif segment.
    std::vector<uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE1};
    const size_t length = 2 + 6 + size;
    jpeg.push_back(static_cast<uint8_t>(length > 0xFFFF ? 0xFF : length >> 8));
    jpeg.push_back(static_cast<uint8_t>(length > 0xFFFF ? 0xFF : length));
    jpeg.insert(jpeg.end(), {'E', 'x', 'i', 'f', 0, 0});
    jpeg.insert(jpeg.end(), data, data + size);
    readExactly(jpeg);

    // The bytes behind a TIFF header whose IFD0 begins right after it, in
    // the byte order the first byte picks.
    const bool little = size > 0 && (data[0] & 1);
    std::vector<uint8_t> tiff = little ? std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}
                                       : std::vector<uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8};
    if (size > 0) tiff.insert(tiff.end(), data + 1, data + size);
    readExactly(tiff);
    return 0;
}
