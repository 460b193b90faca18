// The portable MD5 against the platform's MD5Init / MD5Update / MD5Final of
// cryptdll: the same digests, and a context block that either side can carry
// on from.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "features/dupes/digest_object.h"
#include "features/dupes/md5.h"

namespace {

using Md5Fn = void(WINAPI*)(void* context);
using Md5UpdateFn = void(WINAPI*)(void* context, const void* data, unsigned int length);

// Gives back the named export cast to Fn, or null when the library did not load or has no export
// of that name.
template <typename Fn>
Fn exported(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Members initialise in declaration order, so module is loaded before the three lookups read it;
// the destructor frees the library only if it loaded.
struct Cryptdll {
    HMODULE module = LoadLibraryA("cryptdll.dll");
    Md5Fn init = exported<Md5Fn>(module, "MD5Init");
    Md5UpdateFn update = exported<Md5UpdateFn>(module, "MD5Update");
    Md5Fn final = exported<Md5Fn>(module, "MD5Final");
    ~Cryptdll() {
        if (module) FreeLibrary(module);
    }
    // True only when all three exports were found; the tests skip rather than fail when it is
    // false.
    bool usable() const { return init && update && final; }
};

// Byte i is (i*131 + i/512) mod 256, so the pattern shifts every 512 bytes; for example, i=1 gives
// 131 and i=512 gives 1.
std::string bytePattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + (i >> 9)) & 0xff);
    return s;
}

// Feeds the data in two pieces cut at split into a zeroed block, then reads the digest MD5Final
// leaves at offset kMd5BlockDigest.
std::string platformDigest(const Cryptdll& c, const std::string& data, std::size_t split) {
    qv::Md5Block block{};
    c.init(block.data());
    c.update(block.data(), data.data(), static_cast<unsigned>(split));
    c.update(block.data(), data.data() + split, static_cast<unsigned>(data.size() - split));
    c.final(block.data());
    return qv::digestText(block.data() + qv::kMd5BlockDigest);
}

}  // namespace

TEST(Md5AndCryptdll, SameDigests) {
    Cryptdll c;
    if (!c.usable()) GTEST_SKIP() << "no cryptdll MD5 here";
    // Sizes straddle the 56-byte padding spill and the 64-byte block end, and one is past 5 MiB;
    // the splits give an empty first piece, a cut inside, and an empty second piece.
    for (std::size_t n : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 1000u, 5242881u}) {
        const std::string data = bytePattern(n);
        for (std::size_t split : {std::size_t{0}, n / 3, n}) {
            EXPECT_EQ(platformDigest(c, data, split), qv::DigestObject::digestOf(data))
                << n << " split " << split;
        }
    }
}

// Both sides read and write the same 104-byte block: a digest begun on one
// side finishes on the other.
TEST(Md5AndCryptdll, ContextBlockPassesBothWays) {
    Cryptdll c;
    if (!c.usable()) GTEST_SKIP() << "no cryptdll MD5 here";
    const std::string data = bytePattern(300);
    const std::string expected = qv::DigestObject::digestOf(data);
    for (std::size_t split : {0u, 1u, 63u, 64u, 77u, 300u}) {
        SCOPED_TRACE("split " + std::to_string(split));
        qv::DigestObject ours;
        ours.init();
        ours.update(data, static_cast<std::uint32_t>(split));
        // Our mid-stream state goes to the platform's update as raw bytes, so both block layouts
        // must agree byte for byte.
        qv::Md5Block block = ours.contextBlock();
        c.update(block.data(), data.data() + split, static_cast<unsigned>(data.size() - split));
        c.final(block.data());
        EXPECT_EQ(qv::digestText(block.data() + qv::kMd5BlockDigest), expected);

        qv::Md5Block theirs{};
        c.init(theirs.data());
        c.update(theirs.data(), data.data(), static_cast<unsigned>(split));
        qv::DigestObject continued;
        // The reverse direction: a block the platform began is loaded and finished by our code.
        continued.setContextBlock(theirs);
        const std::string rest = data.substr(split);
        continued.update(rest, static_cast<std::uint32_t>(rest.size()));
        continued.finish();
        EXPECT_EQ(continued.text(), expected);
    }
}
