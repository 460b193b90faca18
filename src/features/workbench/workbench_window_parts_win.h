// What the parts of the workbench window (workbench_frame_win.cpp,
// workbench_table_win.cpp, workbench_window_win.cpp) share besides the class.
#pragma once

#include <windows.h>

#include <array>

#include "features/workbench/numbering.h"
#include "features/workbench/workbench_window_win.h"

namespace qv::workbench_parts {

// Sent by a subclassed start-number box to the workbench when the left mouse
// button is pressed in it; wParam is the box's control id.
inline constexpr UINT kMsgStartBoxPressed = WM_APP + 1;

// Posted to mark the rows again once the pending window events are handled:
// after the idle-time directory tests changed path cells, or files moved.
inline constexpr UINT kMsgMarkRows = WM_APP + 2;

// The timer that makes the pending plain-directory tests in idle time, and how
// long one tick may work.
inline constexpr UINT_PTR kResolveTimer = 1;
inline constexpr DWORD kResolveSliceMs = 8;

// The start-number boxes of the five numbering schemes, in scheme order.
inline constexpr std::array<int, kNumberingSchemeCount> kStartBoxes = {
    WorkbenchWindow::kId编辑框1, WorkbenchWindow::kId编辑框2, WorkbenchWindow::kId编辑框3, WorkbenchWindow::kId编辑框4, WorkbenchWindow::kId编辑框5};
inline constexpr std::array<int, kNumberingSchemeCount> kSchemeButtons = {
    WorkbenchWindow::kId单选框1, WorkbenchWindow::kId单选框2, WorkbenchWindow::kId单选框3, WorkbenchWindow::kId单选框4, WorkbenchWindow::kId单选框5};

}  // namespace qv::workbench_parts
