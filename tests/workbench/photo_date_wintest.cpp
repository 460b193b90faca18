// The photo dates as the program reads them from files (the template's
// {拍摄日期}), on photos in every layout that exiftool, libtiff's tools and
// ImageMagick made (tests/workbench/make_photos.sh), held against exiftool.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "winfile/paths_win.h"
#include "photo_date_judge.h"
#include "features/workbench/photo_date_win.h"

namespace {

std::string photosBesideProgram() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::string path;
    if (!qv::textOf(exe, path)) return std::string();
    return path.substr(0, path.find_last_of('\\')) + "\\test-photos";
}

TEST(PhotoDateOfFile, EveryLayoutAsExiftoolReadsIt) {
    const std::string folder = photosBesideProgram();
    if (qv::pathExists(folder + "\\no-exiftool"))
        GTEST_SKIP() << "exiftool is not installed (tests/workbench/make_photos.sh)";
    qvtest::expectPhotoDatesAsExiftoolReadsThem(folder, "\\", qv::photoTakenDateOfFile);
}

TEST(PhotoDateOfFile, AFileThatCannotBeOpenedHasNoDate) {
    EXPECT_FALSE(qv::photoTakenDateOfFile(photosBesideProgram() + "\\no such photo.jpg"));
    EXPECT_FALSE(qv::photoTakenDateOfFile(photosBesideProgram()));  // a folder
}

}  // namespace
