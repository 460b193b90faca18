// Planning of a batch of file moves that must not depend on their order, for
// every feature that moves files as a batch: the rename run and the undo of an
// operation. Files move straight to their new
// names in an order that frees each name before it is needed; only where moves
// form a cycle (a swap, a rotation, a change of letter case alone) does one
// file of the cycle go to a temporary name first, the others follow it round,
// and it comes last.
//
// A row may lie inside another row's folder (a folder row and the files of the
// listing below it). The temporary names are taken shallowest first and the
// moves made deepest first, and every path of the plan is the one the file has
// at the moment it moves, so no move loses track of a file whose folder moved.
//
// A move never replaces a file. A new name that is taken by a file the batch
// moves away is free by the time it is needed; a new name taken by any other
// file is not, and that move is refused before anything is moved, together
// with every move that waited for the refused one to free its name.
//
// Paths are code-page-936 byte strings. The file system compares names without
// regard to case, so the planner compares paths by their key (pathKey).
#pragma once

#include <cstddef>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fileops/journal.h"

namespace qv {

// Why a move of a batch did not happen.
enum class MoveFailure : uint8_t {
    kNone = 0,
    kNameTaken,    // the new name is taken by a file that stays
    kSourceGone,   // the file is no longer there
    kSameNewName,  // an earlier move of the batch asks for the same name
    kSameSource,   // an earlier move of the batch moves the same file
    kRefused,      // the file system refused the move
    kCycleUndone,  // moved, and put back because another move of its cycle failed
    kReplaced,     // the path no longer holds the file that was moved there
    kUnspellable,  // the new name has bytes that spell no character
};

// The reason shown for a failure in the closing report (code-page-936 text).
std::string failureReasonText(MoveFailure failure);

// The text under which the file system finds a path: letters of every script
// folded to upper case as the file system folds them (the small Roman
// numerals to the capital ones too, a letter whose upper case lowers to
// another letter left alone, nothing beyond the BMP), "/" read as "\",
// double-byte and four-byte characters stepped over whole.
std::string pathKey(std::string_view path);
// The same, added to the end of `key`.
void appendPathKey(std::string& key, std::string_view path);

// Where the part of `path` whose key is the first `keyLength` bytes of
// pathKey(path) ends (a key is not always as long as its path: é is two bytes,
// the É it folds to four); npos when no character ends there.
size_t pathLengthOfKeyPrefix(std::string_view path, size_t keyLength);

// The folder part of a path: up to and including its last "\" (a trail byte
// 0x5C does not count); empty when it has none. Its length alone, of a path
// or of a key.
std::string folderPartOf(std::string_view path);
size_t folderLengthOf(std::string_view path);
// The byte positions of the folder separators of a path or key, first to last.
std::vector<size_t> separatorsOf(std::string_view key);
// The same into `at` (its room kept), for a loop over many keys.
void separatorsOf(std::string_view key, std::vector<size_t>& at);

// The keys (pathKey) of many paths, one after another in one buffer: one
// allocation for a batch instead of one for each key.
class KeyList {
  public:
    void reserve(size_t count) { ends_.reserve(count); }
    void reserveBytes(size_t bytes) { bytes_.reserve(bytes); }
    void add(std::string_view path);
    void addEmpty() { ends_.push_back(bytes_.size()); }
    void clear() {  // keeps the room
        bytes_.clear();
        ends_.clear();
    }
    size_t size() const { return ends_.size(); }
    std::string_view operator[](size_t k) const;

  private:
    std::string bytes_;
    std::vector<size_t> ends_;
};

// Temporary names: "~qv" + run id + "." + a decimal number + ".tmp", in the
// folder of the file they stand for. A run id is 1 to 16 hexadecimal digits
// (upper case) that names one operation.
std::string temporaryPathFor(std::string_view from, std::string_view runId, size_t number);
bool isTemporaryName(std::string_view name);
bool isRunId(std::string_view text);

// One wished move: the file `from` is to be found under `to` afterwards.
struct MoveRequest {
    MoveRequest() = default;
    MoveRequest(std::string from_, std::string to_, std::optional<MovedFileId> file_ = {})
        : from(std::move(from_)), to(std::move(to_)), file(std::move(file_)) {}

