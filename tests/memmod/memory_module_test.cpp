// The memory module's portable steps on built images: header checks with
// every refusal, the mapped size and alignment, mapping, relocation with
// forced displacements, export lookup and the import walk, each also with
// malformed tables. Images of both formats: PE32 (i386) and PE32+ (x86-64).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pe_image_builder.h"
#include "winui/memory_module.h"

namespace {

using qv::MemoryModule;
using qvtest::Bytes;
using qvtest::ImageLayout;
using qvtest::SampleImage;
namespace field = qvtest::field;

// Picks the machine field that goes with the format: AMD64 for PE32+ (wide) and i386 for PE32. The
// tests use it to build a matching MemoryModule, and the header cases also use it with the
// opposite flag to plant a mismatched machine.
std::uint16_t machineOf(bool wide) { return wide ? qv::pe::kMachineAmd64 : qv::pe::kMachineI386; }

// Label for failure messages, so a failing case names the format it ran under.
const char* formatName(bool wide) { return wide ? "PE32+" : "PE32"; }

// Parses and maps a sample image into a buffer of its mapped size.
Bytes mapSample(MemoryModule& m, const Bytes& bytes) {
    // Uses EXPECT rather than ASSERT, so a failed parse or map still returns a buffer and the
    // calling test goes on. The buffer is sized from imageSize() only after parsing and starts
    // zero-filled, so every byte that mapImage does not copy stays zero. The mapping test relies
    // on this.
    EXPECT_TRUE(m.parseHeaders(bytes.data(), bytes.size()));
    Bytes image(m.imageSize(), 0);
    EXPECT_TRUE(m.mapImage(image.data(), image.size(), bytes.data(), bytes.size()));
    return image;
}

// Reads the pointer-sized value at an image offset: 8 bytes for PE32+ and 4 for PE32, widened to
// 64 bits. The offset must leave that many bytes inside the image, because nothing here checks
// bounds.
std::uint64_t pointerAt(const Bytes& image, std::uint32_t at, bool wide) {
    return wide ? qvtest::get64(&image[at]) : qvtest::get32(&image[at]);
}

// ---------------------------------------------------------------------------

TEST(MemoryModuleAlignUp, RoundsUpToMultiples) {
    // Rows are value, alignment and expected result. 0x1001 at 0x200 rounds to 0x1200. An
    // alignment of 1 or 0 leaves the value alone. A non-power-of-two alignment such as 3 still
    // rounds, so 5 becomes 6. 0xFFFFFFFF becomes 0x100000000, so the result is not cut to 32 bits.
    // A result that would pass UINT64_MAX comes back as 0.
    struct Case {
        std::uint64_t value, alignment, expected;
    } cases[] = {
        {0, 0x1000, 0},
        {1, 0x1000, 0x1000},
        {0x1000, 0x1000, 0x1000},
        {0x1001, 0x1000, 0x2000},
        {0x1001, 0x200, 0x1200},
        {0x1FF, 0x200, 0x200},
        {5, 3, 6},
        {6, 3, 6},
        {7, 1, 7},
        {7, 0, 7},
        {0xFFFFFFFF, 0x1000, 0x100000000},
        {UINT64_MAX - 5, 0x10, 0},  // does not fit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemoryModule::alignUp(c.value, c.alignment), c.expected)
            << "alignUp(" << c.value << ", " << c.alignment << ")";
    }
}

// ---------------------------------------------------------------------------

TEST(MemoryModuleParse, NewObjectIsEmpty) {
    // A default-constructed module holds zeroed records. Checking e_res2[9] and dataDirectory[15]
    // proves the zeroing reaches the last element of each array. With nothing loaded, findExport
    // returns 0 and the machine falls back to the host's.
    const MemoryModule m;
    EXPECT_EQ(m.imageBase(), 0u);
    EXPECT_EQ(m.entryPoint(), 0u);
    EXPECT_EQ(m.findExport("SkinH_AttachRes"), 0u);
    EXPECT_EQ(m.imageSize(), 0u);
    EXPECT_EQ(m.dosHeader().e_magic, 0);
    EXPECT_EQ(m.dosHeader().e_res2[9], 0);
    EXPECT_EQ(m.ntHeaders().signature, 0u);
    EXPECT_EQ(m.ntHeaders().optionalHeader.dataDirectory[15].size, 0u);
    EXPECT_TRUE(m.sections().empty());
    EXPECT_EQ(m.machine(), qv::pe::kHostMachine);
}

// Each change to a well-formed image and whether parseHeaders accepts the result.
struct HeaderCase {
    // Names the case in failure messages.
    const char* what;
    // Edits a fresh copy of the sample in place. It is given the offsets of the sample's headers
    // and whether the image is PE32+.
    std::function<void(Bytes&, const ImageLayout&, bool wide)> change;
    // Whether parseHeaders must accept the edited bytes. It also decides whether imageSize() may
    // be nonzero afterwards.
    bool accepted;
};

const std::vector<HeaderCase>& headerCases() {
    // Built once and run against both formats. Offset 60 is the DOS header's e_lfanew, and
    // l.fileHeader - 3 is the second byte of the four-byte "PE\0\0" signature.
    static const std::vector<HeaderCase> cases = {
        {"well-formed", [](Bytes&, const ImageLayout&, bool) {}, true},
        {"shorter than the DOS header", [](Bytes& b, const ImageLayout&, bool) { b.resize(63); },
         false},
        {"DOS header only", [](Bytes& b, const ImageLayout&, bool) { b.resize(64); }, false},
        {"no MZ", [](Bytes& b, const ImageLayout&, bool) { b[1] = 'X'; }, false},
        {"NT headers past the end",
         [](Bytes& b, const ImageLayout&, bool) {
             // Points the NT headers 100 bytes before the end, too few to hold them.
             qvtest::put32(b, 60, static_cast<std::uint32_t>(b.size() - 100));
         },
         false},
        {"NT headers offset near 4 GiB",
         [](Bytes& b, const ImageLayout&, bool) { qvtest::put32(b, 60, 0xFFFFFFF0u); }, false},
        {"no PE signature", [](Bytes& b, const ImageLayout& l, bool) { b[l.fileHeader - 3] = 'X'; },
         false},
        {"the other machine",
         [](Bytes& b, const ImageLayout& l, bool wide) {
             // Writes the other format's machine: a PE32 image now claims AMD64 and a PE32+ image
             // claims i386. The module is still built for the real format.
             qvtest::put16(b, l.fileHeader, machineOf(!wide));
         },
         false},
        {"an ARM machine",
         [](Bytes& b, const ImageLayout& l, bool) { qvtest::put16(b, l.fileHeader, 0x01C4); },
         false},
        {"no executable-image flag",
         [](Bytes& b, const ImageLayout& l, bool) {
             // Clears 0x0002 (executable image) in the low byte of the file header's
             // Characteristics.
             b[l.fileHeader + field::kCharacteristics] &= ~0x02;
         },
         false},
        {"no DLL flag (a program image)",
         [](Bytes& b, const ImageLayout& l, bool) {
             // Clears 0x2000 (DLL) through bit 0x20 of the high byte. The case is accepted, so
             // parsing does not require a DLL.
             b[l.fileHeader + field::kCharacteristics + 1] &= ~0x20;
         },
         true},
        {"optional header of the other format's size",
         [](Bytes& b, const ImageLayout& l, bool wide) {
             // 224 and 240 are the optional header sizes of PE32 and PE32+. Each image gets the
             // size of the format it is not.
             qvtest::put16(b, l.fileHeader + field::kSizeOfOptionalHeader, wide ? 224 : 240);
         },
         false},
        {"optional header size 0",
         [](Bytes& b, const ImageLayout& l, bool) {
             qvtest::put16(b, l.fileHeader + field::kSizeOfOptionalHeader, 0);
         },
         false},
        {"the other format's magic",
         [](Bytes& b, const ImageLayout& l, bool wide) {
             // Each image gets the other format's optional-header magic.
             qvtest::put16(b, l.optionalHeader, wide ? qv::pe::kMagicPe32 : qv::pe::kMagicPe32Plus);
         },
         false},
        {"section alignment 0",
         [](Bytes& b, const ImageLayout& l, bool) {
             qvtest::put32(b, l.optionalHeader + field::kSectionAlignment, 0);
         },
         false},
        {"section alignment not a power of two",
         [](Bytes& b, const ImageLayout& l, bool) {
             // 0x1800 is a multiple of 0x200 but not a power of two.
             qvtest::put32(b, l.optionalHeader + field::kSectionAlignment, 0x1800);
         },
         false},
        {"headers larger than the bytes",
         [](Bytes& b, const ImageLayout& l, bool) {
             qvtest::put32(b, l.optionalHeader + field::kSizeOfHeaders,
                           static_cast<std::uint32_t>(b.size() + 1));
         },
         false},
        {"section table past the headers",
         [](Bytes& b, const ImageLayout& l, bool) {
             // Sixty entries of 40 bytes make 2400 bytes of table, enough to run past
             // SizeOfHeaders. The next case's 0xFFFF runs past the buffer itself.
             qvtest::put16(b, l.fileHeader + field::kNumberOfSections, 60);
         },
         false},
        {"section table past the bytes",
         [](Bytes& b, const ImageLayout& l, bool) {
             qvtest::put16(b, l.fileHeader + field::kNumberOfSections, 0xFFFF);
         },
         false},
        {"no sections",
         [](Bytes& b, const ImageLayout& l, bool) {
             // The entry point is cleared as well. Without sections, a nonzero entry point would
             // fail the entry-point check, and this case tests only the empty section table.
             qvtest::put16(b, l.fileHeader + field::kNumberOfSections, 0);
             qvtest::put32(b, l.optionalHeader + field::kEntryPoint, 0);
         },
         true},
        {"raw data past the end",
         [](Bytes& b, const ImageLayout& l, bool) {
             // 40 * 3 selects the fourth section header. Its raw data now starts 0x100 bytes
             // before the end, so its raw size overruns the bytes.
             qvtest::put32(b, l.sectionTable + 40 * 3 + field::kPointerToRawData,
                           static_cast<std::uint32_t>(b.size() - 0x100));
         },
         false},
        {"raw data end beyond 4 GiB",
         [](Bytes& b, const ImageLayout& l, bool) {
             // Raw pointer plus raw size of the first section no longer fits in 32 bits.
             qvtest::put32(b, l.sectionTable + field::kPointerToRawData, 0xFFFFFF00u);
         },
         false},
        {"raw data ending exactly at the end",
         [](Bytes& b, const ImageLayout& l, bool) {
             // Cuts the bytes so they end exactly where the last section's raw data ends. That
             // boundary is accepted.
             const std::size_t last = l.sectionTable + 40 * 3;
             b.resize(qvtest::get32(&b[last + field::kPointerToRawData]) +
                      qvtest::get32(&b[last + field::kSizeOfRawData]));
         },
         true},
        {"raw size 0 at offset 0",
         [](Bytes& b, const ImageLayout& l, bool) {
             // The second section (.edata) gets no raw data at offset 0. An empty raw range at 0
             // is accepted even though offset 0 lies in the headers.
             qvtest::put32(b, l.sectionTable + 40 + field::kSizeOfRawData, 0);
             qvtest::put32(b, l.sectionTable + 40 + field::kPointerToRawData, 0);
         },
         true},
        {"a section mapped over the headers",
         [](Bytes& b, const ImageLayout& l, bool) {
             // The first section would be mapped at 0x100, over the headers.
             qvtest::put32(b, l.sectionTable + field::kVirtualAddress, 0x100);
         },
         false},
        {"mapped size above the limit",
         [](Bytes& b, const ImageLayout& l, bool) {
             // A 1 GiB virtual size for the last section pushes the mapped size over the module's
             // limit.
             qvtest::put32(b, l.sectionTable + 40 * 3 + field::kVirtualSize, 0x40000000);
         },
         false},
        {"section end beyond 4 GiB",
         [](Bytes& b, const ImageLayout& l, bool) {
             // Address 0xFFFFF000 plus size 0xFFFFF000 overflows 32 bits.
             qvtest::put32(b, l.sectionTable + 40 * 3 + field::kVirtualAddress, 0xFFFFF000u);
             qvtest::put32(b, l.sectionTable + 40 * 3 + field::kVirtualSize, 0xFFFFF000u);
         },
         false},
        {"entry point outside the image",
         [](Bytes& b, const ImageLayout& l, bool) {
             // 0x5000 is where the sample's mapped image ends, so the entry point falls outside
             // it.
             qvtest::put32(b, l.optionalHeader + field::kEntryPoint, 0x5000);
         },
         false},
        {"two data directories only",
         [](Bytes& b, const ImageLayout& l, bool wide) {
             // Only the export and import directories remain counted. This is still a valid image.
             qvtest::put32(b, l.optionalHeader + field::rvaCount(wide), 2);
         },
         true},
    };
    return cases;
}

// Every case starts from a fresh sample for each format. A refused parse must also leave
// imageSize() at 0, so no size survives from a partly read header.
TEST(MemoryModuleParse, RefusesEachMalformedHeader) {
    for (bool wide : {false, true}) {
        for (const HeaderCase& c : headerCases()) {
            SampleImage s = qvtest::sampleImage(wide);
            c.change(s.bytes, s.layout, wide);
            MemoryModule m(machineOf(wide));
            EXPECT_EQ(m.parseHeaders(s.bytes.data(), s.bytes.size()), c.accepted)
                << formatName(wide) << ": " << c.what;
            EXPECT_EQ(m.imageSize() != 0, c.accepted) << formatName(wide) << ": " << c.what;
        }
    }
}

// Machine 0 matches neither format, so even a well-formed image is refused. A null pointer is
// refused even when paired with a plausible size.
TEST(MemoryModuleParse, RefusesAnyImageWithoutAKnownMachine) {
    for (bool wide : {false, true}) {
        const SampleImage s = qvtest::sampleImage(wide);
        MemoryModule unknown(0);
        EXPECT_FALSE(unknown.parseHeaders(s.bytes.data(), s.bytes.size())) << formatName(wide);
        MemoryModule m(machineOf(wide));
        EXPECT_FALSE(m.parseHeaders(nullptr, s.bytes.size())) << formatName(wide);
    }
}

// Each format uses its own preferred base so the imageBase record can be checked against the plan.
// 0x5A4D is "MZ" read little-endian. directory(16) lies past the 16 standard entries and reads as
// empty rather than out of range. The section name is compared over 6 bytes because the 8-byte
// name field need not end in a zero.
TEST(MemoryModuleParse, FillsTheRecords) {
    for (bool wide : {false, true}) {
        const SampleImage s = qvtest::sampleImage(wide, wide ? 0x180000000ull : 0x10000000);
        MemoryModule m(machineOf(wide));
        ASSERT_TRUE(m.parseHeaders(s.bytes.data(), s.bytes.size()));
        EXPECT_EQ(m.dosHeader().e_magic, 0x5A4D);
        EXPECT_EQ(m.dosHeader().e_lfanew, s.plan.ntOffset);
        EXPECT_EQ(m.ntHeaders().signature, qv::pe::kNtSignature);
        EXPECT_EQ(m.ntHeaders().fileHeader.machine, machineOf(wide));
        EXPECT_EQ(m.ntHeaders().fileHeader.numberOfSections, 4);
        EXPECT_EQ(m.ntHeaders().optionalHeader.imageBase, s.plan.imageBase);
        EXPECT_EQ(m.ntHeaders().optionalHeader.addressOfEntryPoint, qvtest::kSampleText);
        EXPECT_EQ(m.isPe32Plus(), wide);
        EXPECT_TRUE(m.isDll());
        EXPECT_EQ(m.directory(qv::pe::kRelocationDirectory).virtualAddress, qvtest::kSampleRelocs);
        EXPECT_EQ(m.directory(16).size, 0u);
        ASSERT_EQ(m.sections().size(), 4u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.sections()[1].name), 6), ".edata");
        EXPECT_EQ(m.sections()[2].virtualAddress, qvtest::kSampleImports);
        // The entry point and image base count only for a loaded image.
        EXPECT_EQ(m.entryPoint(), 0u);
        EXPECT_EQ(m.imageBase(), 0u);
    }
}

