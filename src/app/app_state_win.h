// State the whole program shares through the main window, besides what its
// controls hold (path list, target path, save directory, suffix filter).
#pragma once

#include "base/text936.h"

namespace qv {

struct AppState {
    TextList initialList;     // the paths of the last drop
    TextList handedPathList;  // the copy of the path list the secondary windows read
    bool sortByLetter = false;
};

AppState& appState();

}  // namespace qv
