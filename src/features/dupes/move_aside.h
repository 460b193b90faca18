// Moving the listed duplicates aside ("移动到储存目录"): where each file goes
// inside the save directory, and which folders the move needs. Pure functions;
// the run that moves the files, checks them and writes the journal builds on
// them.
//
// A file goes under a folder path in the save directory that mirrors where it
// came from, so two copies with one name never meet:
//
//   C:\a\b.txt                 -> <save>\C\a\b.txt
//   \\server\share\x\y.txt     -> <save>\UNC\server\share\x\y.txt
//   \\?\C:\a\b.txt             -> <save>\C\a\b.txt           (the long form, as C:\a\b.txt)
//   \\?\UNC\server\share\y.txt -> <save>\UNC\server\share\y.txt
//
// The drive letter becomes a folder named by the letter in upper case (a
// drive has no other name that a folder could take: "C:" is no folder name).
// A share's path begins with the folder "UNC", which no drive letter gives, so
// a drive's files and a share's never share a folder. The path is first put
// in the form the file system reaches ("/" read as "\", repeated separators
// and "." dropped, ".." taking back the folder before it but never the drive
// or the share), so every spelling of one path mirrors to one place, and no
// ".." can lead out of the save directory.
//
// Two different files give two different places: the mirror keeps every name
// of the path, and paths that the file system takes for one (letters in
// another case) are one file. Paths are the program's texts; the mirror is
// made by whole characters, so a trail byte 0x5C is never a separator.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// Why a file is not moved aside (shown after its path in the report).
enum class MoveAsideRefusal {
    kNotFullPath,  // neither "X:\..." nor "\\server\share\..." with a file name
    kUnspellable,  // the path has bytes that spell no character
    kSameTarget,   // an earlier row goes to the same place (the same file, spelled otherwise)
};
std::string moveAsideRefusalText(MoveAsideRefusal refusal);

// The form of a full path that the file system reaches, as one text for every
// spelling of it: "X:\..." or "\\server\share\..." (the long forms
// "\\?\X:\..." and "\\?\UNC\server\share\..." without their prefix), "/" as
// "\", repeated separators, "." and a final "\" dropped, ".." taking back the
// folder before it but never the drive or the share. Nothing for a path that
// is not full. Compare two of them with pathKey.
std::optional<std::string> plainPathOf(std::string_view path);

// The mirror of a full path, relative to the save directory ("C\a\b.txt",
// "UNC\server\share\x"); nothing for a path that is not a full path of a file.
std::optional<std::string> mirrorPathOf(std::string_view path);

// The save directory with "/" as "\" and one final "\".
std::string saveDirectoryForm(std::string_view saveDirectory);

// Where a file goes: the save directory and the mirror of the path.
std::optional<std::string> moveAsideTarget(std::string_view saveDirectory, std::string_view path);

// The folders below the save directory that the targets need, each once
// (compared as the file system compares names, the first spelling kept),
// every folder after the folder that holds it, without a final "\". Creating
// them in this order, skipping those that exist, makes every target's folder.
std::vector<std::string> foldersForTargets(std::string_view saveDirectory,
                                           const std::vector<std::string>& targets);

struct MoveAsideMove {
    std::size_t row = 0;  // index of the path in the request
    std::string from;
    std::string to;
};

struct MoveAsidePlan {
    // In the order in which to move them: a longer target first. A target is
    // longer than the plain form of its source (the save directory, a folder
    // the browser gave, is at least "X:\", and the mirror drops only a ":"),
    // so when a target is the source of another move, that one, whose target
    // is longer still, has moved away before. Nothing is replaced: a target
    // taken by any other file fails that move alone when it is made.
    std::vector<MoveAsideMove> moves;
    std::vector<std::pair<std::size_t, MoveAsideRefusal>> refused;  // in request order
    std::vector<std::string> folders;  // foldersForTargets of the moves
};

// The plan for moving `paths` (the rows still in the duplicates table, in
// table order) aside into the save directory.
MoveAsidePlan planMoveAside(std::string_view saveDirectory, const std::vector<std::string>& paths);

}  // namespace qv