// Relocation is directory index 5, beyond a count of 2. It reads as empty even though the header
// bytes still hold the sample's values, while index 1 (imports) is still read.
TEST(MemoryModuleParse, DirectoriesBeyondTheirCountAreEmpty) {
    SampleImage s = qvtest::sampleImage(false);
    qvtest::put32(s.bytes, s.layout.optionalHeader + field::rvaCount(false), 2);
    MemoryModule m(qv::pe::kMachineI386);
    ASSERT_TRUE(m.parseHeaders(s.bytes.data(), s.bytes.size()));
    EXPECT_EQ(m.directory(qv::pe::kImportDirectory).virtualAddress, qvtest::kSampleImports);
    EXPECT_EQ(m.directory(qv::pe::kRelocationDirectory).size, 0u);
}

// ---------------------------------------------------------------------------

TEST(MemoryModuleImageSize, LargestAlignedEndOfHeadersAndSections) {
    // A SectionPlan is written as name, virtual address, virtual size and raw data. The expected
    // sizes follow from the largest section end: 0x1000 + 0x2345 = 0x3345 rounds to 0x4000, and
    // raw 0x1800 gives 0x2800, which rounds to 0x3000. The highest section gives 0x8000 + 0x1000 =
    // 0x9000 even when listed first, and 0x200 + 0x201 = 0x401 rounds to 0x600 at alignment 0x200.
    struct Case {
        const char* what;
        std::uint32_t alignment;
        std::vector<qvtest::SectionPlan> sections;
        std::size_t expected;
    } cases[] = {
        {"headers only", 0x1000, {}, 0x1000},
        {"virtual size decides", 0x1000, {{".a", 0x1000, 0x2345, Bytes(0x10, 1)}}, 0x4000},
        {"raw size decides", 0x1000, {{".a", 0x1000, 0x10, Bytes(0x1800, 1)}}, 0x3000},
        {"highest section, not the last",
         0x1000,
         {{".a", 0x8000, 0x1000, {}}, {".b", 0x2000, 0x1000, {}}},
         0x9000},
        {"exact multiple stays", 0x1000, {{".a", 0x1000, 0x1000, {}}}, 0x2000},
        {"small alignment", 0x200, {{".a", 0x200, 0x201, {}}}, 0x600},
    };
    for (const Case& c : cases) {
        qvtest::ImagePlan plan;
        plan.sectionAlignment = c.alignment;
        // File alignment is held at 0x200 so that only the section alignment varies between rows.
        plan.fileAlignment = 0x200;
        plan.sections = c.sections;
        const Bytes b = qvtest::buildImage(plan);
        MemoryModule m(qv::pe::kMachineI386);
        ASSERT_TRUE(m.parseHeaders(b.data(), b.size())) << c.what;
        EXPECT_EQ(m.imageSize(), c.expected) << c.what;
    }
    // A well-formed image: SizeOfImage.
    for (bool wide : {false, true}) {
        // For the sample the computed size agrees with the SizeOfImage its builder wrote.
        const SampleImage s = qvtest::sampleImage(wide);
        MemoryModule m(machineOf(wide));
        ASSERT_TRUE(m.parseHeaders(s.bytes.data(), s.bytes.size()));
        EXPECT_EQ(m.imageSize(), m.ntHeaders().optionalHeader.sizeOfImage) << formatName(wide);
    }
}

