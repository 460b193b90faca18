// The date a photo was taken, read from its Exif data: the DateTimeOriginal
// field (tag 0x9003), in a JPEG file (the TIFF structure in an APP1
// "Exif\0\0" segment, wherever it follows other segments) or a TIFF-based file
// (TIFF "II*\0" / "MM\0*", BigTIFF "II+\0" / "MM\0+", and the raw formats of
// many cameras: Olympus ORF "IIRO" / "IIRS" / "MMOR", Panasonic RW2 "IIU\0").
// As exiftool does, the date in IFD0 comes first, then the directories below
// it: the Exif directory, the sub-IFDs (an Exif pointer may be there only)
// and the chain of further IFDs.
//
// The bytes come from a file nobody vouches for. The reader reads where the
// offsets point (TIFF files keep their directories after the pixels), checks
// every offset against the file's size (and a JPEG's Exif data against its
// segment), reads each directory once (at most kMostDirectories of them, each
// of at most 1,024 entries), walks at most kMostSegments JPEG segments and
// makes a bounded number of reads, so it ends on every input. A value that is
// not a date and time of the calendar ("YYYY:MM:DD HH:MM:SS", as cameras write
// it; not "0000:00:00 00:00:00" when the clock was not set, nor 2023:02:30)
// gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "features/workbench/date_time_parts.h"

namespace qv {

// How many of a file's first bytes the reader takes in one read: the Exif
// segment of most JPEGs lies there, and so do the directories of most raw files.
constexpr size_t kExifHeadBytes = 64 * 1024;
constexpr int kMostDirectories = 32;
constexpr int kMostSegments = 1024;

// A file's bytes as the reader asks for them.
class PhotoBytes {
  public:
    virtual ~PhotoBytes() = default;
    virtual uint64_t size() const = 0;
    // Reads `length` bytes at `offset` (which the reader has checked against
    // size()); false when they cannot all be read.
    virtual bool read(uint64_t offset, uint8_t* out, size_t length) = 0;
};

std::optional<DateTimeParts> photoTakenDate(PhotoBytes& file);
// A whole file in memory.
std::optional<DateTimeParts> photoTakenDate(const uint8_t* data, size_t size);

// Whether the parts name a day of the calendar and a time of the clock
// (the Gregorian calendar's leap years; a leap second is allowed).
bool isCalendarDateTime(const DateTimeParts& t);

}  // namespace qv
