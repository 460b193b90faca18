/*
 * Computes an MD5 digest piece by piece. md5Init sets the starting state. md5Update buffers bytes
 * until a 64-byte block is full and runs processBlocks over whole blocks straight from the
 * caller's data. md5Final appends the padding and the bit length through md5Update itself, then
 * writes the state out as the digest. The running bit count in the context gives both the number
 * of bytes waiting in the buffer and the length md5Final appends.
 */
#include "features/dupes/md5.h"

#include <cstring>

namespace qv {

namespace {

// The shift amounts in use run from 4 to 23, so neither shift here is ever by 32.
inline std::uint32_t rotl(std::uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

inline std::uint32_t load32(const std::uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
#else
    // On other hosts the word is built byte by byte, lowest byte first, which gives the same
    // value.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
#endif
}

inline void store32(std::uint8_t* p, std::uint32_t v) {
    // Writes the low byte first, the inverse of load32, whatever the host's byte order.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// The four step kinds. Each sums the terms that do not depend on b first, so
// that only the last one or two operations wait for the step before. In G the
// two terms cover disjoint bits, so their OR is their sum.
#define QV_MD5_F(a, b, c, d, x, t, s) a = rotl(a + (x) + (t) + (d ^ (b & (c ^ d))), s) + b
#define QV_MD5_G(a, b, c, d, x, t, s) a = rotl(a + (x) + (t) + (c & ~d) + (b & d), s) + b
#define QV_MD5_H(a, b, c, d, x, t, s) a = rotl(a + (x) + (t) + (b ^ (c ^ d)), s) + b
#define QV_MD5_I(a, b, c, d, x, t, s) a = rotl(a + (x) + (t) + (c ^ (b | ~d)), s) + b

// Processes `blocks` whole 64-byte blocks at p, keeping the state in registers.
void processBlocks(std::uint32_t state[4], const std::uint8_t* p, std::size_t blocks) {
    // The state lives in locals across all the blocks and is written back once at the end.
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks > 0; --blocks, p += 64) {
        // All sixteen words are loaded up front because the four rounds read them in different
        // orders.
        const std::uint32_t x0 = load32(p), x1 = load32(p + 4), x2 = load32(p + 8),
                            x3 = load32(p + 12), x4 = load32(p + 16), x5 = load32(p + 20),
                            x6 = load32(p + 24), x7 = load32(p + 28), x8 = load32(p + 32),
                            x9 = load32(p + 36), x10 = load32(p + 40), x11 = load32(p + 44),
                            x12 = load32(p + 48), x13 = load32(p + 52), x14 = load32(p + 56),
                            x15 = load32(p + 60);
        // The block's starting state, which is added back after the 64 steps.
        const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;

        // The 64 steps use the standard MD5 constants and shifts, and each group of four steps
        // rotates the roles of a, b, c and d.
        QV_MD5_F(a, b, c, d, x0, 0xd76aa478, 7);
        QV_MD5_F(d, a, b, c, x1, 0xe8c7b756, 12);
        QV_MD5_F(c, d, a, b, x2, 0x242070db, 17);
        QV_MD5_F(b, c, d, a, x3, 0xc1bdceee, 22);
        QV_MD5_F(a, b, c, d, x4, 0xf57c0faf, 7);
        QV_MD5_F(d, a, b, c, x5, 0x4787c62a, 12);
        QV_MD5_F(c, d, a, b, x6, 0xa8304613, 17);
        QV_MD5_F(b, c, d, a, x7, 0xfd469501, 22);
        QV_MD5_F(a, b, c, d, x8, 0x698098d8, 7);
        QV_MD5_F(d, a, b, c, x9, 0x8b44f7af, 12);
        QV_MD5_F(c, d, a, b, x10, 0xffff5bb1, 17);
        QV_MD5_F(b, c, d, a, x11, 0x895cd7be, 22);
        QV_MD5_F(a, b, c, d, x12, 0x6b901122, 7);
        QV_MD5_F(d, a, b, c, x13, 0xfd987193, 12);
        QV_MD5_F(c, d, a, b, x14, 0xa679438e, 17);
        QV_MD5_F(b, c, d, a, x15, 0x49b40821, 22);

        QV_MD5_G(a, b, c, d, x1, 0xf61e2562, 5);
        QV_MD5_G(d, a, b, c, x6, 0xc040b340, 9);
        QV_MD5_G(c, d, a, b, x11, 0x265e5a51, 14);
        QV_MD5_G(b, c, d, a, x0, 0xe9b6c7aa, 20);
        QV_MD5_G(a, b, c, d, x5, 0xd62f105d, 5);
        QV_MD5_G(d, a, b, c, x10, 0x02441453, 9);
        QV_MD5_G(c, d, a, b, x15, 0xd8a1e681, 14);
        QV_MD5_G(b, c, d, a, x4, 0xe7d3fbc8, 20);
        QV_MD5_G(a, b, c, d, x9, 0x21e1cde6, 5);
        QV_MD5_G(d, a, b, c, x14, 0xc33707d6, 9);
        QV_MD5_G(c, d, a, b, x3, 0xf4d50d87, 14);
        QV_MD5_G(b, c, d, a, x8, 0x455a14ed, 20);
        QV_MD5_G(a, b, c, d, x13, 0xa9e3e905, 5);
        QV_MD5_G(d, a, b, c, x2, 0xfcefa3f8, 9);
        QV_MD5_G(c, d, a, b, x7, 0x676f02d9, 14);
        QV_MD5_G(b, c, d, a, x12, 0x8d2a4c8a, 20);

        QV_MD5_H(a, b, c, d, x5, 0xfffa3942, 4);
        QV_MD5_H(d, a, b, c, x8, 0x8771f681, 11);
        QV_MD5_H(c, d, a, b, x11, 0x6d9d6122, 16);
        QV_MD5_H(b, c, d, a, x14, 0xfde5380c, 23);
        QV_MD5_H(a, b, c, d, x1, 0xa4beea44, 4);
        QV_MD5_H(d, a, b, c, x4, 0x4bdecfa9, 11);
        QV_MD5_H(c, d, a, b, x7, 0xf6bb4b60, 16);
        QV_MD5_H(b, c, d, a, x10, 0xbebfbc70, 23);
        QV_MD5_H(a, b, c, d, x13, 0x289b7ec6, 4);
        QV_MD5_H(d, a, b, c, x0, 0xeaa127fa, 11);
        QV_MD5_H(c, d, a, b, x3, 0xd4ef3085, 16);
        QV_MD5_H(b, c, d, a, x6, 0x04881d05, 23);
        QV_MD5_H(a, b, c, d, x9, 0xd9d4d039, 4);
        QV_MD5_H(d, a, b, c, x12, 0xe6db99e5, 11);
        QV_MD5_H(c, d, a, b, x15, 0x1fa27cf8, 16);
        QV_MD5_H(b, c, d, a, x2, 0xc4ac5665, 23);

        QV_MD5_I(a, b, c, d, x0, 0xf4292244, 6);
        QV_MD5_I(d, a, b, c, x7, 0x432aff97, 10);
        QV_MD5_I(c, d, a, b, x14, 0xab9423a7, 15);
        QV_MD5_I(b, c, d, a, x5, 0xfc93a039, 21);
        QV_MD5_I(a, b, c, d, x12, 0x655b59c3, 6);
        QV_MD5_I(d, a, b, c, x3, 0x8f0ccc92, 10);
        QV_MD5_I(c, d, a, b, x10, 0xffeff47d, 15);
        QV_MD5_I(b, c, d, a, x1, 0x85845dd1, 21);
        QV_MD5_I(a, b, c, d, x8, 0x6fa87e4f, 6);
        QV_MD5_I(d, a, b, c, x15, 0xfe2ce6e0, 10);
        QV_MD5_I(c, d, a, b, x6, 0xa3014314, 15);
        QV_MD5_I(b, c, d, a, x13, 0x4e0811a1, 21);
        QV_MD5_I(a, b, c, d, x4, 0xf7537e82, 6);
        QV_MD5_I(d, a, b, c, x11, 0xbd3af235, 10);
        QV_MD5_I(c, d, a, b, x2, 0x2ad7d2bb, 15);
        QV_MD5_I(b, c, d, a, x9, 0xeb86d391, 21);

        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef QV_MD5_F
#undef QV_MD5_G
#undef QV_MD5_H
#undef QV_MD5_I

std::uint64_t bitCount(const Md5Context& context) {
    // Joins the two count words into the 64-bit bit count, low word first.
    return std::uint64_t(context.count[1]) << 32 | context.count[0];
}

}  // namespace

void md5Init(Md5Context& context) {
    context.count[0] = 0;
    context.count[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xefcdab89;
    context.state[2] = 0x98badcfe;
    context.state[3] = 0x10325476;
}

void md5Update(Md5Context& context, const void* data, std::size_t length) {
    if (length == 0) return;
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    const std::uint64_t bits = bitCount(context);
    // The bytes already buffered are the byte count modulo 64. For example, after 70 bytes the
    // count is 560 bits and 6 bytes wait in input.
    std::size_t held = static_cast<std::size_t>((bits >> 3) & 63);
    // The count wraps modulo 2^64 bits, which is how MD5 defines the length.
    const std::uint64_t total = bits + (std::uint64_t(length) << 3);
    context.count[0] = static_cast<std::uint32_t>(total);
    context.count[1] = static_cast<std::uint32_t>(total >> 32);

    if (held > 0) {
        // Fills the buffer first. For example, with 60 bytes held and 10 fed, 4 bytes complete the
        // block, the block is processed, and the remaining 6 bytes go to the start of the buffer
        // below.
        const std::size_t take = length < 64 - held ? length : 64 - held;
        std::memcpy(context.input + held, p, take);
        held += take;
        p += take;
        length -= take;
        // The buffer is still short of a full block, so nothing more can be processed.
        if (held < 64) return;
        processBlocks(context.state, context.input, 1);
    }
    const std::size_t blocks = length / 64;
    // Whole blocks are hashed in place from the caller's data, with no copy.
    if (blocks > 0) processBlocks(context.state, p, blocks);
    p += blocks * 64;
    length -= blocks * 64;
    if (length > 0) std::memcpy(context.input, p, length);
}

void md5Final(Md5Context& context) {
    std::uint8_t lengthBytes[8];
    // Taken before padding, because the md5Update calls below raise the count.
    const std::uint64_t bits = bitCount(context);
    for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    // A 0x80 byte, zeros up to 56 mod 64, then the bit count before padding.
    static const std::uint8_t kPadding[64] = {0x80};
    const std::size_t held = static_cast<std::size_t>((bits >> 3) & 63);
    // The padding brings the byte count to 56 modulo 64 so that the 8 length bytes end a block.
    // Holding 10 bytes gives 46 padding bytes, holding 55 gives only the 0x80 byte, and holding 56
    // gives 64 bytes (a whole extra block). The 64 bytes of kPadding cover the largest case.
    md5Update(context, kPadding, held < 56 ? 56 - held : 120 - held);
    md5Update(context, lengthBytes, 8);
    // The state words become the digest, each written low byte first.
    for (int i = 0; i < 4; ++i) store32(context.digest + 4 * i, context.state[i]);
}

Md5Block md5ContextBlock(const Md5Context& context) {
    Md5Block block{};
    // The count and state words are stored little-endian at their offsets, so the block is the
    // same on any host. The input and digest are bytes and are copied as they are.
    for (int i = 0; i < 2; ++i) store32(&block[kMd5BlockCount + 4 * i], context.count[i]);
    for (int i = 0; i < 4; ++i) store32(&block[kMd5BlockState + 4 * i], context.state[i]);
    std::memcpy(&block[kMd5BlockInput], context.input, 64);
    std::memcpy(&block[kMd5BlockDigest], context.digest, 16);
    return block;
}

Md5Context md5ContextFromBlock(const Md5Block& block) {
    Md5Context context;
    // load32 reads the words back little-endian, the inverse of md5ContextBlock.
    for (int i = 0; i < 2; ++i) context.count[i] = load32(&block[kMd5BlockCount + 4 * i]);
    for (int i = 0; i < 4; ++i) context.state[i] = load32(&block[kMd5BlockState + 4 * i]);
    std::memcpy(context.input, &block[kMd5BlockInput], 64);
    std::memcpy(context.digest, &block[kMd5BlockDigest], 16);
    return context;
}

}  // namespace qv
