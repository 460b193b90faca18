// The hashing run without its window, over a set of files, against a bare
// open/read/close loop over the same files in the same process (warm cache):
//   - bare loop: CreateFileA, ReadFile in 5 MiB reads, CloseHandle per file;
//   - run: HashRun with digestFile per row, then groupDuplicates with
//     fileSize64 and keepOnePerGroup, on the calling thread;
//   - run on the pool: the same jobs chained on a one-worker WorkerPool, each
//     job digesting its row and posting the next;
//   - run on the pool in slices: each job digests rows for up to 10 ms before
//     it posts the next (a packet costs two round trips to the Wine server).
// Usage: hash_run_bench_win.exe <folder> mixed|small
//   mixed: 2,000 files of 1 KiB to 20 MiB (about 1.5 GiB) with duplicate
//          groups and files of equal size but different content;
//   small: 20,000 files of 4 KiB in 20 folders, with duplicate groups.
// The set is made in the folder on first use.
#include <windows.h>

#include "bench_tree_win.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "features/dupes/duplicate_grouping.h"
#include "features/dupes/file_digest_win.h"
#include "features/dupes/filter_model.h"
#include "winfile/worker_pool_win.h"

namespace {

constexpr DWORD kChunk = 5242880;

using qvbench::now;

struct FileSpec {
    std::string relative;
    std::uint64_t size;
    std::uint32_t seed;  // equal seed and size: equal content
};

std::uint32_t next(std::uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

std::vector<FileSpec> mixedSet() {
    std::vector<FileSpec> files;
    std::uint32_t r = 12345;
    for (int i = 0; i < 2000; ++i) {
        FileSpec f;
        f.relative = "m" + std::to_string(i / 100) + "\\file" + std::to_string(i) + ".bin";
        if (i % 20 == 19) {  // a copy of an earlier file
            const FileSpec& from = files[next(r) % files.size()];
            f.size = from.size;
            f.seed = from.seed;
        } else if (i % 25 == 24) {  // the size of the file before, other content
            f.size = files.back().size;
            f.seed = next(r);
        } else if (i % 28 == 0) {  // large: 5 to 20 MiB
            f.size = (5u << 20) + next(r) % (15u << 20);
            f.seed = next(r);
        } else {  // 1 KiB to 2 MiB, spread evenly over the powers of two
            const double e = 10.0 + 11.0 * (next(r) % 10000) / 10000.0;
            f.size = static_cast<std::uint64_t>(std::pow(2.0, e));
            f.seed = next(r);
        }
        files.push_back(f);
    }
    return files;
}

std::vector<FileSpec> smallSet() {
    std::vector<FileSpec> files;
    std::uint32_t r = 54321;
    for (int i = 0; i < 20000; ++i) {
        FileSpec f;
        f.relative = "s" + std::to_string(i / 1000) + "\\f" + std::to_string(i) + ".dat";
        f.size = 4096;
        f.seed = i % 50 == 49 ? files[next(r) % files.size()].seed : next(r);
        files.push_back(f);
    }
    return files;
}

bool writeContent(const std::string& path, const FileSpec& f, std::vector<std::uint32_t>& buffer) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::uint32_t x = f.seed | 1;
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < f.size;) {
        const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(kChunk, f.size - done));
        buffer.resize((n + 3) / 4);
        for (auto& w : buffer) w = next(x);
        DWORD written = 0;
        ok = WriteFile(h, buffer.data(), n, &written, nullptr) && written == n;
        done += n;
    }
    CloseHandle(h);
    return ok;
}

bool makeSet(const std::string& root, const std::vector<FileSpec>& files) {
    CreateDirectoryA(root.c_str(), nullptr);
    std::vector<std::uint32_t> buffer;
    for (const FileSpec& f : files) {
        const std::string path = root + "\\" + f.relative;
        if (qv::fileSize64(path) == f.size && f.size > 0) continue;  // made before
        CreateDirectoryA(path.substr(0, path.rfind('\\')).c_str(), nullptr);
        if (!writeContent(path, f, buffer)) return false;
    }
    return true;
}

