// Builds PE32 and PE32+ DLL images as byte arrays for the memory module's
// native tests and its fuzz target: headers, sections at their file and
// virtual places, and the contents of an export directory, an import
// directory and base relocation blocks. Written from the format's description
// only; the layout is that of a small linker output.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "winui/memory_module.h"

namespace qvtest {

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    for (int i = 0; i < 2; ++i) b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}
inline void put64(Bytes& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
}
inline std::uint32_t get32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t get64(const unsigned char* p) {
    return get32(p) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}
inline std::uint64_t alignTo(std::uint64_t v, std::uint64_t a) { return (v + a - 1) / a * a; }

// Offsets of header fields, from the start of the file header (the NT
// headers' offset + 4) and of the optional header (+ 24).
namespace field {
constexpr std::size_t kMachine = 0, kNumberOfSections = 2, kSizeOfOptionalHeader = 16,
                      kCharacteristics = 18;
constexpr std::size_t kMagic = 0, kEntryPoint = 16, kSectionAlignment = 32, kFileAlignment = 36,
                      kSizeOfImage = 56, kSizeOfHeaders = 60;
inline std::size_t imageBase(bool wide) { return wide ? 24 : 28; }
inline std::size_t rvaCount(bool wide) { return wide ? 108 : 92; }
inline std::size_t directories(bool wide) { return wide ? 112 : 96; }
// In a section header.
constexpr std::size_t kVirtualSize = 8, kVirtualAddress = 12, kSizeOfRawData = 16,
                      kPointerToRawData = 20;
}  // namespace field

struct SectionPlan {
    std::string name;
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;  // 0: the data's size
    Bytes data;
};

struct ImagePlan {
    bool wide = false;  // PE32+ (x86-64) instead of PE32 (i386)
    std::uint64_t imageBase = 0x10000000;
    std::uint32_t sectionAlignment = 0x1000;
    std::uint32_t fileAlignment = 0x200;
    std::uint16_t characteristics = 0x2102;  // DLL, executable image, 32-bit machine
    std::uint32_t entryPoint = 0;
    std::uint32_t ntOffset = 0x80;
    std::vector<SectionPlan> sections;
    qv::pe::DataDirectory directories[qv::pe::kDirectoryCount] = {};
};

// Where the builder put things, for tests that change them.
struct ImageLayout {
    std::size_t fileHeader = 0;        // offset of the file header
    std::size_t optionalHeader = 0;    // offset of the optional header
    std::size_t sectionTable = 0;      // offset of the section table
    std::vector<std::size_t> rawData;  // file offset of each section's data
};

inline Bytes buildImage(const ImagePlan& plan, ImageLayout* layout = nullptr) {
    const std::size_t optionalSize = plan.wide ? 240 : 224;
    ImageLayout where;
    where.fileHeader = plan.ntOffset + 4;
    where.optionalHeader = where.fileHeader + 20;
    where.sectionTable = where.optionalHeader + optionalSize;
    const std::uint32_t headersSize = static_cast<std::uint32_t>(
        alignTo(where.sectionTable + 40 * plan.sections.size(), plan.fileAlignment));
    std::size_t fileSize = headersSize;
    std::uint64_t imageSize = alignTo(headersSize, plan.sectionAlignment);
    for (const SectionPlan& s : plan.sections) {
        where.rawData.push_back(s.data.empty() ? 0 : fileSize);
        fileSize += alignTo(s.data.size(), plan.fileAlignment);
        const std::uint64_t extent =
            std::max<std::uint64_t>(s.virtualSize, alignTo(s.data.size(), plan.fileAlignment));
        imageSize = std::max(imageSize, alignTo(s.virtualAddress + extent, plan.sectionAlignment));
    }
    Bytes b(fileSize, 0);
    put16(b, 0, 0x5A4D);
    put32(b, 60, plan.ntOffset);
    put32(b, plan.ntOffset, 0x00004550);
    const std::size_t f = where.fileHeader, o = where.optionalHeader;
    put16(b, f + field::kMachine, plan.wide ? qv::pe::kMachineAmd64 : qv::pe::kMachineI386);
    put16(b, f + field::kNumberOfSections, static_cast<std::uint16_t>(plan.sections.size()));
    put16(b, f + field::kSizeOfOptionalHeader, static_cast<std::uint16_t>(optionalSize));
    put16(b, f + field::kCharacteristics, plan.characteristics);
    put16(b, o + field::kMagic, plan.wide ? qv::pe::kMagicPe32Plus : qv::pe::kMagicPe32);
    put32(b, o + field::kEntryPoint, plan.entryPoint);
    if (plan.wide) {
        put64(b, o + field::imageBase(true), plan.imageBase);
    } else {
        put32(b, o + field::imageBase(false), static_cast<std::uint32_t>(plan.imageBase));
    }
    put32(b, o + field::kSectionAlignment, plan.sectionAlignment);
    put32(b, o + field::kFileAlignment, plan.fileAlignment);
    put32(b, o + field::kSizeOfImage, static_cast<std::uint32_t>(imageSize));
    put32(b, o + field::kSizeOfHeaders, headersSize);
    put16(b, o + 68, 2);  // subsystem: GUI
    put32(b, o + field::rvaCount(plan.wide), qv::pe::kDirectoryCount);
    for (std::size_t i = 0; i < qv::pe::kDirectoryCount; ++i) {
        put32(b, o + field::directories(plan.wide) + 8 * i, plan.directories[i].virtualAddress);
        put32(b, o + field::directories(plan.wide) + 8 * i + 4, plan.directories[i].size);
    }
    for (std::size_t i = 0; i < plan.sections.size(); ++i) {
        const SectionPlan& s = plan.sections[i];
        const std::size_t h = where.sectionTable + 40 * i;
        for (std::size_t k = 0; k < 8 && k < s.name.size(); ++k)
            b[h + k] = static_cast<unsigned char>(s.name[k]);
        put32(b, h + field::kVirtualSize,
              s.virtualSize ? s.virtualSize : static_cast<std::uint32_t>(s.data.size()));
        put32(b, h + field::kVirtualAddress, s.virtualAddress);
        put32(b, h + field::kSizeOfRawData,
              static_cast<std::uint32_t>(alignTo(s.data.size(), plan.fileAlignment)));
        put32(b, h + field::kPointerToRawData, static_cast<std::uint32_t>(where.rawData[i]));
        put32(b, h + 36, 0xE0000060);  // code, data, read, write, execute
        std::copy(s.data.begin(), s.data.end(),
                  b.begin() + static_cast<std::ptrdiff_t>(where.rawData[i]));
    }
    if (layout) *layout = where;
    return b;
}

