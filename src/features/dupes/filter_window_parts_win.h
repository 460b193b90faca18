// What the two sources of the filter window (filter_window_win.cpp: the
// window, its tables and the hashing run; filter_actions_win.cpp: the context
// menu of the duplicates table and its actions) share besides the class.
#pragma once

#include "features/dupes/filter_window_win.h"
#include "features/dupes/keep_rules.h"

namespace qv::filter_parts {

using F = FilterWindow;

struct MenuEntry {
    int id;
    const char* text;
};
inline constexpr MenuEntry kMenuEntries[] = {
    {F::kMenu每组保留最新的, kKeepNewestCaption},
    {F::kMenu每组保留最旧的, kKeepOldestCaption},
    {F::kMenu每组保留路径最短的, kKeepShortestPathCaption},
    {F::kMenu每组保留路径最长的, kKeepLongestPathCaption},
    {F::kMenu每组保留位于储存目录中的, kKeepInSaveDirectoryCaption},
    {F::kMenu移动到储存目录, "移动到储存目录"},
    {F::kMenu替换为硬链接, "替换为硬链接"},
    {F::kMenu导出列表, "导出列表…"},
    {F::kMenu撤销上次操作, "撤销上次操作"},
};

}  // namespace qv::filter_parts
