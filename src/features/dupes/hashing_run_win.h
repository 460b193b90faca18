// The hashing run's work on the worker pool, apart from the window.
//
// The workers go from file to file on their own and never wait for the
// window: each decided row is published into a list that the window reads
// at its own pace (hashingJob is the pool's job procedure). What is read is
// only what can decide:
//   1. every file is opened (so that an unreadable file still fails) and its
//      stamp taken from the open file: size, index and volume. The size is the
//      one the digest reads, also for a link, whose own directory entry may say
//      another (0 on Windows). A file whose size another file met before it has
//      has its first block digested at once, which for a file of at most one
//      block is its whole digest;
//   2. a file whose size no other listed file has cannot have a duplicate and
//      is decided without reading it; the first file of each shared size has
//      its first block digested now;
//   3. the files that still share size and first-block digest with another
//      file on disk (volume and index, see FileIdentity) are compared byte for
//      byte with the first file of their set, side by side, instead of being
//      digested: a file that differs leaves at its first differing piece, and
//      the files equal to the first one get one mark (DigestOutcome::mark)
//      without a digest. A large set is split between the workers, each
//      comparing its share with the first file;
//   4. only the files that differed from the first file of their set while
//      at least one other did too (they may equal each other) are digested
//      whole. No file is read whole more than twice.
// Every step runs on as many workers as the run was given (one per packet
// posted); the worker that finishes a step last starts the next. Without the
// shortcuts every file is digested whole (step 4 over every row).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/dupes/file_digest_win.h"
#include "features/dupes/filter_model.h"

namespace qv {

class WorkerPool;

struct HashingOptions {
    bool readOnlyWhatDecides = true;  // steps 1 and 2 before whole digests
    int workers = 0;                  // packets per step; 0: hashingWorkers()
};

// Workers for a hashing run on this machine: two when it has two or more
// processors, else one.
int hashingWorkers();

// The worker pool's job procedure for hashing runs.
void hashingJob(std::uint32_t first, std::uintptr_t second);

class HashingRun : public std::enable_shared_from_this<HashingRun> {
  public:
    static constexpr int kMaxWorkers = 8;

    // Starts a run over `paths` on `pool` (created with hashingJob). When the
    // run ends, `endMessage` is posted to `notify` with wParam `tag`. Null
    // when the pool took no job (no worker runs).
    static std::shared_ptr<HashingRun> start(WorkerPool& pool, std::vector<std::string> paths,
                                             const HashingOptions& options, HWND notify,
                                             UINT endMessage, WPARAM tag);

    // Hands every row decided since the last call to `apply`, in the order
    // the rows were decided; returns how many. Window thread only.
    std::size_t drain(const std::function<void(std::size_t row, DigestOutcome& outcome)>& apply);
    // True when every row has been decided (and published).
    bool ended() const { return ended_.load(std::memory_order_acquire); }
    // The percentage read of the file of the lowest row being digested whole
    // right now; -1 when none is.
    int progress() const;
    // Asks the workers to leave the run as soon as they can.
    void stop() { stop_.store(true); }

    HashingRun(WorkerPool& pool, std::vector<std::string> paths, const HashingOptions& options,
               HWND notify, UINT endMessage, WPARAM tag);
    HashingRun(const HashingRun&) = delete;
    HashingRun& operator=(const HashingRun&) = delete;

  private:
    enum Step : int { kProbe, kBlocks, kCompare, kWhole, kDone };
    // A set of files of one size and first block (rows in row order, each
    // file on disk once), and a share of its comparison.
    struct CompareSet {
        std::size_t first = 0;            // the row the others are compared with
        std::vector<std::size_t> others;  // the other files' rows
        bool firstRead = true;            // every share could read the first file
    };
    struct CompareShare {
        std::size_t set = 0;
        std::size_t begin = 0, end = 0;  // range of the set's others
        SetComparison result;
    };
    friend void hashingJob(std::uint32_t, std::uintptr_t);

    void work(Step step, int slot);
    void stepDone(Step step);
    void launch(Step step);
    int packetsFor(Step step) const;
    void probed(std::size_t row, FileProbe probe);
    void publish(std::size_t row, DigestOutcome outcome);
    void planCompare();
    void settleCompare();

    WorkerPool& pool_;
    const std::vector<std::string> paths_;
    const bool shortcuts_;
    const int workers_;
    const HWND notify_;
    const UINT endMessage_;
    const WPARAM tag_;

    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::size_t> next_{0};  // next index of the current step
    std::atomic<int> remaining_{0};     // packets of the current step not yet done

    VolumeSerials volumes_;
    SRWLOCK sizeLock_ = SRWLOCK_INIT;
    std::unordered_map<std::uint64_t, std::size_t> sizeCount_;  // step 1: files met per size
    std::vector<FileProbe> probes_;                             // per row, steps 1 and 2
    std::vector<char> pending_;        // per row: not yet decided after steps 1 and 2
    std::vector<std::size_t> blocks_;  // rows of step 2
    std::vector<CompareSet> sets_;     // step 3
    std::vector<CompareShare> shares_;
    std::vector<std::size_t> aliasOf_;  // per row of step 3: the earlier row of its file, or none
    std::vector<std::size_t> whole_;    // rows of step 4

    // Published rows: the outcome in its row's slot, then the row (+1) in the
    // next free place of the order; the window reads the order up to the first gap.
    std::vector<DigestOutcome> outcomes_;
    std::unique_ptr<std::atomic<std::size_t>[]> order_;
    std::atomic<std::size_t> published_{0};
    std::size_t read_ = 0;  // window thread

    std::atomic<std::size_t> busyRow_[kMaxWorkers];
    std::atomic<int> busyPercent_[kMaxWorkers];
};

}  // namespace qv