// ---------------------------------------------------------------------------

TEST(MemoryModuleMap, CopiesHeadersAndSectionsAndLeavesTheRestZero) {
    for (bool wide : {false, true}) {
        const SampleImage s = qvtest::sampleImage(wide);
        MemoryModule m(machineOf(wide));
        const Bytes image = mapSample(m, s.bytes);
        const std::uint32_t headers = m.ntHeaders().optionalHeader.sizeOfHeaders;
        // Marks only the nonzero bytes of section data. A zero byte inside a section is then
        // checked twice, both times against zero.
        std::vector<bool> expectedNonZero(image.size(), false);
        // Headers are copied byte for byte up to SizeOfHeaders.
        for (std::size_t i = 0; i < headers; ++i) {
            EXPECT_EQ(image[i], s.bytes[i]) << formatName(wide) << " header byte " << i;
        }
        for (std::size_t k = 0; k < s.plan.sections.size(); ++k) {
            const Bytes& data = s.plan.sections[k].data;
            const std::uint32_t va = s.plan.sections[k].virtualAddress;
            for (std::size_t i = 0; i < data.size(); ++i) {
                // ASSERT stops at the first wrong byte instead of reporting thousands.
                ASSERT_EQ(image[va + i], data[i])
                    << formatName(wide) << " section " << k << " byte " << i;
                expectedNonZero[va + i] = data[i] != 0;
            }
        }
        // Gaps between sections, and tails beyond their raw data, must stay zero.
        for (std::size_t i = headers; i < image.size(); ++i) {
            if (!expectedNonZero[i]) {
                ASSERT_EQ(image[i], 0) << formatName(wide) << " byte " << i;
            }
        }
        EXPECT_EQ(m.sections().size(), 4u);
        // Mapping leaves the parsed records as they were. The preferred base is still the plan's.
        EXPECT_EQ(m.ntHeaders().optionalHeader.imageBase, s.plan.imageBase);
    }
}

