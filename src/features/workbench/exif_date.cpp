#include "features/workbench/exif_date.h"

namespace qv {

namespace {

constexpr uint16_t kExifIfdTag = 0x8769;
constexpr uint16_t kDateTimeOriginalTag = 0x9003;
constexpr uint16_t kAsciiType = 2;
constexpr size_t kDateLength = 19;  // "YYYY:MM:DD HH:MM:SS"
constexpr size_t kEntrySize = 12;
constexpr uint32_t kMostEntries = 1024;

// A TIFF structure: its bytes and byte order. Every read checks its bounds.
class Tiff {
  public:
    Tiff(const uint8_t* data, size_t size, bool little)
        : data_(data), size_(size), little_(little) {}

    bool fits(uint64_t offset, uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    uint16_t u16(size_t at) const {
        return little_ ? static_cast<uint16_t>(data_[at] | data_[at + 1] << 8)
                       : static_cast<uint16_t>(data_[at] << 8 | data_[at + 1]);
    }
    uint32_t u32(size_t at) const {
        const uint32_t b0 = data_[at], b1 = data_[at + 1], b2 = data_[at + 2], b3 = data_[at + 3];
        return little_ ? b0 | b1 << 8 | b2 << 16 | b3 << 24 : b0 << 24 | b1 << 16 | b2 << 8 | b3;
    }
    const uint8_t* at(size_t offset) const { return data_ + offset; }

    // The offset of the entry with `tag` in the directory at `ifd`, or nothing.
    std::optional<size_t> find(uint32_t ifd, uint16_t tag) const {
        if (!fits(ifd, 2)) return std::nullopt;
        uint32_t count = u16(ifd);
        if (count > kMostEntries) count = kMostEntries;
        for (uint32_t k = 0; k < count; ++k) {
            const uint64_t entry = uint64_t{ifd} + 2 + uint64_t{k} * kEntrySize;
            if (!fits(entry, kEntrySize)) return std::nullopt;
            if (u16(static_cast<size_t>(entry)) == tag) return static_cast<size_t>(entry);
        }
        return std::nullopt;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    bool little_;
};

int digitsAt(const uint8_t* s, size_t count) {
    int value = 0;
    for (size_t k = 0; k < count; ++k) {
        if (s[k] < '0' || s[k] > '9') return -1;
        value = value * 10 + (s[k] - '0');
    }
    return value;
}

std::optional<DateTimeParts> dateOf(const uint8_t* s) {
    // YYYY:MM:DD HH:MM:SS (some writers put "-" or "/" into the date).
    const auto dateSeparator = [](uint8_t c) { return c == ':' || c == '-' || c == '/'; };
    if (!dateSeparator(s[4]) || !dateSeparator(s[7]) || s[10] != ' ' || s[13] != ':' ||
        s[16] != ':')
        return std::nullopt;
    DateTimeParts t;
    t.year = digitsAt(s, 4);
    t.month = digitsAt(s + 5, 2);
    t.day = digitsAt(s + 8, 2);
    t.hour = digitsAt(s + 11, 2);
    t.minute = digitsAt(s + 14, 2);
    t.second = digitsAt(s + 17, 2);
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 ||
        t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 60)
        return std::nullopt;
    return t;
}

std::optional<DateTimeParts> fromTiff(const uint8_t* data, size_t size) {
    if (size < 8) return std::nullopt;
    bool little;
    if (data[0] == 'I' && data[1] == 'I') {
        little = true;
    } else if (data[0] == 'M' && data[1] == 'M') {
        little = false;
    } else {
        return std::nullopt;
    }
    const Tiff tiff(data, size, little);
    if (tiff.u16(2) != 42) return std::nullopt;
    const uint32_t ifd0 = tiff.u32(4);
    const std::optional<size_t> pointer = tiff.find(ifd0, kExifIfdTag);
    if (!pointer) return std::nullopt;
    const uint32_t exifIfd = tiff.u32(*pointer + 8);
    if (exifIfd == ifd0) return std::nullopt;  // a directory that points at itself
    const std::optional<size_t> entry = tiff.find(exifIfd, kDateTimeOriginalTag);
    if (!entry) return std::nullopt;
    const uint16_t type = tiff.u16(*entry + 2);
    const uint32_t count = tiff.u32(*entry + 4);
    if (type != kAsciiType || count < kDateLength) return std::nullopt;
    // A value of more than four bytes lies at the offset the entry gives.
    const uint32_t offset = tiff.u32(*entry + 8);
    if (!tiff.fits(offset, kDateLength)) return std::nullopt;
    return dateOf(tiff.at(offset));
}

std::optional<DateTimeParts> fromJpeg(const uint8_t* data, size_t size) {
    static const uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    size_t at = 2;  // after the start of image, FF D8
    // Each step moves forward by at least two bytes, so the walk ends.
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return std::nullopt;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;  // markers without a length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end of image, scan data
        const size_t length = static_cast<size_t>(data[at + 2] << 8 | data[at + 3]);
        if (length < 2) return std::nullopt;
        const size_t body = at + 4;
        const size_t bodyLength = length - 2;
        if (marker == 0xE1 && bodyLength >= sizeof kExifHeader &&
            body + sizeof kExifHeader <= size) {
            bool exif = true;
            for (size_t k = 0; k < sizeof kExifHeader; ++k)
                exif = exif && data[body + k] == kExifHeader[k];
            if (exif) {
                const size_t tiff = body + sizeof kExifHeader;
                // The segment may be cut short by the buffer: read what is there.
                const size_t end = body + bodyLength < size ? body + bodyLength : size;
                return fromTiff(data + tiff, end - tiff);
            }
        }
        at = body + bodyLength;
    }
    return std::nullopt;
}

}  // namespace

std::optional<DateTimeParts> photoTakenDate(const uint8_t* data, size_t size) {
    if (data == nullptr || size < 4) return std::nullopt;
    if (data[0] == 0xFF && data[1] == 0xD8) return fromJpeg(data, size);
    return fromTiff(data, size);
}

}  // namespace qv
