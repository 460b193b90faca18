// The date a photo file was taken (exif_date.h), read through the wide file
// layer: the file's first 64 KiB in one read, and further bounded reads where
// its offsets point (a TIFF's directories after the pixels, a JPEG's Exif
// segment after large XMP or ICC segments). Nothing when the file cannot be
// opened or has no date.
#pragma once

#include <optional>
#include <string>

#include "features/workbench/date_time_parts.h"

namespace qv {

std::optional<DateTimeParts> photoTakenDateOfFile(const std::string& file);

}  // namespace qv
