/*
 * Keeps one memory module for the program, maps the carried skin library image into it, and
 * attaches the carried skin by calling the library's export with that data.
 */
#include "winui/skin_win.h"

#include "winui/skin_data.h"

namespace qv {

MemoryModule& skinModule() {
    // A function-local static, built on the first call and shared by every later caller.
    static MemoryModule module;
    return module;
}

bool loadSkinLibrary(MemoryModule& module) {
    return module.load(kSkinLibraryImage, kSkinLibraryImageSize);
}

bool attachSkin(MemoryModule& module) { return attachSkin(module, kSkinData, kSkinDataSize); }

bool attachSkin(MemoryModule& module, const unsigned char* data, std::size_t length) {
    const std::uintptr_t attach = module.findExport(kSkinAttachExport);
    if (attach == 0) return false;
    const std::uintptr_t result =
        callAddress(attach, reinterpret_cast<std::uintptr_t>(data), length);
    return static_cast<std::uint32_t>(result) != 0;  // the library answers with an int
}

}  // namespace qv
