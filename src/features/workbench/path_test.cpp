/*
 * Puts a row's rename move together from its cells and checks the target. It uses the
 * code-page-936 text helpers so that a trail byte is never taken for a separator or a forbidden
 * byte.
 */
#include "features/workbench/path_test.h"

#include "base/text936.h"

namespace qv {

std::string newFileNameOf(std::string_view newPath) {
    const int64_t lastBackslash = findLastText(newPath, "\\");
    if (lastBackslash < 0) return std::string(newPath);
    return rightOf(newPath, textLength(newPath) - lastBackslash);
}

bool passesPathTest(std::string_view newPath) {
    if (newPath.empty()) return false;
    if (!isAsciiLetter(newPath.front())) return false;
    // The drive marker may sit anywhere in the path, and either slash is accepted, so "C:/x"
    // passes.
    if (findText(newPath, ":\\") < 0 && findText(newPath, ":/") < 0) return false;
    const std::string name = newFileNameOf(newPath);
    if (name.empty()) return false;
    // Each forbidden byte is searched for as its own one-byte text.
    for (char forbidden : kForbiddenNameBytes) {
        if (findText(name, std::string_view(&forbidden, 1)) >= 0) return false;
    }
    return true;
}

RenameMove renameMoveOf(const FileTable& table, int row) {
    RenameMove move;
    move.source = table.sourceFile(row);
    // The cells are joined as they are, with nothing put between them, so a path cell without a
    // trailing "\" runs straight into the new name.
    move.target = table.cellText(row, kPathColumn) + table.cellText(row, kNewNameColumn) +
                  table.cellText(row, kExtensionColumn);
    move.passes = passesPathTest(move.target);
    return move;
}

}  // namespace qv
