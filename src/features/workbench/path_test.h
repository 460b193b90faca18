// The rename run's view of a row: the file it moves, the path it moves it to,
// and the test that new path must pass before the move is tried. The move
// itself (the plain file move, which never replaces a file) belongs to the
// window.
#pragma once

#include <string>
#include <string_view>

#include "features/workbench/file_table.h"

namespace qv {

// The nine bytes a new file name must not hold, in the order they are tested.
constexpr std::string_view kForbiddenNameBytes = "?/\\<>*|:\"";

// The last component of a new path: the text after its last "\" (a trail byte
// 0x5C does not count), all of it when it has none, and the empty text when it
// ends with "\".
std::string newFileNameOf(std::string_view newPath);

// The path test: the first byte is a letter (either case); the path holds ":\"
// or ":/"; the last component is not empty and holds none of the forbidden
// bytes (searched character by character, so a trail byte never counts).
bool passesPathTest(std::string_view newPath);

struct RenameMove {
    std::string source;  // path cell + name cell + the extension loaded with the row
    std::string target;  // path cell + new-name cell + extension cell
    bool passes = false;  // the target passes the path test: the move is tried
};

// The move of one row of the rename run, read from the table when the run
// reaches the row. A row beyond the end of the table has empty texts and fails
// the path test.
RenameMove renameMoveOf(const FileTable& table, int row);

}  // namespace qv
