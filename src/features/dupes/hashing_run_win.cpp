#include "features/dupes/hashing_run_win.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "features/dupes/file_digest_win.h"
#include "winfile/worker_pool_win.h"

namespace qv {

namespace {

constexpr std::size_t kIdle = static_cast<std::size_t>(-1);
// The most files one share of a comparison holds open at once.
constexpr std::size_t kMaxFilesPerShare = 32;
// A set with this many bytes to read or more is split between the workers.
constexpr std::uint64_t kSplitBytes = std::uint64_t{64} << 20;

// What a job packet carries: the run (kept alive by the packet), the step and
// the packet's slot within the step.
struct Ticket {
    std::shared_ptr<HashingRun> run;
    int step;
    int slot;
};

}  // namespace

// Every step goes to every worker. The first two open files rather than read
// them, and under Wine every open and close is a request to one server
// process; yet while one worker waits for its answer the other reads a first
// block or takes a stamp, and two workers went through the bench's 2,000
// files in less time than one (0.36 to 0.94 s against 0.58 to 1.47 s, on a
// busy machine).
int HashingRun::packetsFor(Step) const { return workers_; }

int hashingWorkers() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors >= 2 ? 2 : 1;
}

void hashingJob(std::uint32_t, std::uintptr_t second) {
    std::unique_ptr<Ticket> ticket(reinterpret_cast<Ticket*>(second));
    ticket->run->work(static_cast<HashingRun::Step>(ticket->step), ticket->slot);
}

HashingRun::HashingRun(WorkerPool& pool, std::vector<std::string> paths,
                       const HashingOptions& options, HWND notify, UINT endMessage, WPARAM tag)
    : pool_(pool),
      paths_(std::move(paths)),
      shortcuts_(options.readOnlyWhatDecides),
      workers_(std::max(
          1, std::min(kMaxWorkers, options.workers > 0 ? options.workers : hashingWorkers()))),
      notify_(notify),
      endMessage_(endMessage),
      tag_(tag),
      outcomes_(paths_.size()),
      order_(new std::atomic<std::size_t>[paths_.size() + 1]) {
    for (std::size_t i = 0; i <= paths_.size(); ++i) order_[i].store(0);
    for (int i = 0; i < kMaxWorkers; ++i) {
        busyRow_[i].store(kIdle);
        busyPercent_[i].store(0);
    }
}

std::shared_ptr<HashingRun> HashingRun::start(WorkerPool& pool, std::vector<std::string> paths,
                                              const HashingOptions& options, HWND notify,
                                              UINT endMessage, WPARAM tag) {
    auto run =
        std::make_shared<HashingRun>(pool, std::move(paths), options, notify, endMessage, tag);
    Step first = kProbe;
    run->probes_.resize(run->paths_.size());
    run->pending_.assign(run->paths_.size(), 0);
    if (!run->shortcuts_) {
        run->whole_.resize(run->paths_.size());
        for (std::size_t i = 0; i < run->whole_.size(); ++i) run->whole_[i] = i;
        first = kWhole;
    }
    run->next_.store(0);
    const int packets = run->packetsFor(first);
    run->remaining_.store(packets);
    int posted = 0;
    for (int slot = 0; slot < packets; ++slot) {
        auto* ticket = new Ticket{run, first, slot};
        if (pool.post(0, reinterpret_cast<std::uintptr_t>(ticket))) {
            ++posted;
            continue;
        }
        delete ticket;
        if (posted == 0) {
            run->stop();
            return nullptr;
        }
        // The packets already queued do the step's work between them.
        run->stepDone(first);
    }
    return run;
}

// One packet's share of a step: rows taken one at a time from the step's
// common index until none is left.
void HashingRun::work(Step step, int slot) {
    const std::size_t count = step == kWhole     ? whole_.size()
                              : step == kCompare ? shares_.size()
                              : step == kBlocks  ? blocks_.size()
                                                 : paths_.size();
    for (;;) {
        if (stop_.load(std::memory_order_relaxed)) break;
        const std::size_t i = next_.fetch_add(1);
        if (i >= count) break;
        switch (step) {
            case kProbe: {
                // The sizes are counted as the files are met, and a file whose
                // size was met before is read now.
                const auto metBefore = [this](std::uint64_t size) {
                    AcquireSRWLockExclusive(&sizeLock_);
                    const bool met = ++sizeCount_[size] >= 2;
                    ReleaseSRWLockExclusive(&sizeLock_);
                    return met;
                };
                probed(i, probeFile(paths_[i], metBefore, &volumes_));
                break;
            }
            case kBlocks:
                probed(blocks_[i],
                       probeFile(
                           paths_[blocks_[i]], [](std::uint64_t) { return true; }, &volumes_));
                break;
            case kCompare: {
                CompareShare& share = shares_[i];
                const CompareSet& set = sets_[share.set];
                std::vector<std::string> others;
                others.reserve(share.end - share.begin);
                for (std::size_t k = share.begin; k < share.end; ++k)
                    others.push_back(paths_[set.others[k]]);
                busyPercent_[slot].store(0);
                busyRow_[slot].store(set.first);
                share.result = compareWithFirst(
                    paths_[set.first], others,
                    [this, slot](int percent) { busyPercent_[slot].store(percent); }, &stop_,
                    &volumes_);
                busyRow_[slot].store(kIdle);
                break;
            }
            case kWhole: {
                const std::size_t row = whole_[i];
                busyPercent_[slot].store(0);
                busyRow_[slot].store(row);
                DigestOutcome outcome = digestFile(
                    paths_[row], [this, slot](int percent) { busyPercent_[slot].store(percent); },
                    &stop_, &volumes_);
                busyRow_[slot].store(kIdle);
                publish(row, std::move(outcome));
                break;
            }
            case kDone:
                break;
        }
    }
    stepDone(step);
}

