// The photo date read from hand-made Exif data: JPEG and TIFF files in both
// byte orders, then damaged ones (cut short at every length, offsets out of
// the file, directories that point at themselves, wrong types and dates).
#include "features/workbench/exif_date.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    wrongMagic[2] = 43;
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

}  // namespace
}  // namespace qv