TEST(MemoryModuleMap, StopsAtTheFirstSectionWithoutAddress) {
    SampleImage s = qvtest::sampleImage(false);
    // The exports' section gets address 0: it and every later section stay unmapped.
    qvtest::put32(s.bytes, s.layout.sectionTable + 40 + field::kVirtualAddress, 0);
    MemoryModule m(qv::pe::kMachineI386);
    ASSERT_TRUE(m.parseHeaders(s.bytes.data(), s.bytes.size()));
    Bytes image(m.imageSize(), 0);
    ASSERT_TRUE(m.mapImage(image.data(), image.size(), s.bytes.data(), s.bytes.size()));
    // The text section comes before the zeroed one and is still copied. Its first byte in the
    // sample is 0xCC.
    EXPECT_EQ(image[qvtest::kSampleText], 0xCC);
    for (std::uint32_t at : {qvtest::kSampleImports, qvtest::kSampleRelocs}) {
        for (std::uint32_t i = 0; i < 0x100; ++i) ASSERT_EQ(image[at + i], 0) << at + i;
    }
}

// Refused in four ways: mapping before parsing, a buffer one byte smaller than imageSize(), source
// bytes shorter than those given to parseHeaders, and a null destination.
TEST(MemoryModuleMap, RefusesBuffersThatDoNotHoldTheImage) {
    const SampleImage s = qvtest::sampleImage(true);
    MemoryModule m(qv::pe::kMachineAmd64);
    Bytes image(0x10000, 0);
    EXPECT_FALSE(m.mapImage(image.data(), image.size(), s.bytes.data(), s.bytes.size()))
        << "before parseHeaders";
    ASSERT_TRUE(m.parseHeaders(s.bytes.data(), s.bytes.size()));
    EXPECT_FALSE(m.mapImage(image.data(), m.imageSize() - 1, s.bytes.data(), s.bytes.size()))
        << "buffer one byte short";
    EXPECT_FALSE(m.mapImage(image.data(), image.size(), s.bytes.data(), s.bytes.size() - 0x100))
        << "bytes shorter than at parsing";
    EXPECT_FALSE(m.mapImage(nullptr, image.size(), s.bytes.data(), s.bytes.size()));
}

// ---------------------------------------------------------------------------

TEST(MemoryModuleRelocate, AddsTheForcedDisplacementToEveryAddress) {
    // base is the preferred address the sample is built for; address is where it is taken to be
    // loaded. The displacement address − base is added to each pointer. For PE32 the sum wraps in
    // 32 bits: from 0x10000000 to 0x00230000 the displacement is negative, and the result is still
    // the low 32 bits of address + target.
    struct Case {
        bool wide;
        std::uint64_t base, address;
    } cases[] = {
        {false, 0x10000000, 0x10000000},  // at the preferred address: nothing changes
        {false, 0x10000000, 0x10010000},  // upwards
        {false, 0x10000000, 0x00230000},  // downwards (wraps in 32 bits)
        {false, 0x00400000, 0xFFFF0000},  // to the top of the 32-bit space
        {true, 0x180000000ull, 0x180000000ull},
        {true, 0x180000000ull, 0x7FF612340000ull},  // above 4 GiB
        {true, 0x7FF612340000ull, 0x10000},         // downwards
    };
    for (const Case& c : cases) {
        const SampleImage s = qvtest::sampleImage(c.wide, c.base);
        MemoryModule m(machineOf(c.wide));
        Bytes image = mapSample(m, s.bytes);
        const Bytes before = image;
        ASSERT_TRUE(m.relocate(image.data(), image.size(), c.address)) << std::hex << c.address;
        const std::size_t width = c.wide ? 8 : 4;
        std::vector<bool> relocated(image.size(), false);
        // s.pointers pairs each pointer's offset with the RVA it refers to. After relocation the
        // pointer must read address + RVA, cut to 32 bits for PE32.
        for (const auto& [at, target] : s.pointers) {
            const std::uint64_t expected =
                c.wide ? c.address + target : static_cast<std::uint32_t>(c.address + target);
            EXPECT_EQ(pointerAt(image, at, c.wide), expected)
                << std::hex << c.address << " at " << at;
            // Marks the pointer's bytes, so the loop below can require that every other byte is
            // unchanged.
            for (std::size_t i = 0; i < width; ++i) relocated[at + i] = true;
        }
        for (std::size_t i = 0; i < image.size(); ++i) {
            if (!relocated[i]) {
                ASSERT_EQ(image[i], before[i]) << "byte " << i << " changed";
            }
        }
    }
}

