// The memory module on real DLL images built by the same build: loading at the
// preferred address and, with that address taken, relocated elsewhere; two
// section alignments; an entry point that refuses; imports the system cannot
// supply; an image without the DLL flag; exports against the system loader's;
// unloading with the detach call; callAddress with stdcall and cdecl callees.
//
// Where an address is free differs between processes, systems and Wine's
// 32-bit and 64-bit address maps, so no test relies on an address fixed at
// link time: each copy of a test DLL is rebased (its ImageBase field and
// every relocated value moved, as a linker would have written it) to a place
// found free in this process at run time, or to this program's own image
// when the preferred address must be taken.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "memmod/memmod_testdlls.h"
#include "winui/memory_module.h"

using qv::MemoryModule;

namespace {

using Bytes = std::vector<unsigned char>;

// The parsed headers of an image (nothing loaded).
MemoryModule headersOf(const Bytes& bytes) {
    MemoryModule m;
    EXPECT_TRUE(m.parseHeaders(bytes.data(), bytes.size()));
    return m;
}

std::uintptr_t preferredBase(const Bytes& bytes) {
    return static_cast<std::uintptr_t>(headersOf(bytes).ntHeaders().optionalHeader.imageBase);
}

bool isFree(std::uintptr_t address) {
    MEMORY_BASIC_INFORMATION info = {};
    return VirtualQuery(reinterpret_cast<void*>(address), &info, sizeof(info)) == sizeof(info) &&
           info.State == MEM_FREE;
}

// A place for `size` bytes that is free in this process now: the middle of a
// free range VirtualQuery shows (the largest first), on the allocation
// granularity, proven free by reserving and releasing it. 0 when there is none.
std::uintptr_t freePlace(std::size_t size) {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::uintptr_t granularity = system.dwAllocationGranularity;
    const std::uintptr_t lowest =
        reinterpret_cast<std::uintptr_t>(system.lpMinimumApplicationAddress);
    const std::uintptr_t highest =
        reinterpret_cast<std::uintptr_t>(system.lpMaximumApplicationAddress);
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;  // (size, start)
    for (std::uintptr_t at = lowest; at < highest;) {
        MEMORY_BASIC_INFORMATION info = {};
        if (VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof(info)) != sizeof(info)) break;
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
        const std::uintptr_t end = start + info.RegionSize;
        if (end <= at) break;
        if (info.State == MEM_FREE) ranges.push_back({info.RegionSize, start});
        at = end;
    }
    std::sort(ranges.rbegin(), ranges.rend());
    for (const auto& [length, start] : ranges) {
        const std::uintptr_t first = (start + granularity - 1) / granularity * granularity;
        if (first - start > length || length - (first - start) < size + granularity) continue;
        const std::uintptr_t room = length - (first - start) - size;
        const std::uintptr_t place = first + room / 2 / granularity * granularity;
        void* probe =
            VirtualAlloc(reinterpret_cast<void*>(place), size, MEM_RESERVE, PAGE_NOACCESS);
        if (probe == nullptr) continue;
        VirtualFree(probe, 0, MEM_RELEASE);
        if (reinterpret_cast<std::uintptr_t>(probe) == place && isFree(place)) return place;
    }
    return 0;
}

