// The distribution panel on the right of the rename workbench: the manual
// (按钮10), letter distribution (按钮7), numeric distribution (按钮9) and its
// two scheme boxes (选择框1 by share, 选择框2 by count) with their count boxes.
// The workbench window creates the controls and dispatches their events here;
// both scripts read the file table's cells without changing them and write
// their progress into the window's log box.
#pragma once

#include <cstdint>

namespace qv {

class DistributionJournal;
class OperationRunner;
class WorkbenchWindow;

class DistributionPanel {
  public:
    DistributionPanel(WorkbenchWindow& window, OperationRunner& runner)
        : window_(window), runner_(runner) {}
    DistributionPanel(const DistributionPanel&) = delete;
    DistributionPanel& operator=(const DistributionPanel&) = delete;

    void on按钮10Click();
    void on按钮7Click();
    void on按钮9Click();
    void on选择框1Click();
    void on选择框2Click();

  private:
    // The end of a script: a journal write that failed stops it and what the
    // journal shows is finished or rolled back; otherwise the log's closing
    // lines and the failure report. Nothing once the window has closed.
    void endScript(DistributionJournal& run, bool journaled, uint32_t start);

    WorkbenchWindow& window_;
    OperationRunner& runner_;
};

}  // namespace qv
