// The directory walker: lists the files or the subdirectories of a directory,
// one level or the whole tree, keeping the window responsive as it goes.
#pragma once

#include <string>

#include "base/text936.h"
#include "winfile/left_out_names.h"

namespace qv {

// Lists the files of `directory` matching the "|"-separated wildcard
// `patterns`, with full paths or bare names. With recursive false the result is
// emptied first; with recursive true the walk appends, depth first, a
// directory's own files before those of its subdirectories. With sorted true
// the whole result ends in ascending byte order. Returns the result's size.
// Entries whose names code page 936 cannot spell never enter the result (nor
// are such folders walked); they are noted in `leftOut` when it is given.
// A folder that the walk is already inside, reached again through a link
// (same volume and file index), is not entered again; a link to a folder
// elsewhere is walked as a folder.
int walkFiles(const std::string& directory, const std::string& patterns, TextList& result,
              bool fullPaths, bool sorted, bool recursive, LeftOutNames* leftOut = nullptr);

// Appends the subdirectories of `directory` ("." and ".." never), one level or
// all levels (all of a directory's subdirectories before any of their own).
// Returns how many it found. Folders whose names code page 936 cannot spell
// are left out (and not descended into), noted in `leftOut` when it is given.
// A link to a folder the listing is inside is listed, not descended into.
int listSubdirectories(const std::string& directory, TextList& result, bool fullPaths = true,
                       bool recursive = false, LeftOutNames* leftOut = nullptr);

// True when `directory` holds at least one subdirectory.
bool hasSubdirectory(const std::string& directory);

// Takes, translates and dispatches every message waiting in this thread's
// queue; returns when the queue is empty.
void pumpMessages();

// Runs pumpMessages when about 10 ms have passed since the last pump. Long
// loops call this between items: a handler can still run between any two
// items, and the loop does not pay a round trip to the window server per item.
void pumpMessagesIfDue();

}  // namespace qv