// An image whose relocation section holds `relocs` and whose directory says
// `directorySize` bytes (the relocation block's own size when 0).
struct RelocImage {
    Bytes bytes;
    std::uint32_t textValueAt = qvtest::kSampleText + 0x100;
};

// Builds a two-section image at base 0x10000000. Text offsets 0x100 and 0x200 (image offsets
// 0x1100 and 0x1200) hold 0x10001000, and the relocation tables decide which of them move. A
// directorySize of 0 means the size of relocs. directoryAt lets a case move the directory.
RelocImage relocImage(bool wide, const Bytes& relocs, std::uint32_t directorySize = 0,
                      std::uint32_t directoryAt = qvtest::kSampleRelocs) {
    qvtest::ImagePlan plan;
    plan.wide = wide;
    plan.imageBase = 0x10000000;
    Bytes text(0x1000, 0);
    // Only 32 bits are written even for PE32+. A 64-bit relocation there reads the four zero bytes
    // above as the high half.
    qvtest::put32(text, 0x100, 0x10001000);
    qvtest::put32(text, 0x200, 0x10001000);
    plan.sections = {{".text", qvtest::kSampleText, 0x1000, text},
                     {".reloc", qvtest::kSampleRelocs, 0x1000, relocs}};
    plan.directories[qv::pe::kRelocationDirectory] = {
        directoryAt, directorySize ? directorySize : static_cast<std::uint32_t>(relocs.size())};
    RelocImage r;
    r.bytes = qvtest::buildImage(plan);
    return r;
}

TEST(MemoryModuleRelocate, WalksBlocksAndPassesOverOtherEntries) {
    // Each block is a page RVA and its 16-bit entries: type in the top 4 bits, page offset in the
    // low 12. Type 3 is a 32-bit fix, 0xA a 64-bit fix and 0 an absolute filler. A value that is
    // fixed reads 0x10011000; one left alone reads 0x10001000. zeroHeaderAfter is the index of the
    // block after which 8 zero bytes go, and SIZE_MAX means none.
    struct Case {
        const char* what;
        bool wide;
        std::vector<std::pair<std::uint32_t, std::vector<std::uint16_t>>> blocks;
        std::uint32_t expectedAt100, expectedAt200;  // after a displacement of +0x10000
        std::size_t zeroHeaderAfter = SIZE_MAX;      // an all-zero block header after that block
    } cases[] = {
        {"two blocks of one page",
         false,
         {{0x1000, {0x3100}}, {0x1000, {0x3200, 0x0000}}},
         0x10011000,
         0x10011000},
        {"absolute and unknown types",
         false,
         {{0x1000, {0x0100, 0x5100, 0x3200}}},
         0x10001000,
         0x10011000},
        {"64-bit entries in a 32-bit image", false, {{0x1000, {0xA100}}}, 0x10001000, 0x10001000},
        {"an empty block of page 0 ends nothing",
         false,
         {{0x1000, {0x3100}}, {0, {}}, {0x1000, {0x3200}}},
         0x10011000,
         0x10011000},
        {"a zero header ends the walk",
         false,
         {{0x1000, {0x3100}}, {0x1000, {0x3200}}},
         0x10011000,
         0x10001000,
         0},
        {"32-bit entries in a 64-bit image", true, {{0x1000, {0x3100}}}, 0x10011000, 0x10001000},
        {"an empty block", false, {{0x1000, {}}, {0x1000, {0x3200}}}, 0x10001000, 0x10011000},
    };
    for (const Case& c : cases) {
        Bytes relocs;
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            // Blocks are built one at a time so that a zero header can be put between them. The
            // directory size then counts that header too, so only the zero header can end the walk
            // early.
            const Bytes block = qvtest::relocationBlocks({c.blocks[i]});
            relocs.insert(relocs.end(), block.begin(), block.end());
            if (i == c.zeroHeaderAfter) relocs.resize(relocs.size() + 8, 0);
        }
        const RelocImage r = relocImage(c.wide, relocs);
        MemoryModule m(machineOf(c.wide));
        Bytes image = mapSample(m, r.bytes);
        // 0x10010000 − 0x10000000 gives the +0x10000 the expected values assume. relocate must
        // succeed even when entries of absolute, unknown or wrong-width types are passed over.
        ASSERT_TRUE(m.relocate(image.data(), image.size(), 0x10010000)) << c.what;
        EXPECT_EQ(qvtest::get32(&image[0x1100]), c.expectedAt100) << c.what;
        EXPECT_EQ(qvtest::get32(&image[0x1200]), c.expectedAt200) << c.what;
    }
}

// With a section alignment below the page size (the linker's 0x200, say) the
// sections begin in the first page, and so do relocated values: a block of
// page 0 is applied.
TEST(MemoryModuleRelocate, AppliesABlockOfPageZero) {
    for (bool wide : {false, true}) {
        // The entry type matching the format: 0xA (64-bit) for PE32+ and 3 (32-bit) for PE32.
        const std::uint16_t type = wide ? 0xA000 : 0x3000;
        const RelocImage r = relocImage(
            wide, qvtest::relocationBlocks({{0, {static_cast<std::uint16_t>(type | 0xF00)}},
                                            {0x1000, {static_cast<std::uint16_t>(type | 0x100)}}}));
        MemoryModule m(machineOf(wide));
        Bytes image = mapSample(m, r.bytes);
        // Offset 0xF00 in page 0 lies in the zero-filled headers. After relocation it must hold
        // exactly the displacement, 0x10000.
        ASSERT_EQ(qvtest::get32(&image[0xF00]), 0u);
        ASSERT_TRUE(m.relocate(image.data(), image.size(), 0x10010000)) << wide;
        EXPECT_EQ(qvtest::get32(&image[0xF00]), 0x10000u) << wide << ": page 0 relocated";
        // The block after page 0 is still applied, so a page-0 block does not end the walk.
        EXPECT_EQ(qvtest::get32(&image[0x1100]), 0x10011000u) << wide << ": and the next block";
    }
}

