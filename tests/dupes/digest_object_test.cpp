// The digest object: its operations, its text, copies and releases.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "features/dupes/digest_object.h"

namespace {

const char kEmptyDigest[] = "d41d8cd98f00b204e9800998ecf8427e";
const char kAbcDigest[] = "900150983cd24fb0d6963f7d28e17f72";

std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return s;
}

// Feeds `data` through update in the given piece sizes (the rest in a last piece).
std::string digestInPieces(const std::string& data, const std::vector<std::size_t>& pieces) {
    qv::DigestObject d;
    d.init();
    std::size_t at = 0;
    for (std::size_t n : pieces) {
        const std::string piece = data.substr(at, n);
        d.update(piece, static_cast<std::uint32_t>(piece.size()));
        at += piece.size();
    }
    const std::string rest = data.substr(at);
    d.update(rest, static_cast<std::uint32_t>(rest.size()));
    d.finish();
    return d.text();
}

bool isDigestText(const std::string& t) {
    if (t.size() != 32) return false;
    for (char c : t) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

}  // namespace

TEST(DigestObject, MadeObjectHasZeroArraysAndNoText) {
    qv::DigestObject d;
    EXPECT_EQ(d.text(), "");
    const qv::Md5Block block = d.contextBlock();
    for (std::size_t i = 0; i < block.size(); ++i) EXPECT_EQ(block[i], 0) << "offset " << i;
}

TEST(DigestObject, TextAppearsOnlyWithFinishAndInitEmptiesIt) {
    qv::DigestObject d;
    d.init();
    EXPECT_EQ(d.text(), "");
    d.update("abc", 3);
    EXPECT_EQ(d.text(), "");
    d.finish();
    EXPECT_EQ(d.text(), kAbcDigest);
    d.init();
    EXPECT_EQ(d.text(), "");
    d.finish();  // init then finish: the empty message
    EXPECT_EQ(d.text(), kEmptyDigest);
}

TEST(DigestObject, UpdateTakesTheGivenLengthOfTheBuffer) {
    struct Case {
        std::string buffer;
        std::uint32_t length;
        const char* digest;
    };
    const Case cases[] = {
        {"abcdef", 3, kAbcDigest},  // a prefix of the buffer
        {"abc", 3, kAbcDigest},
        {"abc", 1000, kAbcDigest},  // never beyond the buffer
        {"", 0, kEmptyDigest},
        {"", 5, kEmptyDigest},
        {"abc", 0, kEmptyDigest},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        qv::DigestObject d;
        d.init();
        d.update(cases[i].buffer, cases[i].length);
        d.finish();
        EXPECT_EQ(d.text(), cases[i].digest);
    }
}

TEST(DigestObject, UpdateFromAddressReadsMemory) {
    const std::string data = "abc";
    qv::DigestObject d;
    d.init();
    d.updateFromAddress(reinterpret_cast<std::uintptr_t>(data.data()), 2);
    d.updateFromAddress(0, 10);  // no memory at address 0: nothing fed
    d.updateFromAddress(reinterpret_cast<std::uintptr_t>(data.data() + 2), 1);
    d.updateFromAddress(reinterpret_cast<std::uintptr_t>(data.data()), 0);
    d.finish();
    EXPECT_EQ(d.text(), kAbcDigest);
}

TEST(DigestObject, ChunkedFeedingMatchesDigestOf) {
    const std::size_t kChunk = 5242880;
    const std::string data = pattern(2 * kChunk + 3);
    const std::string whole = qv::DigestObject::digestOf(data);
    const std::vector<std::vector<std::size_t>> splits = {
        {kChunk, kChunk},               // reads of the hashing run: two full, then 3 bytes
        {0, kChunk, 0, 0, kChunk, 0},  // with empty reads between
        {kChunk - 1, 2, kChunk},        // a piece across the chunk boundary
        {1, 63, 64, 65, 12345},
    };
    for (std::size_t i = 0; i < splits.size(); ++i) {
        SCOPED_TRACE("split " + std::to_string(i));
        EXPECT_EQ(digestInPieces(data, splits[i]), whole);
    }
    EXPECT_EQ(qv::DigestObject::digestOf(""), kEmptyDigest);
    EXPECT_EQ(qv::DigestObject::digestOf("abc"), kAbcDigest);
}

TEST(DigestObject, TextIsTwoLowercaseHexCharactersPerByte) {
    // "27" digests to a first byte of 0x02 and holds a 0x0e byte further on.
    EXPECT_EQ(qv::DigestObject::digestOf("27"), "02e74f10e0327ad868d138f2b4fdd6f0");
    for (int i = 0; i < 300; ++i) {
        const std::string t = qv::DigestObject::digestOf(pattern(static_cast<std::size_t>(i)));
        EXPECT_TRUE(isDigestText(t)) << i << ": " << t;
    }
}

TEST(DigestObject, DigestOfLeavesADigestUnderWayUndisturbed) {
    qv::DigestObject d;
    d.init();
    d.update("ab", 2);
    const qv::Md5Block before = d.contextBlock();
    EXPECT_EQ(d.digestOf("something else"), qv::DigestObject::digestOf("something else"));
    EXPECT_EQ(d.contextBlock(), before);
    EXPECT_EQ(d.text(), "");
    d.update("c", 1);
    d.finish();
    EXPECT_EQ(d.text(), kAbcDigest);
    // And on a finished object its text stays.
    EXPECT_EQ(d.digestOf(""), kEmptyDigest);
    EXPECT_EQ(d.text(), kAbcDigest);
}

TEST(DigestObject, CopiesAreIndependent) {
    qv::DigestObject original;
    original.init();
    original.update("ab", 2);
    qv::DigestObject copy = original.copy();
    EXPECT_EQ(copy.contextBlock(), original.contextBlock());

    copy.update("c", 1);
    copy.finish();
    original.update("x", 1);
    original.finish();
    EXPECT_EQ(copy.text(), kAbcDigest);
    EXPECT_EQ(original.text(), qv::DigestObject::digestOf("abx"));

    // A copy of a finished object carries its text; changing one leaves the other.
    qv::DigestObject second = copy;
    EXPECT_EQ(second.text(), kAbcDigest);
    second.init();
    EXPECT_EQ(copy.text(), kAbcDigest);
}

TEST(DigestObject, ReleaseReturnsToTheMadeState) {
    qv::DigestObject d;
    d.init();
    d.update("abc", 3);
    d.finish();
    d.release();
    EXPECT_EQ(d.text(), "");
    EXPECT_EQ(d.contextBlock(), qv::DigestObject().contextBlock());
    d.init();  // usable again
    d.update("abc", 3);
    d.finish();
    EXPECT_EQ(d.text(), kAbcDigest);
}

TEST(DigestObject, ContextBlockCarriesADigestToAnotherObject) {
    qv::DigestObject a;
    a.init();
    a.update("a", 1);
    qv::DigestObject b;
    b.setContextBlock(a.contextBlock());
    b.update("bc", 2);
    b.finish();
    EXPECT_EQ(b.text(), kAbcDigest);
    // The digest field of the block holds the finished digest.
    const qv::Md5Block block = b.contextBlock();
    EXPECT_EQ(qv::digestText(block.data() + qv::kMd5BlockDigest), kAbcDigest);
}
