#include "winui/left_out_names_win.h"

#include "winui/msgbox_win.h"

namespace qv {

void showLeftOutNames(const LeftOutNames& leftOut) {
    if (leftOut.empty()) return;
    timedMessageBox(leftOut.message(), 0, kProgramTitle);
}

}  // namespace qv
