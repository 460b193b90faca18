// The batch operations of the path-list menu: move or copy every listed item
// into the save directory, clear the empty folders of the list, and unify the
// tree under the target directory.
#pragma once

namespace qv {

class PathListHost;

// "批量移动路径列表文件_储存目录": moves every existing listed item into the save
// directory under its own name; an existing destination is never replaced.
void batchMove(PathListHost& window);
// "批量复制路径列表文件_储存目录": copies every existing listed file into the save
// directory; an existing file there is kept, never replaced.
void batchCopy(PathListHost& window);
// "清除路径列表内的空白目录": sends the empty folders of the list to the recycle bin.
void clearEmptyDirectories(PathListHost& window);
// "统一目标目录内所有子目录": after a confirmation, moves every file below the target
// directory into it and recycles the subdirectories left empty.
void unifySubdirectories(PathListHost& window);

}  // namespace qv
