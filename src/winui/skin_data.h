// The data the program carries for its skin: the skin library's DLL image and
// the skin file it applies. Both arrays are generated at build time from the
// built skin library and src/winui/skin/default.qvskin (cmake/skin.cmake).
#pragma once

#include <cstddef>

namespace qv {

extern const unsigned char kSkinLibraryImage[];
extern const std::size_t kSkinLibraryImageSize;
extern const unsigned char kSkinData[];
extern const std::size_t kSkinDataSize;

}  // namespace qv
