// MD5 (RFC 1321) in the three steps of the platform's own functions: init,
// update with pieces of any size, final. Portable: no platform headers.
//
// The context is laid out as the platform's MD5 context: four arrays end to
// end, 104 bytes in all (bit count, state words, unprocessed input, digest).
// Its contiguous little-endian form, the context block, is what a platform
// MD5 function receives; md5ContextBlock and md5ContextFromBlock convert.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qv {

struct Md5Context {
    std::uint32_t count[2];  // message bits fed so far, low word first
    std::uint32_t state[4];  // running state words A, B, C, D
    std::uint8_t input[64];  // bytes fed but not yet processed (count / 8 mod 64 of them)
    std::uint8_t digest[16]; // the finished digest, written by md5Final
};
static_assert(sizeof(Md5Context) == 104, "the MD5 context is four arrays with no gaps");

// The context block: offset 0 count (2 words), 8 state (4 words), 24 input
// block (64 bytes), 88 digest (16 bytes); words little-endian.
constexpr std::size_t kMd5BlockSize = 104;
constexpr std::size_t kMd5BlockCount = 0;
constexpr std::size_t kMd5BlockState = 8;
constexpr std::size_t kMd5BlockInput = 24;
constexpr std::size_t kMd5BlockDigest = 88;
using Md5Block = std::array<std::uint8_t, kMd5BlockSize>;

// Count zero, state the MD5 initial values; input and digest are left as they are.
void md5Init(Md5Context& context);
// Feeds `length` bytes at `data` (nothing for a length of 0; data may then be null).
void md5Update(Md5Context& context, const void* data, std::size_t length);
// Pads the message, completes the digest and stores it in context.digest.
void md5Final(Md5Context& context);

Md5Block md5ContextBlock(const Md5Context& context);
Md5Context md5ContextFromBlock(const Md5Block& block);

}  // namespace qv
