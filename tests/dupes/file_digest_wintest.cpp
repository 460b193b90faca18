// Digesting real files under Wine: sizes around the 5 MiB read, files that
// cannot be opened, a file beyond 2 GiB, file sizes, a whole hashing run
// with its grouping over a folder of files, and the volumes of a run's files.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "features/dupes/duplicate_grouping.h"
#include "features/dupes/file_digest_win.h"
#include "features/dupes/filter_model.h"
#include "support/tempdir_win.h"

using qv::DigestOutcome;
using qvtest::TempDir;
using qvtest::writeFile;

namespace {

// The same byte pattern as the native MD5 tests, whose digests are known.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(((i * 31) ^ (i >> 8)) & 0xff);
    return s;
}

// A file of `size` bytes of zeros that takes no room on disk.
bool writeSparseFile(const std::string& path, std::uint64_t size) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD ignored = 0;
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    const bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
    return ok;
}

struct Digested {
    DigestOutcome outcome;
    std::vector<int> progress;  // one position per read
};

Digested digest(const std::string& path) {
    Digested d;
    d.outcome = qv::digestFile(path, [&d](int percent) { d.progress.push_back(percent); });
    return d;
}

}  // namespace

TEST(DigestFile, DigestsFilesAroundTheReadSize) {
    struct Case {
        const char* name;
        std::string content;
        const char* digest;
        std::vector<int> progress;
    };
    const Case cases[] = {
        {"empty", "", "d41d8cd98f00b204e9800998ecf8427e", {100}},
        {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72", {100}},
        // Exactly one read of 5 MiB, then done.
        {"one chunk", pattern(5242880), "7b05b708da630c738d9faa3523434bc1", {100}},
        // A full read and a read of 1 byte.
        {"one chunk and a byte", pattern(5242881), "e67316f5721d326fb6f81c2b940e0472", {99, 100}},
        {"重复文件（副本）.txt", "abc", "900150983cd24fb0d6963f7d28e17f72", {100}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / c.name;
        ASSERT_TRUE(writeFile(path, c.content));
        const Digested d = digest(path);
        EXPECT_TRUE(d.outcome.ok);
        EXPECT_EQ(d.outcome.digest, c.digest);
        EXPECT_EQ(d.outcome.size, c.content.size());
        EXPECT_EQ(d.progress, c.progress);
        // The file is closed again: it can be replaced at once.
        EXPECT_TRUE(writeFile(path, "changed"));
    }
}

TEST(DigestFile, FilesThatCannotBeOpenedFail) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "held.txt", "content"));
    ASSERT_TRUE(qvtest::makeDirs(dir / "folder"));
    // Another handle with write access: the digest must not race a writer.
    HANDLE writer = CreateFileA((dir / "held.txt").c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);

    const std::pair<const char*, std::string> cases[] = {
        {"missing", dir / "missing.txt"},
        {"deleted folder", dir / "gone\\a.txt"},
        {"a folder", dir / "folder"},
        {"held open for writing", dir / "held.txt"},
        {"empty path", ""},
    };
    for (const auto& c : cases) {
        const Digested d = digest(c.second);
        EXPECT_FALSE(d.outcome.ok) << c.first;
        EXPECT_EQ(d.outcome.digest, "") << c.first;
        EXPECT_TRUE(d.progress.empty()) << c.first;
    }
    CloseHandle(writer);
    EXPECT_TRUE(digest(dir / "held.txt").outcome.ok);
}

