/*
 * Wraps an MD5 context and the last digest text. The methods pass the context to the md5
 * functions, and finish renders the digest through digestText.
 */
#include "features/dupes/digest_object.h"

namespace qv {

DigestObject::DigestObject() : context_() {}

DigestObject::~DigestObject() = default;

void DigestObject::release() {
    // Swapping with a temporary frees the text's storage, which clear would keep.
    context_ = Md5Context();
    std::string().swap(text_);
}

DigestObject DigestObject::copy() const { return *this; }

void DigestObject::init() {
    md5Init(context_);
    text_.clear();
}

void DigestObject::updateFromAddress(std::uintptr_t address, std::uint32_t length) {
    // Only a null address is skipped here; a zero length still goes to md5Update.
    if (address == 0) return;
    md5Update(context_, reinterpret_cast<const void*>(address), length);
}

void DigestObject::update(std::string_view buffer, std::uint32_t length) {
    // Example: a length of 10 over a 4-byte buffer feeds 4 bytes.
    const std::size_t taken = length < buffer.size() ? length : buffer.size();
    md5Update(context_, buffer.data(), taken);
}

void DigestObject::finish() {
    md5Final(context_);
    text_ = digestText(context_.digest);
}

std::string DigestObject::text() const { return text_; }

std::string DigestObject::digestOf(std::string_view buffer) {
    DigestObject fresh;
    fresh.init();
    // Pieces of at most 2 GiB, so that buffers of any size fit the 32-bit length.
    constexpr std::size_t kPiece = std::size_t{1} << 31;
    // The loop is a do-while, so an empty buffer gets one zero-length update. A 5 GiB buffer is
    // fed in pieces of 2, 2 and 1 GiB; substr shortens the last piece.
    do {
        const std::string_view piece = buffer.substr(0, kPiece);
        fresh.update(piece, static_cast<std::uint32_t>(piece.size()));
        buffer.remove_prefix(piece.size());
    } while (!buffer.empty());
    fresh.finish();
    std::string text = fresh.text();
    fresh.release();
    return text;
}

Md5Block DigestObject::contextBlock() const { return md5ContextBlock(context_); }

void DigestObject::setContextBlock(const Md5Block& block) {
    context_ = md5ContextFromBlock(block);
}

std::string digestText(const std::uint8_t digest[16]) {
    static const char kHex[] = "0123456789abcdef";
    std::string text(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Example: the byte 0x0a gives '0' from the high nibble and 'a' from the low.
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 15];
    }
    return text;
}

}  // namespace qv