// A row's file as steps 1 and 2 saw it: decided when it cannot be read or its
// first block is its whole content, else kept for what follows.
void HashingRun::probed(std::size_t row, FileProbe probe) {
    DigestOutcome outcome;
    outcome.stamp = probe.stamp;
    if (!probe.opened || (probe.blockWanted && !probe.blockRead)) {
        publish(row, std::move(outcome));  // cannot be read: "判定错误"
    } else if (probe.blockRead && probe.stamp.size <= kFirstBlockSize) {
        outcome.ok = true;  // read whole: the block's digest is the file's
        outcome.size = probe.stamp.size;
        outcome.digest = probe.blockDigest;
        publish(row, std::move(outcome));
    } else {
        probes_[row] = std::move(probe);
        pending_[row] = 1;
    }
}

void HashingRun::stepDone(Step step) {
    if (remaining_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Every packet of the step is done: this thread starts the next step.
    if (stop_.load()) return;
    switch (step) {
        case kProbe:
            // Every size is counted: a file of a size met once has no
            // duplicate; the first file of a shared size still needs its block.
            for (std::size_t row = 0; row < paths_.size(); ++row) {
                if (!pending_[row]) continue;
                if (sizeCount_[probes_[row].stamp.size] < 2) {
                    pending_[row] = 0;
                    DigestOutcome outcome;
                    outcome.ok = true;
                    outcome.stamp = probes_[row].stamp;
                    publish(row, std::move(outcome));
                } else if (!probes_[row].blockRead) {
                    pending_[row] = 0;
                    blocks_.push_back(row);
                }
            }
            launch(kBlocks);
            break;
        case kBlocks:
            planCompare();
            launch(kCompare);
            break;
        case kCompare:
            settleCompare();
            launch(kWhole);
            break;
        case kWhole:
        case kDone:
            ended_.store(true, std::memory_order_release);
            if (notify_) PostMessageA(notify_, endMessage_, tag_, 0);
            break;
    }
}

// The files left after their first blocks, in sets of one size and first
// block, each file on disk once (a later row of a file already met is an
// alias of it). A set of fewer than two files on disk is decided (read, no
// duplicate); the others are compared, in shares that the workers take
// largest first.
void HashingRun::planCompare() {
    std::map<std::pair<std::uint64_t, std::string>, std::vector<std::size_t>> byKey;
    for (std::size_t row = 0; row < paths_.size(); ++row) {
        if (pending_[row])
            byKey[{probes_[row].stamp.size, probes_[row].blockDigest}].push_back(row);
    }
    aliasOf_.assign(paths_.size(), kIdle);
    for (const auto& entry : byKey) {
        const std::vector<std::size_t>& rows = entry.second;
        std::map<std::pair<std::uint32_t, std::uint64_t>, std::size_t> rowOfFile;
        std::vector<std::size_t> files;
        for (std::size_t row : rows) {
            // A file of unknown identity counts as a file of its own.
            const FileIdentity& id = probes_[row].stamp.id;
            if (id.known) {
                const auto met = rowOfFile.emplace(std::make_pair(id.volume, id.index), row);
                if (!met.second) {
                    aliasOf_[row] = met.first->second;
                    continue;
                }
            }
            files.push_back(row);
        }
        if (files.size() < 2) {
            for (std::size_t row : rows) {
                DigestOutcome outcome;
                outcome.ok = true;
                outcome.stamp = probes_[row].stamp;
                pending_[row] = 0;
                publish(row, std::move(outcome));
            }
            continue;
        }
        CompareSet set;
        set.first = files[0];
        set.others.assign(files.begin() + 1, files.end());
        sets_.push_back(std::move(set));
    }
    for (std::size_t s = 0; s < sets_.size(); ++s) {
        const std::size_t n = sets_[s].others.size();
        const std::uint64_t bytes = probes_[sets_[s].first].stamp.size * (n + 1);
        std::size_t parts = (n + kMaxFilesPerShare - 1) / kMaxFilesPerShare;
        if (bytes >= kSplitBytes)
            parts = std::max(parts, std::min(n, static_cast<std::size_t>(workers_)));
        for (std::size_t p = 0; p < parts; ++p) {
            CompareShare share;
            share.set = s;
            share.begin = n * p / parts;
            share.end = n * (p + 1) / parts;
            shares_.push_back(std::move(share));
        }
    }
    const auto bytesOf = [this](const CompareShare& share) {
        return probes_[sets_[share.set].first].stamp.size * (share.end - share.begin + 1);
    };
    std::stable_sort(
        shares_.begin(), shares_.end(),
        [&](const CompareShare& a, const CompareShare& b) { return bytesOf(a) > bytesOf(b); });
}

// Every share compared. In each set the files equal to the first file get
// its mark, and so does the first file when any does; a file that differed
// from it is decided (no duplicate) when it alone differed, else it is
// digested whole with the others that differed, which may equal each other;
// a file that could not be read fails. A set whose first file could not be
// read is digested whole. An alias is decided as the file it names.
void HashingRun::settleCompare() {
    std::vector<std::vector<const ComparedFile*>> verdicts(sets_.size());
    std::vector<const FileStamp*> firstStamps(sets_.size(), nullptr);
    for (std::size_t s = 0; s < sets_.size(); ++s)
        verdicts[s].assign(sets_[s].others.size(), nullptr);
    for (const CompareShare& share : shares_) {
        if (!share.result.firstRead) {
            sets_[share.set].firstRead = false;
            continue;
        }
        firstStamps[share.set] = &share.result.firstStamp;
        for (std::size_t k = share.begin; k < share.end; ++k)
            verdicts[share.set][k] = &share.result.others[k - share.begin];
    }

    std::map<std::size_t, DigestOutcome> decided;
    std::vector<char> digest(paths_.size(), 0);
    for (std::size_t s = 0; s < sets_.size(); ++s) {
        const CompareSet& set = sets_[s];
        if (!set.firstRead) {
            digest[set.first] = 1;
            for (std::size_t row : set.others) digest[row] = 1;
            continue;
        }
        const std::string mark = "=" + std::to_string(set.first);
        std::vector<std::size_t> differing;
        bool anyEqual = false;
        for (std::size_t k = 0; k < set.others.size(); ++k) {
            const std::size_t row = set.others[k];
            const ComparedFile& file = *verdicts[s][k];
            DigestOutcome outcome;
            outcome.stamp = file.stamped ? file.stamp : probes_[row].stamp;
            if (file.likeness == Likeness::kEqual) {
                outcome.ok = true;
                outcome.size = outcome.stamp.size;
                outcome.mark = mark;
                anyEqual = true;
            } else if (file.likeness == Likeness::kDifferent) {
                outcome.ok = true;
                differing.push_back(row);
            }
            decided[row] = std::move(outcome);
        }
        DigestOutcome first;
        first.ok = true;
        first.stamp = *firstStamps[s];
        first.size = first.stamp.size;
        if (anyEqual) first.mark = mark;
        decided[set.first] = std::move(first);
        if (differing.size() >= 2) {
            for (std::size_t row : differing) digest[row] = 1;
        }
    }

    for (std::size_t row = 0; row < paths_.size(); ++row) {
        if (!pending_[row]) continue;
        pending_[row] = 0;
        const std::size_t file = aliasOf_[row] == kIdle ? row : aliasOf_[row];
        if (digest[file]) {
            whole_.push_back(row);
            continue;
        }
        DigestOutcome outcome = decided[file];
        if (file != row) outcome.stamp = probes_[row].stamp;
        publish(row, std::move(outcome));
    }
}

void HashingRun::launch(Step step) {
    next_.store(0);
    const int packets = packetsFor(step);
    remaining_.store(packets);
    // The other packets go to the pool; this thread does the first share itself.
    for (int slot = 1; slot < packets; ++slot) {
        auto* ticket = new Ticket{shared_from_this(), step, slot};
        if (!pool_.post(0, reinterpret_cast<std::uintptr_t>(ticket))) {
            delete ticket;
            remaining_.fetch_sub(1);  // the share goes to the packets that run
        }
    }
    work(step, 0);
}

void HashingRun::publish(std::size_t row, DigestOutcome outcome) {
    outcomes_[row] = std::move(outcome);
    const std::size_t place = published_.fetch_add(1);
    order_[place].store(row + 1, std::memory_order_release);
}

std::size_t HashingRun::drain(
    const std::function<void(std::size_t row, DigestOutcome& outcome)>& apply) {
    std::size_t n = 0;
    while (read_ < paths_.size()) {
        const std::size_t value = order_[read_].load(std::memory_order_acquire);
        if (value == 0) break;
        apply(value - 1, outcomes_[value - 1]);
        ++read_;
        ++n;
    }
    return n;
}

int HashingRun::progress() const {
    std::size_t lowest = kIdle;
    int percent = -1;
    for (int i = 0; i < workers_; ++i) {
        const std::size_t row = busyRow_[i].load();
        if (row < lowest) {
            lowest = row;
            percent = busyPercent_[i].load();
        }
    }
    return percent;
}

}  // namespace qv