TEST(MemoryModuleRelocate, RefusesBlocksAndEntriesOutsideTheImage) {
    struct Case {
        const char* what;
        bool wide;
        Bytes relocs;
        std::uint32_t directorySize, directoryAt;
    };
    // The block's size field (offset 4) becomes 4, less than its own 8-byte header.
    Bytes shortBlock = qvtest::relocationBlocks({{0x1000, {0x3100}}});
    qvtest::put32(shortBlock, 4, 4);
    // The block claims 0x100 bytes, more than the directory holds.
    Bytes longBlock = qvtest::relocationBlocks({{0x1000, {0x3100}}});
    qvtest::put32(longBlock, 4, 0x100);
    // The image ends at 0x5000. Entry 0x3FFE of page 0x4000 writes 4 bytes from 0x4FFE, and 0xAFFC
    // writes 8 bytes from 0x4FFC. Both run past the end by 2 and 4 bytes. A 0x2000-byte directory
    // and one placed near 4 GiB both reach outside the image.
    const Case cases[] = {
        {"block size below its header", false, shortBlock, 0, qvtest::kSampleRelocs},
        {"block beyond the directory", false, longBlock, 0, qvtest::kSampleRelocs},
        {"entry on the last bytes of the image", false,
         qvtest::relocationBlocks({{0x4000, {0x3FFE}}}), 0, qvtest::kSampleRelocs},
        {"64-bit entry on the last bytes of the image", true,
         qvtest::relocationBlocks({{0x4000, {0xAFFC}}}), 0, qvtest::kSampleRelocs},
        {"page far outside the image", false, qvtest::relocationBlocks({{0xFFFFF000u, {0x3FFF}}}),
         0, qvtest::kSampleRelocs},
        {"directory past the image", false, qvtest::relocationBlocks({{0x1000, {0x3100}}}), 0x2000,
         qvtest::kSampleRelocs},
        {"directory offset near 4 GiB", false, qvtest::relocationBlocks({{0x1000, {0x3100}}}),
         0x100, 0xFFFFFFF0u},
    };
    for (const Case& c : cases) {
        const RelocImage r = relocImage(c.wide, c.relocs, c.directorySize, c.directoryAt);
        MemoryModule m(machineOf(c.wide));
        Bytes image = mapSample(m, r.bytes);
        EXPECT_FALSE(m.relocate(image.data(), image.size(), 0x10010000)) << c.what;
    }
}

// Relocating before parsing fails. An image without a relocation directory succeeds and its bytes
// stay identical, even though the displacement is nonzero.
TEST(MemoryModuleRelocate, NothingToDoWithoutDirectoryOrBeforeParsing) {
    MemoryModule m(qv::pe::kMachineI386);
    Bytes image(0x3000, 0);
    EXPECT_FALSE(m.relocate(image.data(), image.size(), 0x10010000)) << "before parseHeaders";
    qvtest::ImagePlan plan;
    plan.sections = {{".text", 0x1000, 0x1000, Bytes(0x10, 7)}};
    const Bytes plain = qvtest::buildImage(plan);
    image = mapSample(m, plain);
    const Bytes before = image;
    EXPECT_TRUE(m.relocate(image.data(), image.size(), 0x20000000));
    EXPECT_EQ(image, before);
}

// ---------------------------------------------------------------------------

TEST(MemoryModuleExports, FindsNamesExactly) {
    // Names must match whole and case-sensitively. Different case, a prefix, a longer name, an
    // empty name and a non-ASCII byte string all give 0. A hit gives the function's RVA.
    struct Case {
        const char* name;
        std::uint32_t expected;
    } cases[] = {
        {"SkinH_AttachRes", qvtest::kSampleText + 0x10},
        {"qvAlpha", qvtest::kSampleText + 0x20},
        {"qvBeta", qvtest::kSampleText + 0x30},
        {"skinh_attachres", 0},
        {"SKINH_ATTACHRES", 0},
        {"SkinH_AttachRe", 0},
        {"SkinH_AttachRes2", 0},
        {"", 0},
        {"\xD5\xC5\xC8\xFD", 0},
    };
    for (bool wide : {false, true}) {
        const SampleImage s = qvtest::sampleImage(wide);
        MemoryModule m(machineOf(wide));
        const Bytes image = mapSample(m, s.bytes);
        for (const Case& c : cases) {
            EXPECT_EQ(m.exportOffset(image.data(), image.size(), c.name), c.expected)
                << formatName(wide) << " \"" << c.name << "\"";
        }
        // A null name also finds nothing.
        EXPECT_EQ(m.exportOffset(image.data(), image.size(), nullptr), 0u);
        // Nothing is loaded, so the address form finds nothing.
        EXPECT_EQ(m.findExport("qvAlpha"), 0u);
    }
}

