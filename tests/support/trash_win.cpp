/*
 * Locates the run's trash through drive Z: and counts file contents across trees to check that no
 * file was lost.
 */
#include "support/trash_win.h"

#include <windows.h>

#include "support/tempdir_win.h"

namespace qvtest {

std::string trashFilesFolder() {
    char buf[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA("XDG_DATA_HOME", buf, sizeof(buf));
    if (n == 0 || n >= sizeof(buf)) return std::string();
    std::string path = std::string("Z:") + buf + "/Trash/files";
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

std::map<std::string, int> contentsBelow(const std::vector<std::string>& roots) {
    std::map<std::string, int> out;
    for (const std::string& root : roots) {
        for (const std::string& rel : listTree(root)) {
            if (!rel.empty() && rel.back() == '\\') continue;
            // Keyed by content, so files match wherever they land; folders are skipped.
            ++out[readFile(root + "\\" + rel)];
        }
    }
    return out;
}

}  // namespace qvtest