// A copy of the image `bytes` for the preferred address `base`: the ImageBase
// field and every relocated value (full 32-bit and, in PE32+, 64-bit ones) in
// the file's bytes moved by the displacement, with wrap-around.
Bytes rebased(Bytes bytes, std::uintptr_t base) {
    const MemoryModule headers = headersOf(bytes);
    const qv::pe::OptionalHeader& opt = headers.ntHeaders().optionalHeader;
    const bool wide = headers.isPe32Plus();
    const std::uint64_t delta = std::uint64_t{base} - opt.imageBase;
    auto get = [&](std::size_t at, int width) {
        std::uint64_t v = 0;
        for (int i = width - 1; i >= 0; --i) v = v << 8 | bytes.at(at + i);
        return v;
    };
    auto put = [&](std::size_t at, int width, std::uint64_t v) {
        for (int i = 0; i < width; ++i) bytes.at(at + i) = static_cast<unsigned char>(v >> (8 * i));
    };
    // The file offset of the `width` bytes at `rva`, all inside one section's raw data.
    auto fileOffset = [&](std::uint64_t rva, int width) -> std::size_t {
        for (const qv::pe::SectionHeader& s : headers.sections()) {
            if (rva >= s.virtualAddress &&
                rva + width <= std::uint64_t{s.virtualAddress} + s.sizeOfRawData)
                return static_cast<std::size_t>(s.pointerToRawData + (rva - s.virtualAddress));
        }
        ADD_FAILURE() << "relocated value at " << rva << " is not in the file";
        return 0;
    };
    const std::size_t imageBaseAt = headers.dosHeader().e_lfanew + 4 + 20 + (wide ? 24 : 28);
    put(imageBaseAt, wide ? 8 : 4, base);
    const qv::pe::DataDirectory dir = headers.directory(qv::pe::kRelocationDirectory);
    EXPECT_NE(dir.size, 0u) << "the test DLLs carry their relocations";
    std::uint64_t rva = dir.virtualAddress;
    const std::uint64_t end = rva + dir.size;
    while (end - rva >= 8) {
        const std::size_t block = fileOffset(rva, 8);
        const std::uint64_t page = get(block, 4);
        const std::uint64_t blockSize = get(block + 4, 4);
        // A zero header ends the blocks; a block of page 0 is a block like any other.
        if (blockSize < 8) break;
        for (std::uint64_t i = 8; i + 2 <= blockSize; i += 2) {
            const std::uint64_t entry = get(fileOffset(rva + i, 2), 2);
            const std::uint64_t target = page + (entry & 0x0FFF);
            if (entry >> 12 == qv::pe::kRelocHighLow) {
                const std::size_t at = fileOffset(target, 4);
                put(at, 4, get(at, 4) + delta);
            } else if (entry >> 12 == qv::pe::kRelocDir64 && wide) {
                const std::size_t at = fileOffset(target, 8);
                put(at, 8, get(at, 8) + delta);
            }
        }
        rva += blockSize;
    }
    return bytes;
}

struct TestImage {
    const char* what;
    const unsigned char* data;
    std::size_t size;
    bool atOwnImage;  // preferred address: this program's own image (always taken)
    // A copy rebased to a place free in this process now, or to this program's image.
    Bytes bytes() const {
        const Bytes linked(data, data + size);
        if (atOwnImage)
            return rebased(linked, reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)));
        const std::uintptr_t place = freePlace(headersOf(linked).imageSize());
        EXPECT_NE(place, 0u) << what << ": no free place in this process";
        return rebased(linked, place);
    }
};

const TestImage kUsual = {"alignment 0x1000", qvtest::kTestDll, qvtest::kTestDllSize, false};
const TestImage kAlign200 = {"alignment 0x200", qvtest::kTestDllAlign200,
                             qvtest::kTestDllAlign200Size, false};
const TestImage kFailing = {"refusing entry point", qvtest::kTestDllFailing,
                            qvtest::kTestDllFailingSize, false};
const TestImage kRelocated = {"preferred address taken", qvtest::kTestDll, qvtest::kTestDllSize,
                              true};

std::string environment(const char* name) {
    char text[256];
    const DWORD n = GetEnvironmentVariableA(name, text, sizeof(text));
    return n > 0 && n < sizeof(text) ? std::string(text, n) : std::string();
}

// What the test DLL's entry point has recorded: "A" for attach, "D" for detach.
std::string events() { return environment("QV_MEMMOD_EVENTS"); }
std::uintptr_t recordedInstance() {
    const std::string hex = environment("QV_MEMMOD_INSTANCE");
    return hex.empty() ? 0 : static_cast<std::uintptr_t>(std::stoull(hex, nullptr, 16));
}
void clearRecords() {
    SetEnvironmentVariableA("QV_MEMMOD_EVENTS", "");
    SetEnvironmentVariableA("QV_MEMMOD_INSTANCE", "");
}