TEST(MemoryModuleExports, MalformedTablesFindNothing) {
    // Offsets below follow the 40-byte export directory: +24 NumberOfNames, +28
    // AddressOfFunctions, +32 AddressOfNames. The sample's three function RVAs start at dir+40,
    // its three name RVAs at dir+52 and its three ordinals at dir+64. Index 2 of each belongs to
    // qvBeta.
    const std::uint32_t dir = qvtest::kSampleExports;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;  // on the mapped image
        const char* name;
        // Expected RVA, or 0 when the lookup must fail.
        std::uint32_t expected;
    } cases[] = {
        {"intact", [](Bytes&) {}, "qvBeta", qvtest::kSampleText + 0x30},
        {"name table past the image", [&](Bytes& b) { qvtest::put32(b, dir + 32, 0x4FFC); },
         "qvBeta", 0},
        {"name count beyond the image", [&](Bytes& b) { qvtest::put32(b, dir + 24, 0x40000000); },
         "qvBeta", 0},
        {"function table past the image",
         [&](Bytes& b) { qvtest::put32(b, dir + 28, 0xFFFFFFF0u); }, "qvBeta", 0},
        {"ordinal beyond the function count",
         [&](Bytes& b) { qvtest::put16(b, dir + 40 + 24 + 4, 7); }, "qvBeta", 0},
        {"largest ordinal", [&](Bytes& b) { qvtest::put16(b, dir + 40 + 24 + 4, 0xFFFF); },
         "qvBeta", 0},
        {"function offset past the image",
         [&](Bytes& b) { qvtest::put32(b, dir + 40 + 8, 0x7FFFFFFF); }, "qvBeta", 0},
        {"function offset 0", [&](Bytes& b) { qvtest::put32(b, dir + 40 + 8, 0); }, "qvBeta", 0},
        {"forwarded export", [&](Bytes& b) { qvtest::put32(b, dir + 40 + 8, dir + 0x50); },
         "qvBeta", 0},
        {"one name out of range, the next still found",
         [&](Bytes& b) { qvtest::put32(b, dir + 40 + 12, 0xFFFFFF00u); }, "qvAlpha",
         qvtest::kSampleText + 0x20},
        {"name without end at the image's end",
         [&](Bytes& b) {
             // Writes "qvBeta" into the image's last 6 bytes with no terminator and points
             // qvBeta's name there. Matching must not read past the image to find the end.
             const std::uint32_t last = static_cast<std::uint32_t>(b.size() - 6);
             for (std::uint32_t i = 0; i < 6; ++i)
                 b[last + i] = static_cast<unsigned char>("qvBeta"[i]);
             qvtest::put32(b, dir + 40 + 12 + 8, last);
         },
         "qvBeta", 0},
    };
    for (const Case& c : cases) {
        const SampleImage s = qvtest::sampleImage(false);
        MemoryModule m(qv::pe::kMachineI386);
        Bytes image = mapSample(m, s.bytes);
        // Edits act on the mapped image, where exportOffset reads, not on the file bytes.
        c.change(image);
        EXPECT_EQ(m.exportOffset(image.data(), image.size(), c.name), c.expected) << c.what;
    }
    // No export directory at all.
    qvtest::ImagePlan plan;
    plan.sections = {{".text", 0x1000, 0x1000, Bytes(0x10, 7)}};
    const Bytes plain = qvtest::buildImage(plan);
    MemoryModule m(qv::pe::kMachineI386);
    const Bytes image = mapSample(m, plain);
    EXPECT_EQ(m.exportOffset(image.data(), image.size(), "qvAlpha"), 0u);
}

// ---------------------------------------------------------------------------

// Answers like the system loader would, from a table, and records the questions.
class RecordingBinder : public qv::ImportBinder {
  public:
    // Each library maps import names to addresses; imports by ordinal are keyed "#" plus the
    // number. The addresses exceed 32 bits, so a PE32 test must mask them first.
    std::map<std::string, std::map<std::string, std::uint64_t>> known = {
        {"KERNEL32.dll", {{"GetTickCount", 0x7000100010001000ull}, {"#17", 0x7000100010001700ull}}},
        {"USER32.dll", {{"IsWindow", 0x7000200020002000ull}}}};
    // Every library and symbol asked for, in the order asked.
    std::vector<std::string> asked;

    // The handle returned is the library's own symbol map, and an unknown library gives nullptr.
    // symbol() casts it back.
    void* library(const char* name) override {
        asked.push_back(name);
        auto it = known.find(name);
        return it == known.end() ? nullptr : &it->second;
    }
    // A null name means import by ordinal, looked up as "#ordinal". An unknown symbol answers 0.
    std::uint64_t symbol(void* library, const char* name, std::uint16_t ordinal) override {
        const std::string key = name ? std::string(name) : "#" + std::to_string(ordinal);
        asked.push_back(key);
        auto& symbols = *static_cast<std::map<std::string, std::uint64_t>*>(library);
        auto it = symbols.find(key);
        return it == symbols.end() ? 0 : it->second;
    }
};

// Runs each format with and without lookup tables. Without them the module must take the names
// from the address table before overwriting its slots.
TEST(MemoryModuleImports, BindsByNameAndOrdinalIntoTheAddressTable) {
    for (bool wide : {false, true}) {
        for (bool lookupTables : {true, false}) {
            SampleImage s = qvtest::sampleImage(wide);
            // The entry with an empty name and 17 imports ordinal 17 of KERNEL32. importSlots is
            // refilled with where each address lands.
            if (!lookupTables) {
                // Rebuild the import section without lookup tables.
                const Bytes imports =
                    qvtest::importDirectory(qvtest::kSampleImports,
                                            {{"KERNEL32.dll", {{"GetTickCount", 0}, {"", 17}}},
                                             {"USER32.dll", {{"IsWindow", 0}}}},
                                            wide, false, &s.importSlots);
                // Section index 2 is the import section. The image is rebuilt and the layout
                // refreshed so that later offsets are right.
                s.plan.sections[2].data = imports;
                s.bytes = qvtest::buildImage(s.plan, &s.layout);
            }
            MemoryModule m(machineOf(wide));
            Bytes image = mapSample(m, s.bytes);
            RecordingBinder binder;
            // Cuts the answers to 32 bits so they fit a PE32 slot.
            if (!wide) {
                for (auto& lib : binder.known) {
                    for (auto& sym : lib.second) sym.second &= 0xFFFFFFFF;
                }
            }
            // Libraries are asked in descriptor order, each followed by its imports in table
            // order.
            ASSERT_TRUE(m.bindImports(image.data(), image.size(), binder));
            EXPECT_EQ(binder.asked, (std::vector<std::string>{"KERNEL32.dll", "GetTickCount", "#17",
                                                              "USER32.dll", "IsWindow"}));
            const std::uint64_t mask = wide ? ~0ull : 0xFFFFFFFFull;
            EXPECT_EQ(pointerAt(image, s.importSlots[0][0], wide), 0x7000100010001000ull & mask);
            EXPECT_EQ(pointerAt(image, s.importSlots[0][1], wide), 0x7000100010001700ull & mask);
            EXPECT_EQ(pointerAt(image, s.importSlots[1][0], wide), 0x7000200020002000ull & mask);
        }
    }
}