TEST(DigestFile, OtherReadersMayKeepTheFileOpen) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "shared.txt", "abc"));
    HANDLE reader = CreateFileA((dir / "shared.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    const Digested d = digest(dir / "shared.txt");
    CloseHandle(reader);
    EXPECT_TRUE(d.outcome.ok);
    EXPECT_EQ(d.outcome.digest, "900150983cd24fb0d6963f7d28e17f72");
}

// Sizes are 64-bit: a file beyond the signed 32-bit range is digested whole.
TEST(DigestFile, DigestsAFileBeyondTwoGibibytes) {
    TempDir dir;
    const std::uint64_t size = (std::uint64_t{1} << 31) + 5;
    ASSERT_TRUE(writeSparseFile(dir / "big.bin", size));
    const Digested d = digest(dir / "big.bin");
    EXPECT_TRUE(d.outcome.ok);
    EXPECT_EQ(d.outcome.size, size);
    EXPECT_EQ(d.outcome.digest, "27a58ac472069b6055c9ec7c843be6ff");
    ASSERT_EQ(d.progress.size(), 410u);  // 409 full reads and one of 3,145,733 bytes
    EXPECT_EQ(d.progress.front(), 0);
    EXPECT_EQ(d.progress[204], 50);  // 205 reads: 50.05%
    EXPECT_EQ(d.progress.back(), 100);
}

TEST(FileSize64, SizesOfFilesOfAnySize) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "empty", ""));
    ASSERT_TRUE(writeFile(dir / "chunk", pattern(5242881)));
    ASSERT_TRUE(writeFile(dir / "文件大小.txt", "1234"));
    ASSERT_TRUE(writeSparseFile(dir / "five.bin", std::uint64_t{5} << 30));
    const std::pair<std::string, std::uint64_t> cases[] = {
        {dir / "empty", 0},
        {dir / "chunk", 5242881},
        {dir / "文件大小.txt", 4},
        {dir / "five.bin", std::uint64_t{5} << 30},
        {dir / "missing", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::fileSize64(c.first), c.second) << c.first;
    EXPECT_EQ(qv::sizeText(qv::fileSize64(dir / "five.bin")), "5GB");
}

// The run over real files as the jobs make it: a file deleted before the run
// fails its row and the run goes on; equal content groups whatever the names,
// equal sizes with different content do not.
TEST(HashRunOnFiles, EveryRowIsDigestedAndTheGroupsFollowTheTable) {
    TempDir dir;
    const std::string chunk = pattern(5242880);
    std::string otherChunk = chunk;
    otherChunk[12345] ^= 1;
    const std::pair<const char*, std::string> files[] = {
        {"a-empty", ""},
        {"b-chunk", chunk},
        {"c-deleted", "abc"},
        {"d-empty-too", ""},
        {"e-same-size-other-content", otherChunk},
        {"f-chunk-copy 副本", chunk},
        {"g-alone", "alone"},
    };
    qv::ListedTable table;
    for (const auto& f : files) {
        ASSERT_TRUE(writeFile(dir / f.first, f.second));
        table.push_back({dir / f.first, "", "", 0});
    }
    ASSERT_TRUE(DeleteFileA((dir / "c-deleted").c_str()));

    qv::HashRun run;
    run.start(table.size());
    std::vector<std::string> captions;
    while (!run.finished()) {
        const std::size_t row = run.currentRow();
        run.record(table, row, qv::digestFile(table[row].path));
        captions.push_back(qv::hashRunCaption(row, run.rowCount()));
    }
    EXPECT_EQ(captions.front(), "Quorvane   [Repeat filter 1/7]");
    EXPECT_EQ(captions.back(), "Quorvane   [Repeat filter 7/7]");
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].status, i == 2 ? qv::kStatusFailed : qv::kStatusDigested) << i;
    }

    const qv::DuplicateTable dupes = qv::groupDuplicates(table, run.number(), qv::fileSize64);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {dir / "a-empty", "0Byte"},
        {dir / "d-empty-too", "0Byte"},
        {dir / "b-chunk", "5MB"},
        {dir / "f-chunk-copy 副本", "5MB"},
    };
    ASSERT_EQ(dupes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dupes[i].path, expected[i].first) << i;
        EXPECT_EQ(dupes[i].sizeText, expected[i].second) << i;
    }
}

