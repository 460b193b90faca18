// The photo date read from hand-made Exif data: JPEG and TIFF files in both
// byte orders, then damaged ones (cut short at every length, offsets out of
// the file, directories that point at themselves, wrong types and dates,
// days no month has), reads bounded on large and looping files; and the
// photos exiftool, libtiff's tools and ImageMagick made, against exiftool.
#include "features/workbench/exif_date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "photo_date_judge.h"

namespace qv {
namespace {

using Bytes = std::vector<uint8_t>;

// A TIFF structure: header, IFD0 with a few entries and the Exif pointer,
// then the Exif IFD with DateTimeOriginal and the date's 20 bytes.
struct TiffBuilder {
    bool little = true;
    std::string date = "2025:04:01 14:30:12";
    uint16_t dateType = 2;
    uint32_t dateCount = 20;
    uint16_t dateTag = 0x9003;
    bool withExifPointer = true;
    int64_t exifOffsetOverride = -1;  // the Exif pointer's value, when set
    int64_t dateOffsetOverride = -1;

    void u16(Bytes& b, uint16_t v) const {
        if (little) {
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(v >> 8));
        } else {
            b.push_back(static_cast<uint8_t>(v >> 8));
            b.push_back(static_cast<uint8_t>(v));
        }
    }
    void u32(Bytes& b, uint32_t v) const {
        if (little) {
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
        } else {
            for (int k = 3; k >= 0; --k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
        }
    }
    void entry(Bytes& b, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) const {
        u16(b, tag);
        u16(b, type);
        u32(b, count);
        u32(b, value);
    }
    Bytes build() const {
        Bytes b;
        b.push_back(little ? 'I' : 'M');
        b.push_back(little ? 'I' : 'M');
        u16(b, 42);
        u32(b, 8);
        // IFD0 at 8: Make (ASCII, 4 bytes inline), Orientation, and the Exif pointer.
        const uint16_t entries0 = withExifPointer ? 3 : 2;
        const uint32_t exifIfd = 8 + 2 + entries0 * 12 + 4;
        u16(b, entries0);
        entry(b, 0x010F, 2, 4, little ? 0x00584F46u : 0x464F5800u);  // "FOX"
        entry(b, 0x0112, 3, 1, 1);
        if (withExifPointer)
            entry(b, 0x8769, 4, 1,
                  exifOffsetOverride >= 0 ? static_cast<uint32_t>(exifOffsetOverride) : exifIfd);
        u32(b, 0);
        // Exif IFD: ExposureTime, DateTimeOriginal, DateTimeDigitized.
        const uint32_t dateAt = exifIfd + 2 + 3 * 12 + 4;
        u16(b, 3);
        entry(b, 0x829A, 5, 1, dateAt + 20);
        entry(b, dateTag, dateType, dateCount,
              dateOffsetOverride >= 0 ? static_cast<uint32_t>(dateOffsetOverride) : dateAt);
        entry(b, 0x9004, 2, 20, dateAt);
        u32(b, 0);
        b.insert(b.end(), date.begin(), date.end());
        b.push_back(0);
        u32(b, 1);
        u32(b, 250);
        return b;
    }
};

// A JPEG: SOI, an APP0 JFIF segment, an XMP APP1 segment, the Exif APP1
// segment, then a quantization table and the start of the scan.
Bytes jpegOf(const Bytes& tiff) {
    Bytes b{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    const std::string xmp = "http://ns.adobe.com/xap/1.0/";
    b.insert(b.end(), {0xFF, 0xE1, 0x00, static_cast<uint8_t>(2 + xmp.size() + 1)});
    b.insert(b.end(), xmp.begin(), xmp.end());
    b.push_back(0);
    const size_t length = 2 + 6 + tiff.size();
    b.insert(b.end(), {0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length),
                       'E', 'x', 'i', 'f', 0, 0});
    b.insert(b.end(), tiff.begin(), tiff.end());
    b.insert(b.end(), {0xFF, 0xDB, 0x00, 0x04, 0x00, 0x01, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34});
    return b;
}

std::optional<DateTimeParts> read(const Bytes& b) {
    // A copy of exactly the given size, so that AddressSanitizer sees a read past it.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[b.size() ? b.size() : 1]);
    std::copy(b.begin(), b.end(), copy.get());
    return photoTakenDate(copy.get(), b.size());
}

void expectDate(const std::optional<DateTimeParts>& d, int y, int mo, int day, int h, int mi,
                int s) {
    ASSERT_TRUE(d);
    EXPECT_EQ(d->year, y);
    EXPECT_EQ(d->month, mo);
    EXPECT_EQ(d->day, day);
    EXPECT_EQ(d->hour, h);
    EXPECT_EQ(d->minute, mi);
    EXPECT_EQ(d->second, s);
}

TEST(ExifDate, JpegAndTiffInBothByteOrders) {
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        TiffBuilder t;
        t.little = little;
        expectDate(read(t.build()), 2025, 4, 1, 14, 30, 12);
        expectDate(read(jpegOf(t.build())), 2025, 4, 1, 14, 30, 12);
        t.date = "1999-12-31 23:59:59";  // some writers use dashes
        expectDate(read(jpegOf(t.build())), 1999, 12, 31, 23, 59, 59);
    }
}

TEST(ExifDate, CutShortAtEveryLengthNeverReadsPastTheEnd) {
    for (bool jpeg : {false, true}) {
        TiffBuilder t;
        const Bytes whole = jpeg ? jpegOf(t.build()) : t.build();
        const std::string& date = t.date;
        // The date's last byte: where the first full reading becomes possible.
        size_t dateEnd = 0;
        for (size_t k = 0; k + date.size() <= whole.size(); ++k)
            if (std::equal(date.begin(), date.end(), whole.begin() + static_cast<long>(k))) {
                dateEnd = k + date.size();
                break;
            }
        ASSERT_GT(dateEnd, 0u);
        for (size_t n = 0; n <= whole.size(); ++n) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(n));
            const std::optional<DateTimeParts> d = read(cut);
            EXPECT_EQ(d.has_value(), n >= dateEnd) << (jpeg ? "jpeg " : "tiff ") << n;
        }
    }
}

