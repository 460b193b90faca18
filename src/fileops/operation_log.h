// The line that opens and closes each run's lines in a window's log box: the
// operations of this layer write it, and so do the features' own runs.
#pragma once

namespace qv {

inline const char* const kLogRuleLine = "——————————";

}  // namespace qv
