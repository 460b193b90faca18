// The date a photo was taken, read from the Exif data of its first bytes: the
// DateTimeOriginal field (tag 0x9003) of the Exif sub-IFD, in a JPEG file (the
// TIFF structure in its APP1 "Exif\0\0" segment) or a TIFF-based file (raw
// formats of many cameras: a file that begins "II*\0" or "MM\0*").
//
// The bytes come from a file nobody vouches for. The reader never reads outside
// the buffer, walks two directories at most (IFD0 and the Exif sub-IFD it
// points to), each of a bounded number of entries, and follows no offset twice,
// so it ends on every input. A value that is not a valid date and time
// ("YYYY:MM:DD HH:MM:SS", as cameras write it; "0000:00:00 00:00:00" when the
// clock was not set) gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "features/workbench/date_time_parts.h"

namespace qv {

// How many of a file's first bytes the caller should read: the Exif segment of
// a JPEG is at most 64 KiB and comes first.
constexpr size_t kExifHeadBytes = 64 * 1024;

std::optional<DateTimeParts> photoTakenDate(const uint8_t* data, size_t size);

}  // namespace qv
