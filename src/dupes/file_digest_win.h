// The file side of the hashing run and the grouping: digesting one file in
// bounded reads, the 64-bit size of a file, trimming the working set.
// Paths are code-page-936 byte strings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dupes/filter_model.h"

namespace qv {

// Called after each read with the progress bar's position (0 to 100).
using DigestProgress = std::function<void(int percent)>;

// Digests the file at `path`. Opens it for reading with writers shut out
// (other readers may keep it open), takes its 64-bit size from the open file,
// reads it in chunks of at most kDigestChunkSize bytes and feeds each chunk
// to a digest object. The outcome is ok only when exactly that many bytes
// were read; a file that cannot be opened (missing, a directory, held open for
// writing, access denied) or whose reads end early is not ok. Files of any
// size; the reads go into one buffer of one chunk per calling thread, kept for
// the thread's life. Reads stop at the size, so a file of exactly one chunk
// takes one read.
DigestOutcome digestFile(const std::string& path, const DigestProgress& progress = nullptr);

// The size in bytes of the file at `path`, 0 when there is none.
std::uint64_t fileSize64(const std::string& path);

// Asks the system to take as many pages as it can out of the process's
// working set; digestFile calls it after a file of more than one chunk.
void trimWorkingSet();

}  // namespace qv
