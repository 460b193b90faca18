// Drives the memory module's byte-buffer steps with hostile images: header
// parsing, mapping, relocation, export lookup over the mapped buffer and the
// import walk (with a stand-in binder). Every buffer is a heap block of exactly
// its size, so AddressSanitizer reports any access outside it.
//
// The input is either an image as it is, or a well-formed DLL image of the
// test builder (PE32 or PE32+) with up to 24 fields overwritten and possibly
// cut short, so that the later steps are reached often.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../tests/memmod/pe_image_builder.h"
#include "winui/memory_module.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Images up to this size are mapped; larger ones only parsed (speed).
constexpr std::size_t kMapLimit = std::size_t{1} << 20;

// A heap block of exactly `size` bytes.
struct Block {
    explicit Block(std::size_t n) : size(n), bytes(new unsigned char[n ? n : 1]()) {}
    std::size_t size;
    std::unique_ptr<unsigned char[]> bytes;
};

// Supplies every library but those whose name starts with 'X', and an address
// made from the import's name or ordinal (0 for names starting with 'X', and
// wider than 32 bits for names starting with 'W').
class FuzzBinder : public qv::ImportBinder {
  public:
    void* library(const char* name) override {
        check(name != nullptr, "library name");
        ++libraries;
        return name[0] == 'X' ? nullptr : this;
    }
    std::uint64_t symbol(void* library, const char* name, std::uint16_t ordinal) override {
        check(library == this, "library handle");
        if (name == nullptr) return 0x1000u + ordinal;
        if (name[0] == 'X') return 0;
        const std::uint64_t value = 0x2000u + std::strlen(name);
        return name[0] == 'W' ? value | (std::uint64_t{1} << 40) : value;
    }
    int libraries = 0;
};

void exercise(const Block& file, std::uint16_t machine, std::uint64_t address,
              const std::string& name) {
    qv::MemoryModule m(machine);
    if (!m.parseHeaders(file.bytes.get(), file.size)) {
        check(m.imageSize() == 0, "no size after a refusal");
        return;
    }
    const std::size_t size = m.imageSize();
    check(size > 0 && size <= qv::MemoryModule::kMaxImageSize, "accepted size within the limit");
    check(m.ntHeaders().fileHeader.machine == machine, "accepted machine");
    if (size > kMapLimit) return;

    Block image(size);
    if (!m.mapImage(image.bytes.get(), image.size, file.bytes.get(), file.size)) return;
    check(m.imageSize() == size, "mapped headers give the same size");

    // At the preferred address the relocation pass changes nothing.
    Block before(size);
    std::memcpy(before.bytes.get(), image.bytes.get(), size);
    m.relocate(image.bytes.get(), size, m.ntHeaders().optionalHeader.imageBase);
    check(std::memcmp(before.bytes.get(), image.bytes.get(), size) == 0,
          "displacement 0 changes nothing");
    m.relocate(image.bytes.get(), size, address);

    for (const char* wanted : {"SkinH_AttachRes", "qvAlpha", name.c_str()}) {
        const std::uint32_t offset = m.exportOffset(image.bytes.get(), size, wanted);
        check(offset < size, "export inside the image");
    }
    FuzzBinder binder;
    m.bindImports(image.bytes.get(), size, binder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int mode = in.ConsumeIntegralInRange<int>(0, 3);
    const bool wide = in.ConsumeBool();
    const std::uint64_t address = in.ConsumeIntegral<std::uint64_t>();
    const std::string name = in.ConsumeRandomLengthString(24);
    std::vector<unsigned char> bytes;
    if (mode == 0) {
        bytes = in.ConsumeRemainingBytes<unsigned char>();
    } else {
        const std::uint64_t base = wide ? 0x180000000ull : 0x10000000u;
        bytes = qvtest::sampleImage(wide, base).bytes;
        const int patches = in.ConsumeIntegralInRange<int>(0, 24);
        for (int i = 0; i < patches && in.remaining_bytes() > 0; ++i) {
            // Mostly the headers and the start of each table, sometimes anywhere.
            std::size_t at = in.ConsumeBool()
                                 ? in.ConsumeIntegralInRange<std::size_t>(0, 0x1FF)
                                 : in.ConsumeIntegralInRange<std::size_t>(0, bytes.size() - 1);
            const int width = 1 << in.ConsumeIntegralInRange<int>(0, 2);
            const std::uint32_t value = in.ConsumeIntegral<std::uint32_t>();
            for (int k = 0; k < width && at + k < bytes.size(); ++k) {
                bytes[at + k] = static_cast<unsigned char>(value >> (8 * k));
            }
        }
        if (mode == 3) bytes.resize(in.ConsumeIntegralInRange<std::size_t>(0, bytes.size()));
    }
    Block file(bytes.size());
    if (!bytes.empty()) std::memcpy(file.bytes.get(), bytes.data(), bytes.size());
    exercise(file, qv::pe::kMachineI386, address, name);
    exercise(file, qv::pe::kMachineAmd64, address, name);
    return 0;
}