// The byte comparison before a deletion reads in pieces of 1 MiB: a
// difference anywhere, in the last byte of a piece or of the file, is found;
// files of different sizes differ; a missing file is unreadable; the
// comparison stops when asked between reads.
TEST(CompareFiles, FindsEveryDifferenceAroundThePieces) {
    TempDir dir;
    const std::size_t piece = 1 << 20;
    const std::string base = pattern(2 * piece + 1);
    struct Case {
        const char* what;
        std::size_t flipAt;  // npos: no change
        std::size_t size;
        qv::Comparison expected;
    };
    const std::size_t none = std::string::npos;
    const Case cases[] = {
        {"equal, three pieces", none, base.size(), qv::Comparison::kEqual},
        {"first byte", 0, base.size(), qv::Comparison::kDifferent},
        {"last byte of the first piece", piece - 1, base.size(), qv::Comparison::kDifferent},
        {"first byte of the second piece", piece, base.size(), qv::Comparison::kDifferent},
        {"last byte of the file", base.size() - 1, base.size(), qv::Comparison::kDifferent},
        {"one byte shorter", none, base.size() - 1, qv::Comparison::kDifferent},
        {"empty against three pieces", none, 0, qv::Comparison::kDifferent},
    };
    ASSERT_TRUE(writeFile(dir / "base.bin", base));
    for (const Case& c : cases) {
        std::string other = base.substr(0, c.size);
        if (c.flipAt != none) other[c.flipAt] = static_cast<char>(other[c.flipAt] ^ 0x01);
        ASSERT_TRUE(writeFile(dir / "other.bin", other));
        EXPECT_EQ(qv::compareFiles(dir / "base.bin", dir / "other.bin", nullptr), c.expected)
            << c.what;
    }
    EXPECT_EQ(qv::compareFiles(dir / "base.bin", dir / "missing.bin", nullptr),
              qv::Comparison::kUnreadable);
    ASSERT_TRUE(writeFile(dir / "empty1.bin", ""));
    ASSERT_TRUE(writeFile(dir / "empty2.bin", ""));
    EXPECT_EQ(qv::compareFiles(dir / "empty1.bin", dir / "empty2.bin", nullptr),
              qv::Comparison::kEqual);
    int calls = 0;
    ASSERT_TRUE(writeFile(dir / "other.bin", base));
    const auto twoReads = [&calls] { return ++calls < 2; };
    EXPECT_EQ(qv::compareFiles(dir / "base.bin", dir / "other.bin", twoReads),
              qv::Comparison::kStopped);
    EXPECT_EQ(calls, 2);
}