template <typename T>
T call(const MemoryModule& m, const char* name, std::uintptr_t a1 = 0, std::uintptr_t a2 = 0) {
    const std::uintptr_t address = m.findExport(name);
    EXPECT_NE(address, 0u) << name;
    if (address == 0) return T{};
    return (T)(qv::callAddress(address, a1, a2));
}

// The checks every loaded test DLL passes, wherever it lies.
void expectWorkingImage(const MemoryModule& m, const std::string& what) {
    const std::uintptr_t value = m.findExport("qvTestValue");
    ASSERT_NE(value, 0u) << what;
    EXPECT_EQ(*reinterpret_cast<const int*>(value), 1234) << what;
    // A pointer stored in the image's data and a string's address: relocated.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(call<int*>(m, "qvTestValueAddress")), value) << what;
    EXPECT_STREQ(call<const char*>(m, "qvTestGreeting"), "memory module") << what;
    EXPECT_EQ(static_cast<int>(call<std::uintptr_t>(m, "qvTestAdd", 20, 22)), 42) << what;
    // The module handle the entry point was given is the image's address.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(call<HINSTANCE>(m, "qvTestInstance")), m.imageBase())
        << what;
    // An import from a second system DLL was bound.
    EXPECT_NE(static_cast<BOOL>(call<std::uintptr_t>(
                  m, "qvTestIsWindow", reinterpret_cast<std::uintptr_t>(GetDesktopWindow()))),
              FALSE)
        << what;
    EXPECT_EQ(m.entryPoint(), m.imageBase() + m.ntHeaders().optionalHeader.addressOfEntryPoint)
        << what;
}

// ---------------------------------------------------------------------------

TEST(MemoryModuleLoad, AtThePreferredAddressRelocationChangesNothing) {
    for (const TestImage& t : {kUsual, kAlign200}) {
        const Bytes bytes = t.bytes();
        const std::uintptr_t preferred = preferredBase(bytes);
        ASSERT_TRUE(isFree(preferred))
            << t.what << ": the preferred address is in use in this process";
        clearRecords();
        MemoryModule m;
        ASSERT_TRUE(m.load(bytes.data(), bytes.size())) << t.what;
        EXPECT_EQ(m.imageBase(), preferred) << t.what;
        EXPECT_EQ(events(), "A") << t.what;
        EXPECT_EQ(recordedInstance(), preferred) << t.what;
        expectWorkingImage(m, t.what);
        // Every section's bytes but the import tables' are the file's bytes.
        for (const qv::pe::SectionHeader& s : m.sections()) {
            const std::string name(reinterpret_cast<const char*>(s.name),
                                   strnlen(reinterpret_cast<const char*>(s.name), 8));
            if (name == ".idata" || name == ".bss" || s.sizeOfRawData == 0) continue;
            const std::size_t n = std::min(s.virtualSize, s.sizeOfRawData);
            EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(m.imageBase() + s.virtualAddress),
                                  bytes.data() + s.pointerToRawData, n),
                      0)
                << t.what << ": section " << name;
        }
        m.unload();
    }
}

TEST(MemoryModuleLoad, WithThePreferredAddressTakenTheImageIsRelocated) {
    // The test DLLs, each with its address reserved here first (with a section
    // alignment of 0x200 relocated values lie in the image's first page).
    for (const TestImage& t : {kUsual, kAlign200}) {
        const Bytes bytes = t.bytes();
        const std::uintptr_t preferred = preferredBase(bytes);
        void* taken = VirtualAlloc(reinterpret_cast<void*>(preferred), headersOf(bytes).imageSize(),
                                   MEM_RESERVE, PAGE_NOACCESS);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(taken), preferred) << t.what;
        clearRecords();
        MemoryModule m;
        ASSERT_TRUE(m.load(bytes.data(), bytes.size())) << t.what;
        EXPECT_NE(m.imageBase(), preferred) << t.what;
        EXPECT_EQ(events(), "A") << t.what;
        expectWorkingImage(m, t.what);
        m.unload();
        VirtualFree(taken, 0, MEM_RELEASE);
    }

    // The DLL whose preferred address is this program's own image.
    const Bytes relocated = kRelocated.bytes();
    ASSERT_EQ(preferredBase(relocated),
              reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)));
    MemoryModule r;
    ASSERT_TRUE(r.load(relocated.data(), relocated.size()));
    EXPECT_NE(r.imageBase(), preferredBase(relocated));
    expectWorkingImage(r, kRelocated.what);
    r.unload();
}