// An export directory placed at `at` (an offset in the mapped image): the
// names in the given order, each with the function offset given.
inline Bytes exportDirectory(std::uint32_t at,
                             const std::vector<std::pair<std::string, std::uint32_t>>& exports) {
    const std::uint32_t n = static_cast<std::uint32_t>(exports.size());
    const std::uint32_t functions = at + 40, names = functions + 4 * n, ordinals = names + 4 * n;
    std::uint32_t strings = ordinals + 2 * n;
    Bytes d(strings - at, 0);
    put32(d, 16, 1);  // ordinal base
    put32(d, 20, n);
    put32(d, 24, n);
    put32(d, 28, functions);
    put32(d, 32, names);
    put32(d, 36, ordinals);
    for (std::uint32_t i = 0; i < n; ++i) {
        put32(d, functions - at + 4 * i, exports[i].second);
        put32(d, names - at + 4 * i, strings);
        put16(d, ordinals - at + 2 * i, static_cast<std::uint16_t>(i));
        d.insert(d.end(), exports[i].first.begin(), exports[i].first.end());
        d.push_back(0);
        strings += static_cast<std::uint32_t>(exports[i].first.size() + 1);
    }
    return d;
}

// One import: by name, or by ordinal when the name is empty.
struct Import {
    std::string name;
    std::uint16_t ordinal = 0;
};
struct ImportLibrary {
    std::string name;
    std::vector<Import> imports;
};

// An import directory placed at `at`: descriptors (ending in an empty one),
// then per library its lookup table (when `lookupTables`), its address table,
// its name and the hint-name entries. `slots` receives the offset of every
// address-table slot, library by library.
inline Bytes importDirectory(std::uint32_t at, const std::vector<ImportLibrary>& libraries,
                             bool wide, bool lookupTables,
                             std::vector<std::vector<std::uint32_t>>* slots = nullptr) {
    const std::uint32_t width = wide ? 8 : 4;
    Bytes d(20 * (libraries.size() + 1), 0);
    if (slots) slots->assign(libraries.size(), {});
    auto place = [&](std::size_t bytes) {
        const std::uint32_t offset = at + static_cast<std::uint32_t>(d.size());
        d.resize(d.size() + bytes, 0);
        return offset;
    };
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        const ImportLibrary& lib = libraries[i];
        const std::size_t tableBytes = width * (lib.imports.size() + 1);
        const std::uint32_t lookup = lookupTables ? place(tableBytes) : 0;
        const std::uint32_t table = place(tableBytes);
        const std::uint32_t name = place(lib.name.size() + 1);
        std::copy(lib.name.begin(), lib.name.end(), d.begin() + (name - at));
        for (std::size_t k = 0; k < lib.imports.size(); ++k) {
            std::uint64_t value;
            if (lib.imports[k].name.empty()) {
                value = (std::uint64_t{1} << (width * 8 - 1)) | lib.imports[k].ordinal;
            } else {
                const std::uint32_t hint = place(2 + lib.imports[k].name.size() + 1);
                std::copy(lib.imports[k].name.begin(), lib.imports[k].name.end(),
                          d.begin() + (hint - at + 2));
                value = hint;
            }
            for (std::uint32_t t : {lookup, table}) {
                if (t == 0) continue;
                if (wide) {
                    put64(d, t - at + width * k, value);
                } else {
                    put32(d, t - at + width * k, static_cast<std::uint32_t>(value));
                }
            }
            if (slots) (*slots)[i].push_back(table + width * static_cast<std::uint32_t>(k));
        }
        put32(d, 20 * i, lookup);
        put32(d, 20 * i + 12, name);
        put32(d, 20 * i + 16, table);
    }
    return d;
}