TEST(ExifDate, DamagedDataGivesNothing) {
    struct Case {
        const char* what;
        TiffBuilder t;
    } cases[] = {
        {"no Exif pointer",
         [] {
             TiffBuilder t;
             t.withExifPointer = false;
             return t;
         }()},
        {"Exif pointer at IFD0 itself",
         [] {
             TiffBuilder t;
             t.exifOffsetOverride = 8;
             return t;
         }()},
        {"Exif pointer out of the file",
         [] {
             TiffBuilder t;
             t.exifOffsetOverride = 0xFFFFFFF0;
             return t;
         }()},
        {"date offset out of the file",
         [] {
             TiffBuilder t;
             t.dateOffsetOverride = 0xFFFFFFFF;
             return t;
         }()},
        {"date offset at the very end",
         [] {
             TiffBuilder t;
             t.dateOffsetOverride = 120;
             return t;
         }()},
        {"date not ASCII",
         [] {
             TiffBuilder t;
             t.dateType = 7;
             return t;
         }()},
        {"date too short",
         [] {
             TiffBuilder t;
             t.dateCount = 10;
             return t;
         }()},
        {"only DateTimeDigitized",
         [] {
             TiffBuilder t;
             t.dateTag = 0x9005;
             return t;
         }()},
        {"clock never set",
         [] {
             TiffBuilder t;
             t.date = "0000:00:00 00:00:00";
             return t;
         }()},
        {"blank date",
         [] {
             TiffBuilder t;
             t.date = "                   ";
             return t;
         }()},
        {"month 13",
         [] {
             TiffBuilder t;
             t.date = "2025:13:01 14:30:12";
             return t;
         }()},
        {"hour 24",
         [] {
             TiffBuilder t;
             t.date = "2025:04:01 24:30:12";
             return t;
         }()},
        {"letters",
         [] {
             TiffBuilder t;
             t.date = "2025:O4:01 14:30:12";
             return t;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(read(c.t.build()));
        EXPECT_FALSE(read(jpegOf(c.t.build())));
    }
}

TEST(ExifDate, BrokenFilesAroundTheExifData) {
    const Bytes tiff = TiffBuilder().build();
    Bytes wrongMagic = tiff;
    wrongMagic[2] = 44;  // 43 is BigTIFF's
    Bytes mixedOrder = tiff;
    mixedOrder[1] = 'M';
    // IFD0 without the Exif pointer claims 65,535 entries: the walk stops at the end.
    TiffBuilder noPointer;
    noPointer.withExifPointer = false;
    Bytes hugeCount = noPointer.build();
    hugeCount[8] = 0xFF;
    hugeCount[9] = 0xFF;
    Bytes jpegZeroLength = jpegOf(tiff);
    jpegZeroLength[4] = 0;
    jpegZeroLength[5] = 0;
    Bytes jpegNoMarker = jpegOf(tiff);
    jpegNoMarker[2] = 0x00;
    Bytes jpegScanFirst{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
    const Bytes afterScan = jpegOf(tiff);
    jpegScanFirst.insert(jpegScanFirst.end(), afterScan.begin() + 2, afterScan.end());
    Bytes notExif = jpegOf(tiff);  // "Exif\0\0" misspelled: another APP1 segment
    for (size_t k = 0; k + 4 < notExif.size(); ++k)
        if (notExif[k] == 'E' && notExif[k + 1] == 'x' && notExif[k + 2] == 'i')
            notExif[k + 3] = 'F';
    for (const Bytes* b : {&wrongMagic, &mixedOrder, &hugeCount, &jpegZeroLength, &jpegNoMarker,
                           &jpegScanFirst, &notExif})
        EXPECT_FALSE(read(*b)) << (b - &wrongMagic);
    EXPECT_FALSE(read(Bytes{}));
    EXPECT_FALSE(photoTakenDate(nullptr, 10));
    // Fill bytes before a marker are allowed.
    Bytes filled = jpegOf(tiff);
    filled.insert(filled.begin() + 2, {0xFF, 0xFF});
    expectDate(read(filled), 2025, 4, 1, 14, 30, 12);
}

TEST(ExifDate, OnlyDaysTheCalendarHas) {
    struct Case {
        const char* date;
        bool valid;
    } cases[] = {
        {"2023:02:30 10:00:00", false}, {"2023:04:31 10:00:00", false},
        {"1900:02:29 10:00:00", false},  // a century is a leap year only every 400 years
        {"2023:02:29 10:00:00", false}, {"2023:06:31 10:00:00", false},
        {"2023:09:31 10:00:00", false}, {"2023:11:31 10:00:00", false},
        {"2023:01:32 10:00:00", false}, {"2023:01:00 10:00:00", false},
        {"2000:02:29 10:00:00", true},  {"2024:02:29 10:00:00", true},
        {"2023:02:28 23:59:59", true},  {"2023:12:31 00:00:00", true},
        {"2023:04:30 10:00:00", true},  {"2016:12:31 23:59:60", true},  // a leap second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        TiffBuilder t;
        t.date = c.date;
        EXPECT_EQ(read(t.build()).has_value(), c.valid);
        EXPECT_EQ(read(jpegOf(t.build())).has_value(), c.valid);
    }
}

// A file of `size` bytes whose contents come from a function of the offset,
// counting the reads made.
class CountingBytes : public PhotoBytes {
  public:
    CountingBytes(const Bytes& start, uint64_t size) : start_(start), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, uint8_t* out, size_t length) override {
        ++reads;
        EXPECT_LE(offset + length, size_);
        for (size_t k = 0; k < length; ++k) out[k] = byteAt(offset + k);
        return true;
    }
    void put(uint64_t at, const Bytes& bytes) { patches_.push_back({at, bytes}); }
    int reads = 0;

  private:
    uint8_t byteAt(uint64_t at) const {
        for (const auto& [where, bytes] : patches_)
            if (at >= where && at < where + bytes.size()) return bytes[at - where];
        return at < start_.size() ? start_[at] : 0xFF;
    }
    Bytes start_;
    uint64_t size_;
    std::vector<std::pair<uint64_t, Bytes>> patches_;
};

TEST(ExifDate, DirectoriesFarInTheFileAreReadWhereTheyLie) {
    // A 5 GB TIFF (BigTIFF offsets beyond 4 GiB too) whose IFD0 lies at its
    // end, as libtiff writes it after the pixels: three reads beyond the head.
    const Bytes small = TiffBuilder().build();
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "BigTIFF" : "TIFF");
        const uint64_t size = 5000000000ull;
        const uint64_t at = big ? size - 4096 : 0xFFFF0000u;
        // The same directories, moved to `at` (offsets shifted by at - 8).
        Bytes moved(small.begin() + 8, small.end());
        const uint32_t shift = static_cast<uint32_t>(at - 8);
        const auto bump = [&](size_t where) {
            uint32_t v = moved[where] | moved[where + 1] << 8 | moved[where + 2] << 16 |
                         static_cast<uint32_t>(moved[where + 3]) << 24;
            v += shift;
            for (int k = 0; k < 4; ++k) moved[where + k] = static_cast<uint8_t>(v >> (8 * k));
        };
        Bytes header;
        if (big) {
            // BigTIFF: its own directories, built here: IFD0 with the Exif
            // pointer (IFD8), the Exif IFD with the date, then the date.
            auto le = [](Bytes& b, uint64_t v, int n) {
                for (int k = 0; k < n; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
            };
            header = {'I', 'I', 43, 0, 8, 0, 0, 0};
            le(header, at, 8);
            moved.clear();
            for (const auto& [value, n] : std::vector<std::pair<uint64_t, int>>{
                     {1, 8}, {0x8769, 2}, {18, 2}, {1, 8}, {at + 36, 8}, {0, 8},  // IFD0
                     {1, 8}, {0x9003, 2}, {2, 2}, {20, 8}, {at + 72, 8}, {0, 8}})  // Exif IFD
                le(moved, value, n);
            const std::string date = "2031:01:02 03:04:05";
            moved.insert(moved.end(), date.begin(), date.end());
            moved.push_back(0);
        } else {
            header = {'I', 'I', 42, 0};
            for (int k = 0; k < 4; ++k) header.push_back(static_cast<uint8_t>(at >> (8 * k)));
            bump(2 + 2 * 12 + 8);               // the Exif pointer's value in IFD0
            bump(2 + 3 * 12 + 4 + 2 + 8);       // ExposureTime's offset
            bump(2 + 3 * 12 + 4 + 2 + 12 + 8);  // DateTimeOriginal's offset
            bump(2 + 3 * 12 + 4 + 2 + 24 + 8);  // DateTimeDigitized's offset
        }
        CountingBytes file(header, size);
        file.put(at, moved);
        const std::optional<DateTimeParts> d = photoTakenDate(file);
        if (big) {
            expectDate(d, 2031, 1, 2, 3, 4, 5);
        } else {
            expectDate(d, 2025, 4, 1, 14, 30, 12);
        }
        EXPECT_LE(file.reads, 4);
    }
}

TEST(ExifDate, LoopsAndEndlessSegmentsEndAfterFewReads) {
    // A JPEG whose segments are 100 bytes each, one after another.
    Bytes segments(2 + 100 * 3000, 0);
    segments[0] = 0xFF;
    segments[1] = 0xD8;
    for (size_t at = 2; at + 4 <= segments.size(); at += 100) {
        segments[at] = 0xFF;
        segments[at + 1] = 0xE5;
        segments[at + 3] = 98;
    }
    struct Case {
        const char* what;
        Bytes start;
        uint64_t size;
    } cases[] = {
        // IFD0 at 8 with no entries, whose next IFD is itself.
        {"a directory that is its own next", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0}, 1 << 20},
        // A JPEG of a billion bytes of fill bytes (0xFF) after its start.
        {"fill bytes without end", {0xFF, 0xD8}, 1000000000},
        {"short segments one after another", segments, segments.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingBytes file(c.start, c.size);
        EXPECT_FALSE(photoTakenDate(file));
        EXPECT_LE(file.reads, 20);
    }
}

TEST(ExifDate, PhotosOfEveryLayoutAsExiftoolReadsThem) {
    const std::string folder = QV_TEST_PHOTOS_DIR;
    if (std::ifstream(folder + "/no-exiftool"))
        GTEST_SKIP() << "exiftool is not installed (tests/workbench/make_photos.sh)";
    qvtest::expectPhotoDatesAsExiftoolReadsThem(folder, "/", [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return read(bytes);
    });
}

}  // namespace
}  // namespace qv
