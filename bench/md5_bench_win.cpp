// Digests one large file (1 GiB by default) the way the hashing run does, and
// prints the speed beside the costs it is made of, all in one process:
//   - a bare loop of 5 MiB ReadFile calls over the file (the reads alone);
//   - digestFile, the hashing run's routine (reads and MD5);
//   - the portable MD5 over a buffer in memory (the arithmetic alone);
//   - cryptdll's MD5Update over the same 5 MiB reads (the platform's MD5);
// then the process's peak memory. The four take turns for five rounds, and
// each figure is its best round, so that a busy machine slows all of them alike.
// Usage: md5_bench_win.exe <file> [size in MiB, used when the file is made]
#include <windows.h>

#include "bench_tree_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "features/dupes/digest_object.h"
#include "features/dupes/file_digest_win.h"
#include "features/dupes/md5.h"

namespace {

constexpr DWORD kChunk = 5242880;
constexpr int kRounds = 5;

using qvbench::now;

std::uint64_t sizeOf(const std::string& path) { return qv::fileSize64(path); }

// Makes the file with pseudo-random content when it is not there yet.
bool makeFile(const std::string& path, std::uint64_t bytes) {
    if (sizeOf(path) == bytes) return true;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::vector<std::uint32_t> block(kChunk / 4);
    std::uint32_t x = 2463534242u;
    for (std::uint64_t done = 0; done < bytes;) {
        for (auto& w : block) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            w = x;
        }
        const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(kChunk, bytes - done));
        DWORD written = 0;
        if (!WriteFile(h, block.data(), n, &written, nullptr) || written != n) break;
        done += n;
    }
    CloseHandle(h);
    return sizeOf(path) == bytes;
}

// Reads the whole file in 5 MiB reads, handing each to `use`.
template <typename Use>
std::uint64_t readAll(const std::string& path, Use use) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    std::uint64_t total = 0;
    DWORD got = 0;
    while (ReadFile(h, buffer.get(), kChunk, &got, nullptr) && got > 0) {
        use(buffer.get(), got);
        total += got;
    }
    CloseHandle(h);
    return total;
}

void report(const char* what, std::uint64_t bytes, double seconds, const std::string& note = "") {
    qvbench::print("%-38s %8.3f s  %7.1f MB/s  %s\n", what, seconds,
                   static_cast<double>(bytes) / seconds / 1e6, note.c_str());
}

struct Memory {
    SIZE_T peakWorkingSet = 0;
};

Memory peakMemory() {
    // PROCESS_MEMORY_COUNTERS, taken from kernel32 so no further library is linked.
    struct Counters {
        DWORD cb;
        DWORD PageFaultCount;
        SIZE_T PeakWorkingSetSize, WorkingSetSize, QuotaPeakPagedPoolUsage, QuotaPagedPoolUsage,
            QuotaPeakNonPagedPoolUsage, QuotaNonPagedPoolUsage, PagefileUsage, PeakPagefileUsage;
    } c = {};
    c.cb = sizeof(c);
    using Fn = BOOL(WINAPI*)(HANDLE, Counters*, DWORD);
    auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
    Memory m;
    if (fn && fn(GetCurrentProcess(), &c, sizeof(c))) {
        m.peakWorkingSet = c.PeakWorkingSetSize;
    }
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        qvbench::printError("usage: %s <file> [size in MiB]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const std::uint64_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    if (!makeFile(path, mib << 20)) {
        qvbench::printError("cannot make %s\n", path.c_str());
        return 1;
    }
    const std::uint64_t bytes = sizeOf(path);
    qvbench::print("file: %s, %llu bytes, reads of %lu bytes, best of %d rounds taken in turn\n",
                   path.c_str(), static_cast<unsigned long long>(bytes),
                   static_cast<unsigned long>(kChunk), kRounds);

    // First digestFile alone: it warms the cache, and the peak memory after it
    // is the hashing run's.
    const Memory atStart = peakMemory();
    const std::string digest = qv::digestFile(path).digest;
    const Memory afterOurs = peakMemory();

    HMODULE cryptdll = LoadLibraryA("cryptdll.dll");
    using Md5Fn = void(WINAPI*)(void*);
    using Md5UpdateFn = void(WINAPI*)(void*, const void*, unsigned int);
    auto get = [&](const char* name) {
        return cryptdll ? reinterpret_cast<void*>(GetProcAddress(cryptdll, name)) : nullptr;
    };
    auto init = reinterpret_cast<Md5Fn>(get("MD5Init"));
    auto update = reinterpret_cast<Md5UpdateFn>(get("MD5Update"));
    auto final = reinterpret_cast<Md5Fn>(get("MD5Final"));
    std::string theirs = "(cryptdll MD5 not found)";

    // 64 MiB: one 8 MiB buffer eight times, so that it stays in the caches no
    // more than the file's chunks do.
    std::vector<char> memory(8u << 20);
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<char>(i * 131);

    struct Measure {
        const char* what;
        std::uint64_t bytes;
        std::function<void()> run;
        double best = 1e30;
    };
    std::vector<Measure> measures = {
        {"bare ReadFile loop", bytes, [&] { readAll(path, [](const char*, DWORD) {}); }},
        {"digestFile (reads + MD5)", bytes, [&] { qv::digestFile(path); }},
        {"MD5 arithmetic alone (in memory)", 8 * memory.size(),
         [&] {
             qv::Md5Context c;
             qv::md5Init(c);
             for (int i = 0; i < 8; ++i) qv::md5Update(c, memory.data(), memory.size());
             qv::md5Final(c);
         }},
    };
    if (init && update && final) {
        measures.push_back({"cryptdll MD5Update (reads + MD5)", bytes, [&] {
                                qv::Md5Block block{};
                                init(block.data());
                                readAll(path, [&](const char* p, DWORD n) {
                                    update(block.data(), p, n);
                                });
                                final(block.data());
                                theirs = qv::digestText(block.data() + qv::kMd5BlockDigest);
                            }});
    }
    for (int r = 0; r < kRounds; ++r) {
        for (Measure& m : measures) {
            const double t0 = now();
            m.run();
            m.best = std::min(m.best, now() - t0);
        }
    }
    report(measures[0].what, measures[0].bytes, measures[0].best);
    report(measures[1].what, measures[1].bytes, measures[1].best, digest);
    report(measures[2].what, measures[2].bytes, measures[2].best);
    if (measures.size() > 3) report(measures[3].what, measures[3].bytes, measures[3].best, theirs);
    else qvbench::print("%s\n", theirs.c_str());

    qvbench::print("digestFile / bare reads: %.2fx\n", measures[1].best / measures[0].best);
    qvbench::print("peak working set: %.1f MiB before digestFile, %.1f MiB after it\n",
                   atStart.peakWorkingSet / 1048576.0, afterOurs.peakWorkingSet / 1048576.0);
    return 0;
}
