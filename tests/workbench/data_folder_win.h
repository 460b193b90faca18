// The program's data folder of a test: a fresh temporary folder named by
// QUORVANE_DATA_DIR while the object lives, so the journal of the workbench's
// last operation is the test's own and never the user's.
#pragma once

#include <windows.h>

#include <string>

#include "winfile/paths_win.h"
#include "support/tempdir_win.h"

namespace qvtest {

class DataFolder {
  public:
    DataFolder() {
        SetEnvironmentVariableW(L"QUORVANE_DATA_DIR", qv::wideOf(dir_.path()).c_str());
    }
    ~DataFolder() { SetEnvironmentVariableW(L"QUORVANE_DATA_DIR", nullptr); }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    std::string journalPath() const { return dir_ / "last-operation.journal"; }

  private:
    TempDir dir_;
};

}  // namespace qvtest