std::uint64_t bareLoop(const qv::ListedTable& table, char* buffer) {
    std::uint64_t total = 0;
    for (const qv::ListedRow& row : table) {
        HANDLE h = CreateFileA(row.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        DWORD got = 0;
        while (ReadFile(h, buffer, kChunk, &got, nullptr) && got > 0) total += got;
        CloseHandle(h);
    }
    return total;
}

std::size_t groupAndKeep(const qv::ListedTable& table, std::uint32_t run, std::size_t* groups) {
    qv::DuplicateTable dupes = qv::groupDuplicates(table, run, qv::fileSize64);
    const std::size_t rows = dupes.size();
    *groups = qv::keepOnePerGroup(dupes);
    return rows;
}

// The chained jobs of a run on the pool.
struct PoolRun {
    qv::WorkerPool pool;
    qv::HashRun run;
    qv::ListedTable* table = nullptr;
    HANDLE done = nullptr;
    DWORD sliceMs = 0;  // 0: one row per job
};
PoolRun* g_poolRun = nullptr;

void hashJob(std::uint32_t row, std::uintptr_t) {
    PoolRun& p = *g_poolRun;
    const DWORD start = GetTickCount();
    for (;;) {
        p.run.record(*p.table, row, qv::digestFile((*p.table)[row].path));
        if (p.run.finished()) {
            SetEvent(p.done);
            return;
        }
        row = static_cast<std::uint32_t>(p.run.currentRow());
        if (GetTickCount() - start >= p.sliceMs) break;
    }
    p.pool.post(row, 0);
}

double runOnPool(PoolRun& p, DWORD sliceMs, std::size_t* groups) {
    const double t0 = now();
    p.sliceMs = sliceMs;
    p.run.start(p.table->size());
    p.pool.post(0, 0);
    WaitForSingleObject(p.done, INFINITE);
    groupAndKeep(*p.table, p.run.number(), groups);
    return now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        qvbench::printError("usage: %s <folder> mixed|small\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const std::string kind = argv[2];
    const std::vector<FileSpec> files = kind == "small" ? smallSet() : mixedSet();
    if (!makeSet(root, files)) {
        qvbench::printError("cannot make the set in %s\n", root.c_str());
        return 1;
    }
    qv::ListedTable table;
    std::uint64_t bytes = 0;
    for (const FileSpec& f : files) {
        table.push_back({root + "\\" + f.relative, "", "", 0});
        bytes += f.size;
    }
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    bareLoop(table, buffer.get());  // warms the cache

    const int rounds = 3;
    double bare = 1e30, direct = 1e30, pooled = 1e30, sliced = 1e30, grouping = 1e30;
    std::size_t groupedRows = 0, groups = 0;
    qv::HashRun run;
    PoolRun poolRun;
    poolRun.table = &table;
    poolRun.done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    g_poolRun = &poolRun;
    poolRun.pool.create(hashJob, 1);
    for (int r = 0; r < rounds; ++r) {
        double t0 = now();
        bareLoop(table, buffer.get());
        bare = std::min(bare, now() - t0);

        t0 = now();
        run.start(table.size());
        while (!run.finished()) {
            const std::size_t row = run.currentRow();
            run.record(table, row, qv::digestFile(table[row].path));
        }
        const double t1 = now();
        groupedRows = groupAndKeep(table, run.number(), &groups);
        const double t2 = now();
        direct = std::min(direct, t2 - t0);
        grouping = std::min(grouping, t2 - t1);

        pooled = std::min(pooled, runOnPool(poolRun, 0, &groups));
        sliced = std::min(sliced, runOnPool(poolRun, 10, &groups));
    }
    poolRun.pool.close();
    CloseHandle(poolRun.done);

    std::size_t failed = 0;
    for (const qv::ListedRow& row : table) failed += row.status != qv::kStatusDigested;
    qvbench::print(
        "set: %s, %zu files, %.1f MiB; %zu rows in %zu duplicate groups; %zu failed; "
        "best of %d rounds\n",
        kind.c_str(), table.size(), bytes / 1048576.0, groupedRows, groups, failed, rounds);
    qvbench::print("%-44s %8.3f s  %7.1f MB/s\n", "bare open/read/close loop", bare,
                   bytes / bare / 1e6);
    qvbench::print("%-44s %8.3f s  %7.1f MB/s  (%.2fx the bare loop)\n",
                   "run: digestFile per row, grouping, keep one", direct, bytes / direct / 1e6,
                   direct / bare);
    qvbench::print("%-44s %8.3f s  %7.1f MB/s  (%.2fx the bare loop)\n",
                   "the same as chained jobs on the worker pool", pooled, bytes / pooled / 1e6,
                   pooled / bare);
    qvbench::print("%-44s %8.3f s  %7.1f MB/s  (%.2fx the bare loop)\n",
                   "the same in 10 ms slices on the worker pool", sliced, bytes / sliced / 1e6,
                   sliced / bare);
    qvbench::print("%-44s %8.3f s\n", "grouping and keep one", grouping);
    return 0;
}
