// MD5 in three steps: RFC 1321's test suite, the padding boundaries, pieces fed
// in any split, and the 104-byte context block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "features/dupes/digest_object.h"
#include "features/dupes/md5.h"

namespace {

std::string md5Hex(const std::string& data, const std::vector<std::size_t>& pieces = {}) {
    qv::Md5Context c;
    qv::md5Init(c);
    std::size_t at = 0;
    for (std::size_t n : pieces) {
        if (at + n > data.size()) n = data.size() - at;
        qv::md5Update(c, data.data() + at, n);
        at += n;
    }
    qv::md5Update(c, data.data() + at, data.size() - at);
    qv::md5Final(c);
    return qv::digestText(c.digest);
}

// Bytes that differ from position to position and from block to block.
std::string md5Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(((i * 31) ^ (i >> 8)) & 0xff);
    return s;
}

struct Vector {
    std::string input;
    const char* digest;
};

}  // namespace

TEST(Md5, Rfc1321TestSuite) {
    const Vector cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(md5Hex(cases[i].input), cases[i].digest);
        // Byte by byte, which takes every path through the input block.
        EXPECT_EQ(md5Hex(cases[i].input, std::vector<std::size_t>(cases[i].input.size(), 1)),
                  cases[i].digest);
    }
}

// Lengths around the places where the padding spills into a second block
// (56 mod 64) and where whole blocks end, and around 5 MiB reads.
TEST(Md5, PaddingBoundariesAndLongInputs) {
    const std::pair<std::size_t, const char*> cases[] = {
        {55, "fe4c050c7a3d8b0c93d5baae6ca77fa1"},
        {56, "6cf06c0659a33472a3005a497c53b3ab"},
        {57, "82881e76658f0cff3e26728ec7381bb1"},
        {63, "b45d7746939fd1f4ce3d417b18ed2635"},
        {64, "a36738582497d785e6c27f09c9b8a15d"},
        {65, "ac810d9d23a3425a15adb534769f920b"},
        {119, "052904ad6cf3e237cba0b945f08c0a88"},
        {120, "cd8ff5e7fddeb2b0377b28ac1dab4f26"},
        {127, "ceff4ead35e4221b1638af4e2f8c61f9"},
        {128, "710e8d86231ece9aaf37ba5d139d2939"},
        {5242880, "7b05b708da630c738d9faa3523434bc1"},
        {5242881, "e67316f5721d326fb6f81c2b940e0472"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.first));
        const std::string data = md5Pattern(c.first);
        EXPECT_EQ(md5Hex(data), c.second);
        EXPECT_EQ(md5Hex(data, {c.first / 2, 0, 1}), c.second);
    }
}

TEST(Md5, AnySplitGivesTheSameDigest) {
    const std::string data = md5Pattern(1000);
    const std::string whole = md5Hex(data);
    const std::vector<std::vector<std::size_t>> splits = {
        {0, 0, 0},            // empty pieces change nothing
        {1, 63, 64, 0, 65},   // a piece that completes the held block exactly
        {63, 2, 127},         // pieces that straddle block ends
        {64, 64, 64},         // whole blocks only
        {7, 11, 13, 17, 19},  // odd sizes
        {999},                // all but the last byte
        {500, 0, 500},
    };
    for (std::size_t i = 0; i < splits.size(); ++i) {
        SCOPED_TRACE("split " + std::to_string(i));
        EXPECT_EQ(md5Hex(data, splits[i]), whole);
    }
    for (std::size_t first = 0; first <= 130; ++first) {
        SCOPED_TRACE("first piece " + std::to_string(first));
        EXPECT_EQ(md5Hex(data, {first, 3}), whole);
    }
}

TEST(Md5, ContextBlockHasTheFourArraysEndToEnd) {
    qv::Md5Context c{};
    qv::md5Init(c);
    qv::md5Update(c, "abc", 3);
    const qv::Md5Block block = qv::md5ContextBlock(c);

    const std::vector<std::uint8_t> count(block.begin(), block.begin() + 8);
    EXPECT_EQ(count, (std::vector<std::uint8_t>{24, 0, 0, 0, 0, 0, 0, 0}));  // 3 bytes = 24 bits
    const std::vector<std::uint8_t> state(block.begin() + 8, block.begin() + 24);
    EXPECT_EQ(state, (std::vector<std::uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef,
                                                0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}));
    EXPECT_EQ(std::string(block.begin() + 24, block.begin() + 27), "abc");

    qv::md5Final(c);
    const qv::Md5Block done = qv::md5ContextBlock(c);
    EXPECT_EQ(qv::digestText(done.data() + 88), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, BitCountCarriesIntoTheHighWord) {
    qv::Md5Context c{};
    qv::md5Init(c);
    c.count[0] = 0xFFFFFFF8u;  // one byte short of 2^32 bits
    qv::md5Update(c, "xy", 2);
    EXPECT_EQ(c.count[0], 8u);
    EXPECT_EQ(c.count[1], 1u);
}

TEST(Md5, DigestingContinuesFromABlockRoundTrip) {
    const std::string data = md5Pattern(300);
    qv::Md5Context first;
    qv::md5Init(first);
    qv::md5Update(first, data.data(), 77);
    qv::Md5Context second = qv::md5ContextFromBlock(qv::md5ContextBlock(first));
    qv::md5Update(second, data.data() + 77, data.size() - 77);
    qv::md5Final(second);
    EXPECT_EQ(qv::digestText(second.digest), md5Hex(data));
}
