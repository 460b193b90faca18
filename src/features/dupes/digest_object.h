// The digest object: the MD5 digest of a stream of bytes fed to it in pieces,
// and the digest's text form (32 lowercase hexadecimal characters, first byte
// first). Two files are duplicates when their digest texts are equal.
//
// One digest: init, any number of update / updateFromAddress, finish, text.
// The object does not check this order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "features/dupes/md5.h"

namespace qv {

class DigestObject {
public:
    // Made: the four context arrays zero, the text empty.
    DigestObject();
    ~DigestObject();
    // Copies are deep: the copy has its own arrays and text.
    DigestObject(const DigestObject&) = default;
    DigestObject& operator=(const DigestObject&) = default;

    // The operations in their slot order.

    // Gives back the text's storage and zeroes the arrays (the made state).
    void release();
    // An independent object with copies of the four arrays and of the text.
    DigestObject copy() const;
    // Starts a new digest; the text becomes empty.
    void init();
    // Feeds `length` bytes at `address` (nothing for a length of 0 or a null address).
    void updateFromAddress(std::uintptr_t address, std::uint32_t length);
    // Feeds the first `length` bytes of `buffer`; a length beyond the buffer
    // takes the whole buffer and nothing more.
    void update(std::string_view buffer, std::uint32_t length);
    // Completes the digest and builds its text.
    void finish();
    // A copy of the digest text: empty before the first finish after init.
    std::string text() const;
    // One-shot digest text of a whole buffer of any length, taken with a fresh
    // object; the object it is invoked on is neither read nor changed.
    static std::string digestOf(std::string_view buffer);

    // The context in the contiguous 104-byte form handed to a platform MD5
    // function, and back (each array receives its own part).
    Md5Block contextBlock() const;
    void setContextBlock(const Md5Block& block);

private:
    Md5Context context_;  // count, state, input block, digest, end to end
    std::string text_;
};

// The text form of 16 digest bytes: two lowercase hexadecimal characters per
// byte, a leading "0" below 0x10, first byte first.
std::string digestText(const std::uint8_t digest[16]);

}  // namespace qv