// The hashing run's comparison of a set with its first file, read side by
// side in pieces of half a chunk: each file's own verdict, a difference found
// wherever it lies around the pieces, and reads that end once no file can
// still equal the first.
TEST(CompareWithFirst, EachFileGetsItsOwnVerdict) {
    TempDir dir;
    const std::size_t piece = qv::kDigestChunkSize / 2;
    const std::string base = pattern(2 * piece + 1);  // three pieces
    ASSERT_TRUE(writeFile(dir / "first.bin", base));
    struct Case {
        const char* name;
        std::size_t flipAt;  // npos: no change
        std::size_t size;
        qv::Likeness expected;
    };
    const std::size_t none = std::string::npos;
    const Case cases[] = {
        {"copy1", none, base.size(), qv::Likeness::kEqual},
        {"last-of-first-piece", piece - 1, base.size(), qv::Likeness::kDifferent},
        {"first-of-second-piece", piece, base.size(), qv::Likeness::kDifferent},
        {"copy2", none, base.size(), qv::Likeness::kEqual},
        {"last-byte", base.size() - 1, base.size(), qv::Likeness::kDifferent},
        {"shorter", none, base.size() - 1, qv::Likeness::kDifferent},
        {"held", none, base.size(), qv::Likeness::kUnreadable},
    };
    std::vector<std::string> others;
    for (const Case& c : cases) {
        std::string content = base.substr(0, c.size);
        if (c.flipAt != none) content[c.flipAt] = static_cast<char>(content[c.flipAt] ^ 0x01);
        ASSERT_TRUE(writeFile(dir / c.name, content));
        others.push_back(dir / c.name);
    }
    others.push_back(dir / "missing.bin");
    // Another handle with write access: the comparison must not race a writer.
    HANDLE writer =
        CreateFileA((dir / "held").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    std::vector<int> progress;
    const qv::SetComparison all = qv::compareWithFirst(
        dir / "first.bin", others, [&](int percent) { progress.push_back(percent); });
    CloseHandle(writer);
    ASSERT_TRUE(all.firstRead);
    EXPECT_EQ(all.firstStamp.size, base.size());
    ASSERT_EQ(all.others.size(), others.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const bool opened = cases[i].expected != qv::Likeness::kUnreadable;
        EXPECT_EQ(all.others[i].likeness, cases[i].expected) << cases[i].name;
        EXPECT_EQ(all.others[i].stamped, opened) << cases[i].name;
        if (opened) {
            EXPECT_EQ(all.others[i].stamp.size, cases[i].size) << cases[i].name;
        }
    }
    EXPECT_EQ(all.others.back().likeness, qv::Likeness::kUnreadable);
    EXPECT_FALSE(all.others.back().stamped);
    EXPECT_EQ(progress, (std::vector<int>{49, 99, 100}));

    // Files that differ in the first piece end the reads there.
    progress.clear();
    const qv::SetComparison early =
        qv::compareWithFirst(dir / "first.bin", {dir / "last-of-first-piece", dir / "shorter"},
                             [&](int percent) { progress.push_back(percent); });
    ASSERT_TRUE(early.firstRead);
    EXPECT_EQ(early.others[0].likeness, qv::Likeness::kDifferent);
    EXPECT_EQ(early.others[1].likeness, qv::Likeness::kDifferent);
    EXPECT_EQ(progress, (std::vector<int>{49}));

    // Without the first file, or when told to stop, nothing is decided.
    EXPECT_FALSE(qv::compareWithFirst(dir / "missing.bin", {dir / "copy1"}).firstRead);
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(
        qv::compareWithFirst(dir / "first.bin", {dir / "copy1"}, nullptr, &stop).firstRead);
}

// The stamp of a file: one identity for every path to it (a hard link, its
// short name, the "\\?\" form), another for a copy; size and last-write time
// as the file system has them.
TEST(ReadStamp, OneIdentityPerFileOnDisk) {
    TempDir dir;
    ASSERT_TRUE(writeFile(dir / "a long file name.bin", "twelve bytes"));
    ASSERT_TRUE(writeFile(dir / "copy.bin", "twelve bytes"));
    ASSERT_TRUE(CreateHardLinkA((dir / "link.bin").c_str(), (dir / "a long file name.bin").c_str(),
                                nullptr));
    char shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameA((dir / "a long file name.bin").c_str(), shortName, MAX_PATH), 0u);
    qv::FileStamp a, link, shortForm, longForm, copy;
    ASSERT_TRUE(qv::readStamp(dir / "a long file name.bin", a));
    ASSERT_TRUE(qv::readStamp(dir / "link.bin", link));
    ASSERT_TRUE(qv::readStamp(shortName, shortForm));
    ASSERT_TRUE(qv::readStamp("\\\\?\\" + dir / "a long file name.bin", longForm));
    ASSERT_TRUE(qv::readStamp(dir / "copy.bin", copy));
    EXPECT_TRUE(a.id.known);
    EXPECT_EQ(a.size, 12u);
    EXPECT_NE(a.lastWrite, 0u);
    EXPECT_TRUE(qv::sameStamp(a, link));
    EXPECT_TRUE(qv::sameStamp(a, shortForm));
    EXPECT_TRUE(qv::sameStamp(a, longForm));
    EXPECT_TRUE(qv::differentFiles(a.id, copy.id));
    qv::FileStamp missing;
    EXPECT_FALSE(qv::readStamp(dir / "missing.bin", missing));
    EXPECT_FALSE(qv::readStamp(dir.path(), missing));  // a folder is no file
}