    std::string from;
    std::string to;
    // The file expected at `from` (an undo: the file the operation moved
    // there); another file found there is not moved.
    std::optional<MovedFileId> file;
};

// What the planner asks of the file system: whether a name is taken, and
// which file a path holds (nothing when that is not known).
class NameProbe {
  public:
    virtual ~NameProbe() = default;
    virtual bool exists(const std::string& path) const = 0;
    virtual std::optional<MovedFileId> identity(const std::string& path) const {
        (void)path;
        return std::nullopt;
    }
    // The same for a path whose key (pathKey) the caller has made already.
    virtual bool existsByKey(const std::string& path, std::string_view key) const {
        (void)key;
        return exists(path);
    }
    virtual std::optional<MovedFileId> identityByKey(const std::string& path,
                                                     std::string_view key) const {
        (void)key;
        return identity(path);
    }
};

struct PlannedMove {
    size_t request = 0;  // index of the request in the batch
    std::string from;
    std::string temp;  // empty: moved straight from `from` to `to`
    std::string to;
    std::optional<MovedFileId> file;  // the file at `from` when the batch was planned
};

struct MovePlan {
    // In the order of the second phase. The first phase moves every move that
    // has a temporary name from `from` to `temp`, in this same order; the
    // second moves each from `temp` (or `from`) to `to`.
    std::vector<PlannedMove> moves;
    // Requests refused before anything moves, in request order.
    std::vector<std::pair<size_t, MoveFailure>> refused;
    // Requests that ask for no change (`to` equals `from` byte for byte).
    size_t unchanged = 0;
};

enum class TemporaryNames {
    kEveryMove,   // every file goes through a temporary name (two moves each)
    kCyclesOnly,  // the rename run and the undo: one temporary name per cycle
};

// Plans the batch. Both paths of a request are as the disk stands before the
// batch (a file's new name in the folder where that folder is now). A request
// whose file is gone is refused; a new name is looked at only when no source
// of the batch holds it. Requests are taken in order: of two that ask for one
// new name, or that move one file, the first wins (a file that is gone claims
// no name).
MovePlan planMoves(const std::vector<MoveRequest>& requests, const NameProbe& probe,
                   TemporaryNames temporaries, std::string_view runId);

// What planMoves refuses (and counts unchanged) of the batch, without ordering
// the moves: the same decisions, for a caller that only shows them. `moves`
// stays empty.
MovePlan refusedMoves(const std::vector<MoveRequest>& requests, const NameProbe& probe);
// The same for `count` requests whose paths the caller writes into `from` and
// `to` when asked (any file may be at the source): a batch of 100,000 rows
// need not be held as 200,000 paths to be judged.
using RequestPathsOf = std::function<void(size_t k, std::string& from, std::string& to)>;

// The planner's working room (its tables of keys and its per-request facts),
// kept by a caller that judges batches of one size again and again, as the
// marking of the workbench's table does after each change: the room is
// cleared and filled again instead of being allocated anew.
class PlanScratch {
  public:
    PlanScratch();
    ~PlanScratch();
    PlanScratch(const PlanScratch&) = delete;
    PlanScratch& operator=(const PlanScratch&) = delete;
    struct Decisions& decisions() { return *decisions_; }  // the planner's own

  private:
    std::unique_ptr<struct Decisions> decisions_;
};

MovePlan refusedMoves(size_t count, const RequestPathsOf& pathsOf, const NameProbe& probe,
                      PlanScratch* scratch = nullptr);

// The number of folder separators in a path ("\" outside double-byte characters).
size_t pathDepth(std::string_view path);

// The keys among `candidates` that are a folder holding one of the paths
// whose keys are given (pathKey), at any depth. Each distinct folder of the
// paths is looked at once, so a batch of files in a few folders costs little.
std::unordered_set<std::string> foldersHolding(const std::vector<std::string>& pathKeys,
                                               const std::unordered_set<std::string>& candidates);
std::unordered_set<std::string> foldersHolding(
    const std::vector<std::string_view>& pathKeys,
    const std::unordered_set<std::string_view>& candidates);

// The order in which the first phase takes the temporary names: the moves that
// have one, shallowest path first, in plan order among equals.
template <class Moves>
std::vector<size_t> phaseOneOrder(const Moves& moves) {
    std::vector<std::pair<size_t, size_t>> order;  // depth, index
    for (size_t k = 0; k < moves.size(); ++k)
        if (!moves[k].temp.empty()) order.emplace_back(pathDepth(moves[k].from), k);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<size_t> indexes;
    indexes.reserve(order.size());
    for (const auto& entry : order) indexes.push_back(entry.second);
    return indexes;
}

// The straight moves of a cycle come right before the move of the cycle that
// has the temporary name, each taking the name that the one after it frees.
// The first move of the cycle that ends with move `member` (member itself when
// it is a cycle of one or not part of a cycle).
template <class Moves>
size_t cycleStartOf(const Moves& moves, size_t member) {
    size_t j = member;
    while (j > 0 && moves[j - 1].temp.empty() && pathKey(moves[j - 1].from) == pathKey(moves[j].to))
        --j;
    return j < member && pathKey(moves[j].to) == pathKey(moves[member].from) ? j : member;
}

// The move with the temporary name whose cycle holds straight move k, or k
// itself when k is part of no cycle.
template <class Moves>
size_t cycleMemberOf(const Moves& moves, size_t k) {
    size_t j = k;
    while (j + 1 < moves.size() && moves[j + 1].temp.empty() &&
           pathKey(moves[j].from) == pathKey(moves[j + 1].to))
        ++j;
    if (j + 1 >= moves.size() || moves[j + 1].temp.empty() ||
        pathKey(moves[j].from) != pathKey(moves[j + 1].to))
        return k;
    return cycleStartOf(moves, j + 1) <= k ? j + 1 : k;
}

}  // namespace qv
