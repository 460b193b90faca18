// Test fixture support: a fresh folder on the real file system for each test,
// removed afterwards, with small helpers to lay out trees in it.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qvtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path, without a trailing "\".
    const std::string& path() const { return path_; }
    // path() + "\" + relative.
    std::string operator/(const std::string& relative) const { return path_ + "\\" + relative; }

private:
    std::string path_;
};

// Creates a file (and its missing parent folders) holding `content`.
bool writeFile(const std::string& path, const std::string& content = "x");
// Creates a folder and its missing parents.
bool makeDirs(const std::string& path);
// The content of a file, or "<missing>" when it cannot be read.
std::string readFile(const std::string& path);
// Deletes a tree (attributes cleared first).
void removeTree(const std::string& path);
// Every file below `root`, relative to it, sorted; folders end in "\".
std::vector<std::string> listTree(const std::string& root);
// Every file below `root` (relative path, as listTree gives it) with its
// content; folders left out.
std::map<std::string, std::string> filesBelow(const std::string& root);

}  // namespace qvtest