TEST(MemoryModuleLoad, UnloadCallsTheDetachAndFreesTheImage) {
    for (const TestImage& t : {kUsual, kAlign200, kRelocated}) {
        const Bytes bytes = t.bytes();
        clearRecords();
        MemoryModule m;
        ASSERT_TRUE(m.load(bytes.data(), bytes.size())) << t.what;
        const std::uintptr_t base = m.imageBase();
        // A second load changes nothing.
        EXPECT_FALSE(m.load(bytes.data(), bytes.size())) << t.what;
        EXPECT_EQ(m.imageBase(), base) << t.what;
        EXPECT_EQ(events(), "A") << t.what;

        m.unload();
        EXPECT_EQ(events(), "AD") << t.what;
        EXPECT_EQ(m.imageBase(), 0u) << t.what;
        EXPECT_TRUE(isFree(base)) << t.what;
        EXPECT_EQ(m.findExport("qvTestAdd"), 0u) << t.what;
        EXPECT_EQ(m.entryPoint(), 0u) << t.what;
        m.unload();  // nothing loaded: no effect
        EXPECT_EQ(events(), "AD") << t.what;
        // The object loads again.
        ASSERT_TRUE(m.load(bytes.data(), bytes.size())) << t.what;
        expectWorkingImage(m, t.what);
        m.unload();
    }
}

TEST(MemoryModuleLoad, AnEntryPointAnsweringZeroEndsWithDetachAndNoImage) {
    const Bytes bytes = kFailing.bytes();
    clearRecords();
    MemoryModule m;
    EXPECT_FALSE(m.load(bytes.data(), bytes.size()));
    EXPECT_EQ(events(), "AD");
    EXPECT_EQ(m.imageBase(), 0u);
    const std::uintptr_t where = recordedInstance();
    ASSERT_NE(where, 0u);
    EXPECT_TRUE(isFree(where)) << "the image memory was released";
    EXPECT_EQ(m.findExport("qvTestAdd"), 0u);
}

// Replaces the first occurrence of `from` (with its terminating zero) in a copy.
Bytes patched(Bytes bytes, const std::string& from, const std::string& to) {
    const std::string needle(from.c_str(), from.size() + 1);
    for (std::size_t i = 0; i + needle.size() <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], needle.data(), needle.size()) == 0) {
            std::memcpy(&bytes[i], to.data(), to.size());
            return bytes;
        }
    }
    ADD_FAILURE() << "\"" << from << "\" is not in the image";
    return bytes;
}

TEST(MemoryModuleLoad, AnImportTheSystemCannotSupplyFailsTheLoadAndFreesTheImage) {
    struct Case {
        const char* what;
        const char* from;
        const char* to;
    } cases[] = {
        {"a function the DLL does not have", "SetEnvironmentVariableA", "SetEnvironmentVariableQ"},
        {"a DLL the system does not have", "USER32.dll", "QVNO32.dll"},
    };
    for (const Case& c : cases) {
        const Bytes bytes = patched(kUsual.bytes(), c.from, c.to);
        const std::uintptr_t preferred = preferredBase(bytes);
        clearRecords();
        MemoryModule m;
        EXPECT_FALSE(m.load(bytes.data(), bytes.size())) << c.what;
        EXPECT_EQ(m.imageBase(), 0u) << c.what;
        EXPECT_EQ(events(), "") << c.what << ": the entry point was not called";
        EXPECT_TRUE(isFree(preferred)) << c.what;
    }
}

