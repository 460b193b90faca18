#include "features/workbench/exif_date.h"

#include <cstring>
#include <memory>
#include <vector>

namespace qv {

namespace {

constexpr uint16_t kExifIfdTag = 0x8769;
constexpr uint16_t kSubIfdsTag = 0x014A;
constexpr uint16_t kDateTimeOriginalTag = 0x9003;
constexpr uint16_t kAsciiType = 2;
constexpr size_t kDateLength = 19;  // "YYYY:MM:DD HH:MM:SS"
constexpr uint64_t kMostEntries = 1024;
constexpr uint64_t kMostSubIfds = 8;
// Reads beyond the head: a directory, a value, a window of segment headers.
constexpr int kMostReads = 256;
constexpr size_t kWindowBytes = 16 * 1024;

// The file's bytes through two buffers: the head (its first kExifHeadBytes,
// read at once on the first request) and a window of kWindowBytes at the
// last place read beyond it. Every request is checked against the file's size.
class Reader {
  public:
    explicit Reader(PhotoBytes& file) : file_(file), size_(file.size()) {}

    uint64_t size() const { return size_; }
    bool fits(uint64_t offset, uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    bool get(uint64_t offset, uint8_t* out, size_t length) {
        if (!fits(offset, length) || !loadHead()) return false;
        if (offset + length <= headLength_) {
            std::memcpy(out, head_.get() + offset, length);
            return true;
        }
        if (window_ && offset >= windowAt_ && offset + length <= windowAt_ + windowLength_) {
            std::memcpy(out, window_.get() + (offset - windowAt_), length);
            return true;
        }
        if (++reads_ > kMostReads) return false;
        if (length > kWindowBytes) return file_.read(offset, out, length);
        if (!window_) window_.reset(new uint8_t[kWindowBytes]);
        const uint64_t rest = size_ - offset;
        windowLength_ = rest < kWindowBytes ? static_cast<size_t>(rest) : kWindowBytes;
        windowAt_ = offset;
        if (!file_.read(offset, window_.get(), windowLength_)) {
            windowLength_ = 0;
            return false;
        }
        std::memcpy(out, window_.get(), length);
        return true;
    }

  private:
    bool loadHead() {
        if (headState_ == 0) {
            headLength_ = size_ < kExifHeadBytes ? static_cast<size_t>(size_) : kExifHeadBytes;
            head_.reset(new uint8_t[headLength_ ? headLength_ : 1]);
            headState_ = file_.read(0, head_.get(), headLength_) ? 1 : 2;
        }
        return headState_ == 1;
    }

    PhotoBytes& file_;
    const uint64_t size_;
    std::unique_ptr<uint8_t[]> head_;
    size_t headLength_ = 0;
    int headState_ = 0;  // 0 not read, 1 read, 2 unreadable
    std::unique_ptr<uint8_t[]> window_;
    uint64_t windowAt_ = 0;
    size_t windowLength_ = 0;
    int reads_ = 0;
};

class MemoryBytes : public PhotoBytes {
  public:
    MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, uint8_t* out, size_t length) override {
        if (offset > size_ || length > size_ - offset) return false;
        if (length > 0) std::memcpy(out, data_ + offset, length);
        return true;
    }

  private:
    const uint8_t* data_;
    size_t size_;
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
    if (!isCalendarDateTime(t)) return std::nullopt;
    return t;
}

// A TIFF structure at `base` of the file, reaching to `limit`: its byte
// order and offset size (4, or 8 in BigTIFF). Offsets are from `base`.
class Tiff {
  public:
    Tiff(Reader& reader, uint64_t base, uint64_t limit) : r_(reader), base_(base), limit_(limit) {}