// The volume of every file of a run is asked of the system once per volume
// root, not once per file: each listed folder is opened once, files in several
// folders of one volume cost one question, and their identities are those the deletion reads back
// through GetFileInformationByHandle (volume serial number and index). Without the run's volumes a
// digest leaves the identity unknown.
TEST(VolumeSerials, OneQuestionPerVolumeRootAndTheIdentitiesOfTheFiles) {
    TempDir dir;
    qv::VolumeSerials volumes;
    std::vector<qv::FileStamp> stamps;
    for (const char* folder : {"a", "b", "b\\c"}) {
        for (int i = 0; i < 4; ++i) {
            const std::string path = dir / (std::string(folder) + "\\f" + std::to_string(i));
            ASSERT_TRUE(writeFile(path, std::string(100 + i, 'x')));
            const DigestOutcome outcome = qv::digestFile(path, nullptr, nullptr, &volumes);
            ASSERT_TRUE(outcome.ok) << path;
            qv::FileStamp read;
            ASSERT_TRUE(qv::readStamp(path, read)) << path;
            EXPECT_TRUE(outcome.stamp.id.known) << path;
            EXPECT_TRUE(qv::sameStamp(outcome.stamp, read)) << path;
            stamps.push_back(outcome.stamp);
        }
    }
    ASSERT_TRUE(CreateHardLinkA((dir / "hard").c_str(), (dir / "a\\f0").c_str(), nullptr));
    const qv::FileProbe probe = qv::probeFile(
        dir / "hard", [](std::uint64_t) { return false; }, &volumes);
    ASSERT_TRUE(probe.opened);
    EXPECT_TRUE(probe.stamp.id == stamps[0].id);  // one file under two names
    for (std::size_t i = 1; i < stamps.size(); ++i) {
        EXPECT_TRUE(qv::differentFiles(stamps[0].id, stamps[i].id)) << i;
        EXPECT_EQ(stamps[i].id.volume, stamps[0].id.volume) << i;
    }
    EXPECT_EQ(volumes.foldersOpened(), 4);  // a, b, b\\c and the folder of the hard link
    EXPECT_EQ(volumes.rootsAsked(), 1);
    EXPECT_FALSE(qv::digestFile(dir / "a\\f0").stamp.id.known);
}

// A file deeper than MAX_PATH has its identity known while hashing like any
// other, and it is the identity the deletion reads back: otherwise the filter
// would take it for a file changed since hashing and never recycle it.
TEST(VolumeSerials, AFileDeeperThanMaxPathHasItsIdentity) {
    TempDir dir;
    std::string folder = dir.path();
    while (folder.size() < 400) folder += "\\" + std::string(60, 'd');
    const std::string path = folder + "\\deep.bin";
    ASSERT_TRUE(writeFile(path, "deep file"));
    ASSERT_TRUE(writeFile(dir / "near.bin", "near file"));
    qv::VolumeSerials volumes;
    const DigestOutcome deep = qv::digestFile(path, nullptr, nullptr, &volumes);
    const DigestOutcome nearby = qv::digestFile(dir / "near.bin", nullptr, nullptr, &volumes);
    ASSERT_TRUE(deep.ok);
    ASSERT_TRUE(nearby.ok);
    qv::FileStamp read;
    ASSERT_TRUE(qv::readStamp(path, read));
    EXPECT_TRUE(deep.stamp.id.known);
    EXPECT_TRUE(qv::sameStamp(deep.stamp, read));
    EXPECT_EQ(deep.stamp.id.volume, nearby.stamp.id.volume);
    EXPECT_EQ(volumes.rootsAsked(), 1);
}