// Base relocation blocks: each a page and its 16-bit entries (type << 12 | offset).
inline Bytes relocationBlocks(
    const std::vector<std::pair<std::uint32_t, std::vector<std::uint16_t>>>& blocks) {
    Bytes d;
    for (const auto& [page, entries] : blocks) {
        const std::size_t at = d.size();
        d.resize(at + 8 + 2 * entries.size(), 0);
        put32(d, at, page);
        put32(d, at + 4, static_cast<std::uint32_t>(8 + 2 * entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) put16(d, at + 8 + 2 * i, entries[i]);
    }
    return d;
}

// A small complete DLL: code and data at 0x1000 holding absolute addresses
// (relocated), exports at 0x2000, imports at 0x3000, relocations at 0x4000.
struct SampleImage {
    Bytes bytes;
    ImagePlan plan;
    ImageLayout layout;
    std::vector<std::vector<std::uint32_t>> importSlots;
    // Offsets of the relocated absolute addresses in the mapped image, and
    // the offsets they point to.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pointers;
};

constexpr std::uint32_t kSampleText = 0x1000, kSampleExports = 0x2000, kSampleImports = 0x3000,
                        kSampleRelocs = 0x4000;

inline SampleImage sampleImage(bool wide, std::uint64_t imageBase = 0x10000000) {
    SampleImage s;
    s.plan.wide = wide;
    s.plan.imageBase = imageBase;
    s.plan.characteristics = wide ? 0x2022 : 0x2102;
    s.plan.entryPoint = kSampleText;
    Bytes text(0x200, 0xCC);
    // Absolute addresses at 0x100, 0x108, ... pointing into the image.
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t at = 0x100 + 8 * i, target = kSampleText + 0x10 * i;
        if (wide) {
            put64(text, at, imageBase + target);
        } else {
            put32(text, at, static_cast<std::uint32_t>(imageBase + target));
        }
        s.pointers.emplace_back(kSampleText + at, target);
    }
    const Bytes exports = exportDirectory(kSampleExports, {{"SkinH_AttachRes", kSampleText + 0x10},
                                                           {"qvAlpha", kSampleText + 0x20},
                                                           {"qvBeta", kSampleText + 0x30}});
    const Bytes imports = importDirectory(
        kSampleImports,
        {{"KERNEL32.dll", {{"GetTickCount", 0}, {"", 17}}}, {"USER32.dll", {{"IsWindow", 0}}}},
        wide, true, &s.importSlots);
    std::vector<std::uint16_t> entries;
    for (const auto& p : s.pointers) {
        entries.push_back(static_cast<std::uint16_t>(
            ((wide ? qv::pe::kRelocDir64 : qv::pe::kRelocHighLow) << 12) |
            (p.first - kSampleText)));
    }
    entries.push_back(0);  // padding entry
    const Bytes relocs = relocationBlocks({{kSampleText, entries}});
    s.plan.sections = {{".text", kSampleText, 0, text},
                       {".edata", kSampleExports, 0, exports},
                       {".idata", kSampleImports, 0, imports},
                       {".reloc", kSampleRelocs, 0, relocs}};
    s.plan.directories[qv::pe::kExportDirectory] = {kSampleExports,
                                                    static_cast<std::uint32_t>(exports.size())};
    s.plan.directories[qv::pe::kImportDirectory] = {kSampleImports,
                                                    static_cast<std::uint32_t>(imports.size())};
    s.plan.directories[qv::pe::kRelocationDirectory] = {kSampleRelocs,
                                                        static_cast<std::uint32_t>(relocs.size())};
    s.bytes = buildImage(s.plan, &s.layout);
    return s;
}

}  // namespace qvtest
