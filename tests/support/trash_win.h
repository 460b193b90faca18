// The recycle bin of a test run, and a check that no file was lost.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qvtest {

// The folder where recycled items land: the freedesktop trash of the run's
// XDG_DATA_HOME seen through drive Z: ("" when the run names none).
std::string trashFilesFolder();

// The content of every file below each root, counted (content -> how many files).
std::map<std::string, int> contentsBelow(const std::vector<std::string>& roots);

}  // namespace qvtest
