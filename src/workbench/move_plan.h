// Planning of a batch of file moves that must not depend on their order: the
// rename run (every file first to a temporary name in its own folder, then to
// its new name, so that shifts, swaps and cycles succeed) and the undo of an
// operation (files moved straight back in an order that frees each name before
// it is needed, with a temporary name only where moves form a cycle).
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
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// Why a move of a batch did not happen.
enum class MoveFailure : uint8_t {
    kNone = 0,
    kNameTaken,    // the new name is taken by a file that stays
    kSourceGone,   // the file is no longer there
    kSameNewName,  // an earlier move of the batch asks for the same name
    kSameSource,   // an earlier move of the batch moves the same file
    kRefused,      // the file system refused the move
};

// The reason shown for a failure in the closing report (code-page-936 text).
std::string failureReasonText(MoveFailure failure);

// The text under which the file system finds a path: letters folded to upper
// case (ASCII, and the full-width, Greek and Cyrillic letters of code page
// 936), "/" read as "\", double-byte characters stepped over whole.
std::string pathKey(std::string_view path);

// The folder part of a path: up to and including its last "\" (a trail byte
// 0x5C does not count); empty when it has none.
std::string folderPartOf(std::string_view path);

// Temporary names: "~qv" + run id + "." + a decimal number + ".tmp", in the
// folder of the file they stand for. A run id is 1 to 16 hexadecimal digits
// (upper case) that names one operation.
std::string temporaryPathFor(std::string_view from, std::string_view runId, size_t number);
bool isTemporaryName(std::string_view name);
bool isRunId(std::string_view text);

// One wished move: the file `from` is to be found under `to` afterwards.
struct MoveRequest {
    std::string from;
    std::string to;
};

// What the planner asks of the file system: whether a name is taken.
class NameProbe {
  public:
    virtual ~NameProbe() = default;
    virtual bool exists(const std::string& path) const = 0;
};

struct PlannedMove {
    size_t request = 0;  // index of the request in the batch
    std::string from;
    std::string temp;  // empty: moved straight from `from` to `to`
    std::string to;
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
    kEveryMove,   // the rename run: every file goes through a temporary name
    kCyclesOnly,  // the undo: straight moves, one temporary name per cycle
};

// Plans the batch. A request whose file is gone is refused; a new name is
// looked at only when no source of the batch holds it. Requests are taken in
// order: of two that ask for one new name, or that move one file, the first
// wins (a file that is gone claims no name).
MovePlan planMoves(const std::vector<MoveRequest>& requests, const NameProbe& probe,
                   TemporaryNames temporaries, std::string_view runId);

}  // namespace qv
