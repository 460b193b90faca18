// The photo dates of the photos tests/workbench/make_photos.sh made with
// exiftool, libtiff's tools and ImageMagick, held against its dates.txt: what
// exiftool reads from each photo (nothing where Python's datetime finds no
// day of the calendar in it). Shared by the native tests (the reader on the
// file's bytes) and the Windows test program (the program's own file reading).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "features/workbench/date_time_parts.h"

namespace qvtest {

inline std::string spelledDate(const std::optional<qv::DateTimeParts>& d) {
    if (!d) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", d->year, d->month, d->day,
                  d->hour, d->minute, d->second);
    return text;
}

// Every photo of dates.txt in `folder` (joined to its name with
// `separator`) read by `dateOf`. Counts the photos with a date.
inline void expectPhotoDatesAsExiftoolReadsThem(
    const std::string& folder, const std::string& separator,
    const std::function<std::optional<qv::DateTimeParts>(const std::string&)>& dateOf) {
    std::ifstream list(folder + separator + "dates.txt", std::ios::binary);
    ASSERT_TRUE(list) << folder << ": no dates.txt (tests/workbench/make_photos.sh)";
    std::string line;
    size_t photos = 0, dated = 0;
    while (std::getline(list, line)) {
        const size_t tab1 = line.find('\t');
        const size_t tab2 = line.find('\t', tab1 + 1);
        ASSERT_NE(tab2, std::string::npos) << line;
        const std::string name = line.substr(0, tab1);
        const std::string exiftool = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string expected = line.substr(tab2 + 1);
        ++photos;
        dated += expected != "-";
        EXPECT_EQ(spelledDate(dateOf(folder + separator + name)), expected)
            << name << " (exiftool reads " << exiftool << ")";
    }
    EXPECT_GT(photos, 20u);
    EXPECT_GT(dated, 12u);
}

}  // namespace qvtest
