// The portable steps of the memory module: header parsing, mapping, relocation,
// export lookup and the import walk, all on byte buffers with every offset
// checked before use.
#include "winui/memory_module.h"

#include <cstring>

namespace qv {

namespace {

using pe::DataDirectory;

// Little-endian reads and writes at a position already known to be in range.
std::uint16_t get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t get64(const unsigned char* p) {
    return static_cast<std::uint64_t>(get32(p)) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// True when the `length` bytes at `offset` lie inside `size` bytes.
bool inRange(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

// The zero-terminated text at `offset` of `size` bytes; null when the offset
// is outside or the text has no terminator before the end.
const char* textAt(const unsigned char* bytes, std::size_t size, std::uint64_t offset) {
    if (offset >= size) return nullptr;
    const void* end = std::memchr(bytes + offset, 0, size - static_cast<std::size_t>(offset));
    return end ? reinterpret_cast<const char*>(bytes + offset) : nullptr;
}

// Is the zero-terminated text at `offset` equal to `name`, byte by byte?
bool textEquals(const unsigned char* bytes, std::size_t size, std::uint64_t offset,
                const char* name) {
    for (std::size_t i = 0;; ++i) {
        if (offset >= size || i >= size - offset) return false;
        const unsigned char c = bytes[offset + i];
        if (c != static_cast<unsigned char>(name[i])) return false;
        if (c == 0) return true;
    }
}

bool isPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

pe::DosHeader decodeDos(const unsigned char* p) {
    pe::DosHeader d{};
    std::uint16_t* const first[] = {
        &d.e_magic, &d.e_cblp, &d.e_cp,   &d.e_crlc, &d.e_cparhdr, &d.e_minalloc, &d.e_maxalloc,
        &d.e_ss,    &d.e_sp,   &d.e_csum, &d.e_ip,   &d.e_cs,      &d.e_lfarlc,   &d.e_ovno};
    std::size_t at = 0;
    for (std::uint16_t* field : first) *field = get16(p + (at++) * 2);
    for (std::uint16_t& w : d.e_res) w = get16(p + (at++) * 2);
    d.e_oemid = get16(p + (at++) * 2);
    d.e_oeminfo = get16(p + (at++) * 2);
    for (std::uint16_t& w : d.e_res2) w = get16(p + (at++) * 2);
    d.e_lfanew = get32(p + at * 2);  // at 60
    return d;
}

pe::FileHeader decodeFileHeader(const unsigned char* p) {
    pe::FileHeader f{};
    f.machine = get16(p);
    f.numberOfSections = get16(p + 2);
    f.timeDateStamp = get32(p + 4);
    f.pointerToSymbolTable = get32(p + 8);
    f.numberOfSymbols = get32(p + 12);
    f.sizeOfOptionalHeader = get16(p + 16);
    f.characteristics = get16(p + 18);
    return f;
}

// The optional header at `p`; PE32+ when `wide` (the caller has checked that
// the 224 or 240 bytes are there).
pe::OptionalHeader decodeOptionalHeader(const unsigned char* p, bool wide) {
    pe::OptionalHeader o{};
    o.magic = get16(p);
    o.majorLinkerVersion = p[2];
    o.minorLinkerVersion = p[3];
    o.sizeOfCode = get32(p + 4);
    o.sizeOfInitializedData = get32(p + 8);
    o.sizeOfUninitializedData = get32(p + 12);
    o.addressOfEntryPoint = get32(p + 16);
    o.baseOfCode = get32(p + 20);
    std::size_t at;
    if (wide) {
        o.imageBase = get64(p + 24);
        at = 32;
    } else {
        o.baseOfData = get32(p + 24);
        o.imageBase = get32(p + 28);
        at = 32;
    }
    o.sectionAlignment = get32(p + at);
    o.fileAlignment = get32(p + at + 4);
    o.majorOperatingSystemVersion = get16(p + at + 8);
    o.minorOperatingSystemVersion = get16(p + at + 10);
    o.majorImageVersion = get16(p + at + 12);
    o.minorImageVersion = get16(p + at + 14);
    o.majorSubsystemVersion = get16(p + at + 16);
    o.minorSubsystemVersion = get16(p + at + 18);
    o.win32VersionValue = get32(p + at + 20);
    o.sizeOfImage = get32(p + at + 24);
    o.sizeOfHeaders = get32(p + at + 28);
    o.checkSum = get32(p + at + 32);
    o.subsystem = get16(p + at + 36);
    o.dllCharacteristics = get16(p + at + 38);
    at += 40;  // 72 in both forms
    const std::size_t step = wide ? 8 : 4;
    std::uint64_t* const sizes[] = {&o.sizeOfStackReserve, &o.sizeOfStackCommit,
                                    &o.sizeOfHeapReserve, &o.sizeOfHeapCommit};
    for (std::uint64_t* field : sizes) {
        *field = wide ? get64(p + at) : get32(p + at);
        at += step;
    }
    o.loaderFlags = get32(p + at);
    o.numberOfRvaAndSizes = get32(p + at + 4);
    at += 8;  // 96 for PE32, 112 for PE32+
    for (DataDirectory& d : o.dataDirectory) {
        d.virtualAddress = get32(p + at);
        d.size = get32(p + at + 4);
        at += 8;
    }
    return o;
}

pe::SectionHeader decodeSection(const unsigned char* p) {
    pe::SectionHeader s{};
    std::memcpy(s.name, p, sizeof(s.name));
    s.virtualSize = get32(p + 8);
    s.virtualAddress = get32(p + 12);
    s.sizeOfRawData = get32(p + 16);
    s.pointerToRawData = get32(p + 20);
    s.pointerToRelocations = get32(p + 24);
    s.pointerToLinenumbers = get32(p + 28);
    s.numberOfRelocations = get16(p + 32);
    s.numberOfLinenumbers = get16(p + 34);
    s.characteristics = get32(p + 36);
    return s;
}

}  // namespace

void MemoryModule::release() {
    dos_ = {};
    nt_ = {};
    std::vector<pe::SectionHeader>().swap(sections_);
    parsed_ = false;
}

MemoryModule MemoryModule::copy() const { return *this; }

std::uintptr_t MemoryModule::findExport(const char* name) const {
    if (imageBase_ == 0 || name == nullptr) return 0;
    const std::uint32_t offset =
        exportOffset(reinterpret_cast<const unsigned char*>(imageBase_), mappedSize_, name);
    return offset ? imageBase_ + offset : 0;
}

std::uintptr_t MemoryModule::entryPoint() const {
    const std::uint32_t entry = nt_.optionalHeader.addressOfEntryPoint;
    return imageBase_ != 0 && entry != 0 ? imageBase_ + entry : 0;
}

bool MemoryModule::parseHeaders(const void* bytes, std::size_t count) {
    return decodeHeaders(static_cast<const unsigned char*>(bytes), count, true);
}

bool MemoryModule::decodeHeaders(const unsigned char* b, std::size_t count, bool rawData) {
    parsed_ = false;
    if (b == nullptr || count < pe::kDosHeaderSize) return false;
    dos_ = decodeDos(b);
    if (dos_.e_magic != pe::kDosMagic) return false;

    const std::uint64_t ntAt = dos_.e_lfanew;
    const std::uint64_t optionalAt = ntAt + 4 + pe::kFileHeaderSize;
    if (!inRange(ntAt, 4 + pe::kFileHeaderSize, count)) return false;
    const std::uint16_t expectedSize = machine_ == pe::kMachineAmd64
                                           ? pe::kOptionalHeaderSizePe32Plus
                                           : pe::kOptionalHeaderSizePe32;
    if (!inRange(optionalAt, expectedSize, count)) return false;
    nt_ = {};
    nt_.signature = get32(b + ntAt);
    nt_.fileHeader = decodeFileHeader(b + ntAt + 4);
    const pe::FileHeader& file = nt_.fileHeader;
    if (nt_.signature != pe::kNtSignature) return false;
    if (machine_ == 0 || file.machine != machine_) return false;
    if ((file.characteristics & pe::kFileExecutableImage) == 0) return false;
    if (file.sizeOfOptionalHeader != expectedSize) return false;
    const bool wide = machine_ == pe::kMachineAmd64;
    nt_.optionalHeader = decodeOptionalHeader(b + optionalAt, wide);
    const pe::OptionalHeader& opt = nt_.optionalHeader;
    if (opt.magic != (wide ? pe::kMagicPe32Plus : pe::kMagicPe32)) return false;
    if (!isPowerOfTwo(opt.sectionAlignment)) return false;

    // The section table lies inside the headers, and the headers inside the bytes.
    const std::uint64_t tableAt = optionalAt + expectedSize;
    const std::uint64_t tableSize = std::uint64_t{file.numberOfSections} * pe::kSectionHeaderSize;
    if (opt.sizeOfHeaders > count || !inRange(tableAt, tableSize, opt.sizeOfHeaders)) return false;

    sections_.assign(file.numberOfSections, pe::SectionHeader{});
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const pe::SectionHeader s = decodeSection(b + tableAt + i * pe::kSectionHeaderSize);
        sections_[i] = s;
        if (rawData && !inRange(s.pointerToRawData, s.sizeOfRawData, count)) return false;
        if (s.virtualAddress != 0 && s.virtualAddress < opt.sizeOfHeaders) return false;
    }

    const std::uint64_t size = mappedSize();
    if (size == 0 || size > kMaxImageSize) return false;
    if (opt.addressOfEntryPoint >= size) return false;
    parsed_ = true;
    return true;
}

std::uint64_t MemoryModule::mappedSize() const {
    const pe::OptionalHeader& opt = nt_.optionalHeader;
    std::uint64_t size = alignUp(opt.sizeOfHeaders, opt.sectionAlignment);
    for (const pe::SectionHeader& s : sections_) {
        const std::uint32_t extent =
            s.virtualSize > s.sizeOfRawData ? s.virtualSize : s.sizeOfRawData;
        const std::uint64_t end =
            alignUp(std::uint64_t{s.virtualAddress} + extent, opt.sectionAlignment);
        if (end > size) size = end;
    }
    return size;
}

std::size_t MemoryModule::imageSize() const {
    if (!parsed_) return 0;
    const std::uint64_t size = mappedSize();
    return size <= kMaxImageSize ? static_cast<std::size_t>(size) : 0;
}

std::uint64_t MemoryModule::alignUp(std::uint64_t value, std::uint64_t alignment) {
    if (alignment == 0) return value;
    const std::uint64_t rest = value % alignment;
    if (rest == 0) return value;
    const std::uint64_t add = alignment - rest;
    return value > UINT64_MAX - add ? 0 : value + add;
}

bool MemoryModule::mapImage(unsigned char* image, std::size_t size, const unsigned char* bytes,
                            std::size_t count) {
    if (!parsed_ || image == nullptr || bytes == nullptr) return false;
    const std::size_t needed = imageSize();
    const std::uint32_t headers = nt_.optionalHeader.sizeOfHeaders;
    if (needed == 0 || size < needed || headers > count || headers > size) return false;
    std::memcpy(image, bytes, headers);
    for (const pe::SectionHeader& s : sections_) {
        if (s.virtualAddress == 0) break;
        if (s.sizeOfRawData == 0) continue;
        if (!inRange(s.pointerToRawData, s.sizeOfRawData, count) ||
            !inRange(s.virtualAddress, s.sizeOfRawData, size)) {
            return false;
        }
        std::memcpy(image + s.virtualAddress, bytes + s.pointerToRawData, s.sizeOfRawData);
    }
    // The records again, now from the mapped headers.
    return decodeHeaders(image, size, false);
}

bool MemoryModule::relocate(unsigned char* image, std::size_t size, std::uint64_t address) const {
    if (!parsed_ || image == nullptr) return false;
    const DataDirectory dir = directory(pe::kRelocationDirectory);
    if (dir.size == 0) return true;
    if (!inRange(dir.virtualAddress, dir.size, size)) return false;
    const std::uint64_t delta = address - nt_.optionalHeader.imageBase;  // wraps
    const bool wide = isPe32Plus();
    const std::uint64_t end = std::uint64_t{dir.virtualAddress} + dir.size;
    std::uint64_t at = dir.virtualAddress;
    while (end - at >= 8) {
        const std::uint32_t page = get32(image + at);
        const std::uint32_t blockSize = get32(image + at + 4);
        // An all-zero header ends the walk. A block of page 0 is a block like any
        // other: an image whose section alignment is below the page size has
        // sections, and relocated values, in its first page.
        if (page == 0 && blockSize == 0) break;
        if (blockSize < 8 || blockSize > end - at) return false;
        const std::uint64_t entries = (blockSize - 8) / 2;
        for (std::uint64_t i = 0; i < entries; ++i) {
            const std::uint16_t entry = get16(image + at + 8 + 2 * i);
            const std::uint64_t target = std::uint64_t{page} + (entry & 0x0FFF);
            switch (entry >> 12) {
                case pe::kRelocHighLow:
                    if (!inRange(target, 4, size)) return false;
                    put32(image + target,
                          get32(image + target) + static_cast<std::uint32_t>(delta));
                    break;
                case pe::kRelocDir64:
                    if (!wide) break;  // not a relocation of 32-bit images: passed over
                    if (!inRange(target, 8, size)) return false;
                    put64(image + target, get64(image + target) + delta);
                    break;
                default:  // absolute (padding) and every other type: passed over
                    break;
            }
        }
        at += blockSize;
    }
    return true;
}

bool MemoryModule::bindImports(unsigned char* image, std::size_t size, ImportBinder& binder) const {
    if (!parsed_ || image == nullptr) return false;
    const DataDirectory dir = directory(pe::kImportDirectory);
    if (dir.virtualAddress == 0) return true;
    const std::uint64_t width = isPe32Plus() ? 8 : 4;
    const std::uint64_t ordinalFlag = std::uint64_t{1} << (width * 8 - 1);
    for (std::uint64_t d = dir.virtualAddress;; d += 20) {
        if (!inRange(d, 20, size)) return false;
        const std::uint32_t lookupTable = get32(image + d);
        const std::uint32_t nameAt = get32(image + d + 12);
        const std::uint32_t addressTable = get32(image + d + 16);
        if (addressTable == 0) return true;
        const char* libraryName = textAt(image, size, nameAt);
        if (libraryName == nullptr) return false;
        void* library = binder.library(libraryName);
        if (library == nullptr) return false;
        const std::uint64_t names = lookupTable != 0 ? lookupTable : addressTable;
        for (std::uint64_t j = 0;; ++j) {
            const std::uint64_t nameSlot = names + j * width;
            const std::uint64_t slot = addressTable + j * width;
            if (!inRange(nameSlot, width, size) || !inRange(slot, width, size)) return false;
            const std::uint64_t value =
                width == 8 ? get64(image + nameSlot) : get32(image + nameSlot);
            if (value == 0) break;
            std::uint64_t address;
            if (value & ordinalFlag) {
                address =
                    binder.symbol(library, nullptr, static_cast<std::uint16_t>(value & 0xFFFF));
            } else {
                // The name after its 2-byte hint; an offset wider than the image
                // (as one with any of bits 31 to 62 set) finds no text.
                const char* importName = textAt(image, size, value + 2);
                if (importName == nullptr) return false;
                address = binder.symbol(library, importName, 0);
            }
            if (address == 0 || (width == 4 && address > 0xFFFFFFFF)) return false;
            if (width == 8) {
                put64(image + slot, address);
            } else {
                put32(image + slot, static_cast<std::uint32_t>(address));
            }
        }
    }
}

std::uint32_t MemoryModule::exportOffset(const unsigned char* image, std::size_t size,
                                         const char* name) const {
    if (!parsed_ || image == nullptr || name == nullptr) return 0;
    const DataDirectory dir = directory(pe::kExportDirectory);
    if (dir.size == 0 || !inRange(dir.virtualAddress, 40, size)) return 0;
    const unsigned char* e = image + dir.virtualAddress;
    const std::uint32_t functionCount = get32(e + 20);
    const std::uint32_t nameCount = get32(e + 24);
    const std::uint32_t functions = get32(e + 28);
    const std::uint32_t names = get32(e + 32);
    const std::uint32_t ordinals = get32(e + 36);
    if (!inRange(functions, std::uint64_t{functionCount} * 4, size) ||
        !inRange(names, std::uint64_t{nameCount} * 4, size) ||
        !inRange(ordinals, std::uint64_t{nameCount} * 2, size)) {
        return 0;
    }
    for (std::uint64_t i = 0; i < nameCount; ++i) {
        if (!textEquals(image, size, get32(image + names + 4 * i), name)) continue;
        const std::uint16_t index = get16(image + ordinals + 2 * i);
        if (index >= functionCount) return 0;
        const std::uint32_t function = get32(image + functions + 4 * std::uint64_t{index});
        if (function == 0 || function >= size) return 0;
        const bool forwarded =
            function >= dir.virtualAddress && function - dir.virtualAddress < dir.size;
        return forwarded ? 0 : function;
    }
    return 0;
}

DataDirectory MemoryModule::directory(std::size_t index) const {
    if (index >= pe::kDirectoryCount || index >= nt_.optionalHeader.numberOfRvaAndSizes) {
        return DataDirectory{0, 0};
    }
    return nt_.optionalHeader.dataDirectory[index];
}

}  // namespace qv
