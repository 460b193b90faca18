// Tells the user which names a listing left out (see winfile/left_out_names.h).
#pragma once

#include "winfile/left_out_names.h"

namespace qv {

// One message box (style 0, title "Quorvane") with leftOut.message() when
// anything was left out; nothing otherwise.
void showLeftOutNames(const LeftOutNames& leftOut);

}  // namespace qv