TEST(MemoryModuleImports, FailsAtWhatCannotBeBoundOrLiesOutside) {
    // Offsets in the 20-byte import descriptor: +0 lookup table, +12 library name, +16 address
    // table.
    const std::uint32_t dir = qvtest::kSampleImports;
    struct Case {
        const char* what;
        bool wide;
        std::function<void(Bytes&, RecordingBinder&)> change;
    } cases[] = {
        {"a library the system does not have", false,
         [](Bytes&, RecordingBinder& b) { b.known.erase("USER32.dll"); }},
        {"an import the library does not supply", true,
         [](Bytes&, RecordingBinder& b) { b.known["KERNEL32.dll"].erase("#17"); }},
        {"an address too wide for a 32-bit slot", false, [](Bytes&, RecordingBinder&) {}},
        {"library name outside the image", false,
         [&](Bytes& b, RecordingBinder&) { qvtest::put32(b, dir + 12, 0x7FFFFFF0); }},
        {"address table outside the image", true,
         [&](Bytes& b, RecordingBinder&) { qvtest::put32(b, dir + 16, 0xFFFFFFF8u); }},
        {"lookup table outside the image", false,
         [&](Bytes& b, RecordingBinder&) { qvtest::put32(b, dir, 0x00FFFFF0); }},
        {"import name outside the image", true,
         [&](Bytes& b, RecordingBinder&) {
             const std::uint32_t lookup = qvtest::get32(&b[dir]);
             // A 64-bit lookup entry without the ordinal bit is a name RVA. 0x7FFFFFF0 lies far
             // outside the image.
             qvtest::put64(b, lookup, 0x7FFFFFF0);
         }},
        {"name offset wider than 31 bits in a 64-bit table", true,
         [&](Bytes& b, RecordingBinder&) {
             const std::uint32_t lookup = qvtest::get32(&b[dir]);
             // Bit 32 set without the ordinal bit (bit 63) leaves a name RVA that does not fit in
             // 31 bits, which is refused.
             qvtest::put64(b, lookup, 0x100000100ull);
         }},
    };
    for (const Case& c : cases) {
        const SampleImage s = qvtest::sampleImage(c.wide);
        MemoryModule m(machineOf(c.wide));
        Bytes image = mapSample(m, s.bytes);
        RecordingBinder binder;
        // Masking is skipped only for the "too wide" case, found by its text. That case hands
        // 64-bit answers to 32-bit slots.
        if (!c.wide && std::string(c.what).find("too wide") == std::string::npos) {
            for (auto& lib : binder.known) {
                for (auto& sym : lib.second) sym.second &= 0xFFFFFFFF;
            }
        }
        c.change(image, binder);
        EXPECT_FALSE(m.bindImports(image.data(), image.size(), binder)) << c.what;
    }
}

TEST(MemoryModuleImports, RefusesDescriptorsWithoutEndBeforeTheImagesEnd) {
    // The import section: a library name, an empty address table, then
    // descriptors of that library up to the image's end, none of them empty.
    const std::uint32_t at = 0x2000, size = 0x1000;
    // Every descriptor names the library at offset 0 and an address table at 0x10 that is all zero
    // and asks for nothing. None is all-zero, so only the image's end can stop the walk.
    Bytes idata(size, 0);
    const std::string name = "KERNEL32.dll";
    std::copy(name.begin(), name.end(), idata.begin());
    // Descriptors sit every 20 bytes from 0x20 while a whole one fits: 203 of them, the last at
    // 0x20 + 202 × 20.
    for (std::uint32_t d = 0x20; d + 20 <= size; d += 20) {
        qvtest::put32(idata, d + 12, at);
        qvtest::put32(idata, d + 16, at + 0x10);
    }
    qvtest::ImagePlan plan;
    plan.sections = {{".idata", at, size, idata}};
    // The directory says 20 bytes, yet the walk runs on past it until an all-zero descriptor or
    // the image's end.
    plan.directories[qv::pe::kImportDirectory] = {at + 0x20, 20};
    const Bytes bytes = qvtest::buildImage(plan);
    MemoryModule m(qv::pe::kMachineI386);
    Bytes image = mapSample(m, bytes);
    RecordingBinder binder;
    EXPECT_FALSE(m.bindImports(image.data(), image.size(), binder));
    // Each of the 203 descriptors asks for its library once. The 4 bytes left cannot hold a
    // descriptor, so the walk fails there without asking again.
    EXPECT_EQ(binder.asked.size(), (size - 0x20) / 20);  // every descriptor's library, then the end
}

TEST(MemoryModuleImports, RefusesADirectoryAtTheImagesEnd) {
    for (std::uint32_t at : {0x4FF0u, 0x5000u, 0xFFFFFFF0u}) {
        SampleImage s = qvtest::sampleImage(false);
        // Offset 8 of the data directories is the import entry's virtual address. 0x4FF0 leaves 16
        // bytes, too few for one descriptor; 0x5000 is the end itself; 0xFFFFFFF0 is near the
        // 32-bit limit.
        qvtest::put32(s.bytes, s.layout.optionalHeader + field::directories(false) + 8, at);
        MemoryModule m(qv::pe::kMachineI386);
        Bytes image = mapSample(m, s.bytes);
        RecordingBinder binder;
        EXPECT_FALSE(m.bindImports(image.data(), image.size(), binder)) << std::hex << at;
    }
}

TEST(MemoryModuleImports, NoImportDirectoryBindsNothing) {
    qvtest::ImagePlan plan;
    plan.sections = {{".text", 0x1000, 0x1000, Bytes(0x10, 7)}};
    const Bytes plain = qvtest::buildImage(plan);
    MemoryModule m(qv::pe::kMachineI386);
    Bytes image = mapSample(m, plain);
    RecordingBinder binder;
    // An absent import directory counts as success, and nothing is asked.
    EXPECT_TRUE(m.bindImports(image.data(), image.size(), binder));
    EXPECT_TRUE(binder.asked.empty());
}

// ---------------------------------------------------------------------------

TEST(MemoryModuleObject, CopyIsDeepAndReleaseEmptiesTheRecords) {
    const SampleImage s = qvtest::sampleImage(true);
    MemoryModule m(qv::pe::kMachineAmd64);
    ASSERT_TRUE(m.parseHeaders(s.bytes.data(), s.bytes.size()));
    // The copy is taken before release(). Its sections, headers and size must survive the original
    // being emptied.
    MemoryModule c = m.copy();
    m.release();
    EXPECT_EQ(m.sections().size(), 0u);
    EXPECT_EQ(m.ntHeaders().optionalHeader.imageBase, 0u);
    EXPECT_EQ(m.dosHeader().e_lfanew, 0u);
    EXPECT_EQ(m.imageSize(), 0u);
    EXPECT_EQ(c.sections().size(), 4u);
    EXPECT_EQ(c.ntHeaders().optionalHeader.imageBase, s.plan.imageBase);
    EXPECT_EQ(c.imageSize(), c.ntHeaders().optionalHeader.sizeOfImage);
}

}  // namespace