TEST(MemoryModuleLoad, AnImageWithoutTheDllFlagIsMappedAndBoundButNotStarted) {
    Bytes bytes = kUsual.bytes();
    const MemoryModule headers = headersOf(bytes);
    const std::size_t characteristics = headers.dosHeader().e_lfanew + 4 + 18;
    bytes[characteristics + 1] &= ~0x20;  // 0x2000
    clearRecords();
    MemoryModule m;
    ASSERT_TRUE(m.load(bytes.data(), bytes.size()));
    EXPECT_FALSE(m.isDll());
    EXPECT_EQ(events(), "");
    EXPECT_EQ(static_cast<int>(call<std::uintptr_t>(m, "qvTestAdd", 1, 2)), 3);
    EXPECT_NE(static_cast<BOOL>(call<std::uintptr_t>(
                  m, "qvTestIsWindow", reinterpret_cast<std::uintptr_t>(GetDesktopWindow()))),
              FALSE);
    const std::uintptr_t base = m.imageBase();
    m.unload();
    EXPECT_EQ(events(), "") << "no detach call either";
    EXPECT_TRUE(isFree(base));
}

TEST(MemoryModuleLoad, RefusedHeadersReserveNothing) {
    const Bytes usual = kUsual.bytes();
    const std::uintptr_t preferred = preferredBase(usual);
    Bytes bytes = usual;
    bytes[0] = 'X';
    MemoryModule m;
    EXPECT_FALSE(m.load(bytes.data(), bytes.size()));
    EXPECT_FALSE(m.load(bytes.data(), 63));
    EXPECT_FALSE(m.load(nullptr, 0));
    EXPECT_TRUE(isFree(preferred));
    // An image of the other machine.
    bytes = usual;
    const std::size_t machine = headersOf(bytes).dosHeader().e_lfanew + 4;
    const std::uint16_t other =
        qv::pe::kHostMachine == qv::pe::kMachineI386 ? qv::pe::kMachineAmd64 : qv::pe::kMachineI386;
    bytes[machine] = static_cast<unsigned char>(other);
    bytes[machine + 1] = static_cast<unsigned char>(other >> 8);
    EXPECT_FALSE(m.load(bytes.data(), bytes.size()));
    EXPECT_EQ(m.imageBase(), 0u);
}

// ---------------------------------------------------------------------------

TEST(MemoryModuleExports, AgreeWithTheSystemLoader) {
    const Bytes bytes = kUsual.bytes();
    MemoryModule m;
    EXPECT_EQ(m.findExport("qvTestAdd"), 0u) << "before any load";

    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    char path[MAX_PATH] = {};
    ASSERT_NE(GetTempFileNameA(folder, "qvm", 0, path), 0u);
    const std::string dll = std::string(path) + ".dll";
    HANDLE file = CreateFileA(dll.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
    HMODULE system = LoadLibraryA(dll.c_str());
    ASSERT_NE(system, nullptr);

    ASSERT_TRUE(m.load(bytes.data(), bytes.size()));
    const char* names[] = {"qvTestValue",
                           "qvTestValueAddress",
                           "qvTestGreeting",
                           "qvTestInstance",
                           "qvTestAdd",
                           "qvTestIsWindow",
                           "qvtestadd",
                           "QVTESTADD",
                           "qvTestAd",
                           "qvTestAdd ",
                           "TestDllEntry",
                           "memset",
                           ""};
    for (const char* name : names) {
        const std::uintptr_t ours = m.findExport(name);
        const std::uintptr_t theirs =
            reinterpret_cast<std::uintptr_t>(GetProcAddress(system, name));
        EXPECT_EQ(ours != 0, theirs != 0) << "\"" << name << "\"";
        if (ours && theirs) {
            EXPECT_EQ(ours - m.imageBase(), theirs - reinterpret_cast<std::uintptr_t>(system))
                << name;
        }
    }
    m.unload();
    FreeLibrary(system);
    DeleteFileA(dll.c_str());
    DeleteFileA(path);
}

// ---------------------------------------------------------------------------
// callAddress with callees of 0 to 10 arguments in both conventions (on
// x86-64 both are the one convention there).

std::vector<std::uintptr_t> g_seen;

template <typename... A>
std::uintptr_t __stdcall seenStdcall(A... a) {
    g_seen = {static_cast<std::uintptr_t>(a)...};
    return 1000 + sizeof...(A);
}

template <typename... A>
std::uintptr_t __cdecl seenCdecl(A... a) {
    g_seen = {static_cast<std::uintptr_t>(a)...};
    return 2000 + sizeof...(A);
}

template <std::size_t>
using Arg = std::uintptr_t;

template <std::size_t... I>
std::uintptr_t stdcallOf(std::index_sequence<I...>) {
    return reinterpret_cast<std::uintptr_t>(&seenStdcall<Arg<I>...>);
}
template <std::size_t... I>
std::uintptr_t cdeclOf(std::index_sequence<I...>) {
    return reinterpret_cast<std::uintptr_t>(&seenCdecl<Arg<I>...>);
}
template <std::size_t... N>
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> callees(std::index_sequence<N...>) {
    return {{stdcallOf(std::make_index_sequence<N>{}), cdeclOf(std::make_index_sequence<N>{})}...};
}

__attribute__((noinline)) std::uintptr_t stackPointer() {
    return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
}

// Calls with `given` arguments (the others left to their default of 0).
std::uintptr_t callWith(std::uintptr_t address, std::size_t given, const std::uintptr_t (&v)[10]) {
    std::uintptr_t a[10] = {};
    for (std::size_t i = 0; i < given; ++i) a[i] = v[i];
    switch (given) {
        case 0:
            return qv::callAddress(address);
        case 1:
            return qv::callAddress(address, a[0]);
        case 2:
            return qv::callAddress(address, a[0], a[1]);
        case 3:
            return qv::callAddress(address, a[0], a[1], a[2]);
        case 5:
            return qv::callAddress(address, a[0], a[1], a[2], a[3], a[4]);
        default:
            return qv::callAddress(address, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8],
                                   a[9]);
    }
}

