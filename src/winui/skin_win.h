// The program's skin: the skin library that the program carries as data is
// mapped by the memory module at start-up, and attached to the windows when
// the main window exists. Nothing is said when either step fails: the windows
// then keep the platform's standard look.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winui/memory_module.h"

namespace qv {

// The export of the skin library that attaches a skin: (skin data's address,
// its length in bytes, and 0 for every further argument) -> nonzero when the
// skin was attached.
constexpr const char kSkinAttachExport[] = "SkinH_AttachRes";

// The program's memory module object, made empty on first use (start-up).
MemoryModule& skinModule();

// Start-up, before any window exists: maps the skin library image the
// program carries into `module`; true when it loaded.
bool loadSkinLibrary(MemoryModule& module);

// The main window's created event: calls the library's SkinH_AttachRes with
// the skin data the program carries. True when the skin was attached; false,
// without calling anything, when the module has no such export (the image did
// not load), or when the library refused the data.
bool attachSkin(MemoryModule& module);

// The same with other skin data (`length` bytes at `data`).
bool attachSkin(MemoryModule& module, const unsigned char* data, std::size_t length);

}  // namespace qv