    std::optional<DateTimeParts> date() {
        uint8_t header[16];
        if (!get(0, header, 8)) return std::nullopt;
        if (header[0] == 'I' && header[1] == 'I') {
            little_ = true;
        } else if (header[0] == 'M' && header[1] == 'M') {
            little_ = false;
        } else {
            return std::nullopt;
        }
        uint64_t ifd0;
        switch (u16(header + 2)) {
            case 42:      // TIFF
            case 0x4F52:  // Olympus ORF: "IIRO", "MMOR"
            case 0x5352:  // Olympus ORF: "IIRS"
            case 0x0055:  // Panasonic RW2: "IIU\0"
                ifd0 = u32(header + 4);
                break;
            case 43:  // BigTIFF: offset size 8, a reserved 0, then IFD0's offset
                if (u16(header + 4) != 8 || u16(header + 6) != 0 || !get(8, header + 8, 8))
                    return std::nullopt;
                big_ = true;
                ifd0 = u64(header + 8);
                break;
            default:
                return std::nullopt;
        }
        // The directories in the order exiftool gives their dates precedence:
        // IFD0, then those below it, breadth first; none twice.
        uint64_t queue[kMostDirectories];
        int queued = 0;
        const auto enqueue = [&](uint64_t offset) {
            if (offset == 0 || queued == kMostDirectories) return;
            for (int k = 0; k < queued; ++k)
                if (queue[k] == offset) return;
            queue[queued++] = offset;
        };
        enqueue(ifd0);
        for (int next = 0; next < queued; ++next) {
            if (std::optional<DateTimeParts> d = directory(queue[next], enqueue)) return d;
        }
        return std::nullopt;
    }

  private:
    size_t offsetSize() const { return big_ ? 8 : 4; }
    size_t entrySize() const { return big_ ? 20 : 12; }

    bool get(uint64_t offset, uint8_t* out, size_t length) {
        const uint64_t span = limit_ - base_;
        if (offset > span || length > span - offset) return false;
        return r_.get(base_ + offset, out, length);
    }
    uint16_t u16(const uint8_t* p) const {
        return little_ ? static_cast<uint16_t>(p[0] | p[1] << 8)
                       : static_cast<uint16_t>(p[0] << 8 | p[1]);
    }
    uint32_t u32(const uint8_t* p) const {
        const uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
        return little_ ? b0 | b1 << 8 | b2 << 16 | b3 << 24 : b0 << 24 | b1 << 16 | b2 << 8 | b3;
    }
    uint64_t u64(const uint8_t* p) const {
        const uint64_t a = u32(p), b = u32(p + 4);
        return little_ ? a | b << 32 : a << 32 | b;
    }
    uint64_t offsetAt(const uint8_t* p) const { return big_ ? u64(p) : u32(p); }

    // The offsets an entry of a pointer tag holds (LONG or IFD, in BigTIFF
    // also LONG8 or IFD8), inline or where the entry points.
    template <typename Enqueue>
    void pointers(const uint8_t* entry, uint64_t most, Enqueue& enqueue) {
        const uint16_t type = u16(entry + 2);
        size_t size;
        if (type == 4 || type == 13) {
            size = 4;
        } else if (big_ && (type == 16 || type == 18)) {
            size = 8;
        } else {
            return;
        }
        uint64_t count = big_ ? u64(entry + 4) : u32(entry + 4);
        if (count > most) count = most;
        const uint8_t* field = entry + 4 + offsetSize();
        uint8_t values[kMostSubIfds * 8];
        const uint8_t* at = field;
        if (count * size > offsetSize()) {
            if (!get(offsetAt(field), values, static_cast<size_t>(count * size))) return;
            at = values;
        }
        for (uint64_t k = 0; k < count; ++k)
            enqueue(size == 8 ? u64(at + k * 8) : static_cast<uint64_t>(u32(at + k * 4)));
    }