TEST(CallAddress, PassesTenValuesAndRestoresTheStackForEitherConvention) {
    const auto table = callees(std::make_index_sequence<11>{});
    const std::uintptr_t values[10] = {
        0x11, 0x2222, 0x333333, 0x44444444, static_cast<std::uintptr_t>(-5),
        6,    7,      8,        9,          static_cast<std::uintptr_t>(-1)};
    const std::uintptr_t frame = stackPointer();
    for (std::size_t takes = 0; takes <= 10; ++takes) {
        for (bool stdcall : {true, false}) {
            for (std::size_t given : {0, 1, 2, 3, 5, 10}) {
                g_seen.clear();
                volatile std::uintptr_t guard = 0x5AFE5AFE;
                const std::uintptr_t callee = stdcall ? table[takes].first : table[takes].second;
                const std::uintptr_t result = callWith(callee, given, values);
                const std::string what = std::string(stdcall ? "stdcall" : "cdecl") + " taking " +
                                         std::to_string(takes) + ", given " + std::to_string(given);
                EXPECT_EQ(result, (stdcall ? 1000u : 2000u) + takes) << what;
                ASSERT_EQ(g_seen.size(), takes) << what;
                for (std::size_t i = 0; i < takes; ++i) {
                    EXPECT_EQ(g_seen[i], i < given ? values[i] : 0u)
                        << what << ", argument " << i + 1;
                }
                EXPECT_EQ(guard, 0x5AFE5AFEu) << what;
                EXPECT_EQ(stackPointer(), frame) << what << ": the stack moved";
            }
        }
    }
}

TEST(CallAddress, ManyCallsOfACalleeThatRemovesItsArgumentsKeepTheStack) {
    const auto table = callees(std::make_index_sequence<11>{});
    const std::uintptr_t frame = stackPointer();
    std::uintptr_t sum = 0;
    for (int i = 0; i < 10000; ++i)
        sum += qv::callAddress(table[10].first, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
    for (int i = 0; i < 10000; ++i) sum += qv::callAddress(table[3].first, 1, 2, 3);
    EXPECT_EQ(sum, 10000u * 1010u + 10000u * 1003u);
    EXPECT_EQ(stackPointer(), frame);
}

}  // namespace
