// Feeds arbitrary bytes to MD5 in arbitrary pieces and checks that every way
// of feeding gives the digest of feeding it at once: md5Update in pieces
// (empty pieces included), the digest object's update and updateFromAddress,
// a context block taken and put back between pieces, and digestOf.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "features/dupes/digest_object.h"
#include "features/dupes/md5.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool isDigestText(const std::string& t) {
    if (t.size() != 32) return false;
    for (char c : t) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Piece lengths first, then the message from the rest of the input.
    std::vector<size_t> pieces;
    const size_t count = in.ConsumeIntegralInRange<size_t>(0, 12);
    for (size_t i = 0; i < count; ++i) pieces.push_back(in.ConsumeIntegralInRange<size_t>(0, 200));
    const size_t blockAt = in.ConsumeIntegralInRange<size_t>(0, 12);
    const std::string message = in.ConsumeRemainingBytesAsString();

    qv::Md5Context whole;
    qv::md5Init(whole);
    qv::md5Update(whole, message.data(), message.size());
    qv::md5Final(whole);
    const std::string expected = qv::digestText(whole.digest);
    check(isDigestText(expected), "digest text is 32 lowercase hex characters");
    check(qv::DigestObject::digestOf(message) == expected, "digestOf gives the one-shot digest");

    // The same message in pieces, through three routes at once.
    qv::Md5Context split;
    qv::md5Init(split);
    qv::DigestObject object;
    object.init();
    qv::DigestObject byAddress;
    byAddress.init();
    size_t at = 0;
    for (size_t i = 0; i <= pieces.size(); ++i) {
        const size_t n = i < pieces.size() ? std::min(pieces[i], message.size() - at)
                                           : message.size() - at;
        const char* p = message.data() + at;
        qv::md5Update(split, p, n);
        object.update(std::string(p, n), static_cast<uint32_t>(n));
        byAddress.updateFromAddress(reinterpret_cast<uintptr_t>(p), static_cast<uint32_t>(n));
        at += n;
        check(object.text().empty(), "no text while a digest is under way");
        if (i == blockAt) {
            // Through the 104-byte block and back, mid-stream.
            const qv::Md5Block block = qv::md5ContextBlock(split);
            split = qv::md5ContextFromBlock(block);
            check(qv::md5ContextBlock(split) == block, "block round trip");
            qv::DigestObject moved;
            moved.setContextBlock(object.contextBlock());
            object = moved.copy();
        }
    }
    qv::md5Final(split);
    object.finish();
    byAddress.finish();
    check(qv::digestText(split.digest) == expected, "md5Update in pieces");
    check(object.text() == expected, "update in pieces");
    check(byAddress.text() == expected, "updateFromAddress in pieces");
    return 0;
}