    // The date in the directory at `offset`, or nothing; the directories it
    // points to are queued.
    template <typename Enqueue>
    std::optional<DateTimeParts> directory(uint64_t offset, Enqueue& enqueue) {
        uint8_t countBytes[8];
        const size_t countSize = big_ ? 8 : 2;
        if (!get(offset, countBytes, countSize)) return std::nullopt;
        const uint64_t declared = big_ ? u64(countBytes) : u16(countBytes);
        // The entries that lie within the data, at most kMostEntries.
        const uint64_t first = offset + countSize;
        const uint64_t span = limit_ - base_;
        const uint64_t room = first <= span ? (span - first) / entrySize() : 0;
        uint64_t count = declared < kMostEntries ? declared : kMostEntries;
        if (count > room) count = room;
        entries_.resize(static_cast<size_t>(count * entrySize()));
        if (count > 0 && !get(first, entries_.data(), entries_.size())) return std::nullopt;
        std::optional<DateTimeParts> date;
        for (uint64_t k = 0; k < count; ++k) {
            const uint8_t* entry = entries_.data() + k * entrySize();
            const uint16_t tag = u16(entry);
            if (tag == kDateTimeOriginalTag && !date) {
                const uint64_t length = big_ ? u64(entry + 4) : u32(entry + 4);
                uint8_t text[kDateLength];
                // Nineteen bytes or more never fit the entry: they lie at its offset.
                if (u16(entry + 2) == kAsciiType && length >= kDateLength &&
                    get(offsetAt(entry + 4 + offsetSize()), text, kDateLength))
                    date = dateOf(text);
            } else if (tag == kExifIfdTag) {
                pointers(entry, 1, enqueue);
            } else if (tag == kSubIfdsTag) {
                pointers(entry, kMostSubIfds, enqueue);
            }
        }
        if (date) return date;
        // The next IFD of the chain, when the whole directory is there.
        uint8_t next[8];
        if (count == declared && get(first + count * entrySize(), next, offsetSize()))
            enqueue(offsetAt(next));
        return std::nullopt;
    }

    Reader& r_;
    const uint64_t base_;
    const uint64_t limit_;
    bool little_ = true;
    bool big_ = false;
    std::vector<uint8_t> entries_;
};

// A JPEG's segments, walked by their lengths up to the start of the scan;
// the first Exif segment with a date gives it.
std::optional<DateTimeParts> fromJpeg(Reader& r) {
    static const uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    uint64_t at = 2;  // after the start of image, FF D8
    // Each step moves forward by at least one byte, and there are at most
    // kMostSegments of them.
    for (int step = 0; step < kMostSegments; ++step) {
        uint8_t b[10];
        if (!r.get(at, b, 2)) return std::nullopt;
        if (b[0] != 0xFF) return std::nullopt;
        const uint8_t marker = b[1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;  // markers without a length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end of image, scan data
        if (!r.get(at + 2, b + 2, 2)) return std::nullopt;
        const uint64_t length = static_cast<uint64_t>(b[2] << 8 | b[3]);
        if (length < 2) return std::nullopt;
        const uint64_t body = at + 4;
        const uint64_t end = at + 2 + length;
        if (marker == 0xE1 && length - 2 >= sizeof kExifHeader &&
            r.get(body, b + 4, sizeof kExifHeader) &&
            std::memcmp(b + 4, kExifHeader, sizeof kExifHeader) == 0) {
            // The segment may be cut short by the end of the file: read what is there.
            const uint64_t limit = end < r.size() ? end : r.size();
            if (std::optional<DateTimeParts> d = Tiff(r, body + 6, limit).date()) return d;
        }
        at = end;
    }
    return std::nullopt;
}

}  // namespace

bool isCalendarDateTime(const DateTimeParts& t) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    const int days = kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0);
    return t.day >= 1 && t.day <= days && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 &&
           t.minute <= 59 && t.second >= 0 && t.second <= 60;
}

std::optional<DateTimeParts> photoTakenDate(PhotoBytes& file) {
    Reader r(file);
    uint8_t magic[2];
    if (r.size() < 4 || !r.get(0, magic, 2)) return std::nullopt;
    if (magic[0] == 0xFF && magic[1] == 0xD8) return fromJpeg(r);
    return Tiff(r, 0, r.size()).date();
}

std::optional<DateTimeParts> photoTakenDate(const uint8_t* data, size_t size) {
    if (data == nullptr) return std::nullopt;
    MemoryBytes bytes(data, size);
    return photoTakenDate(bytes);
}

}  // namespace qv
