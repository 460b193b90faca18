// The file side of the hashing run, the grouping and the deletion: digesting
// one file in bounded reads, the stamp of a file (identity, size, last-write
// time), the first block of a file, comparing two files byte for byte, the
// checks before a file goes to the recycle bin, the 64-bit size of a file,
// trimming the working set. Paths are code-page-936 byte strings.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dupes/deletion_plan.h"
#include "dupes/filter_model.h"

namespace qv {

// Called after each read with the progress bar's position (0 to 100).
using DigestProgress = std::function<void(int percent)>;

// Digests the file at `path`. Opens it for reading with writers shut out
// (other readers may keep it open), takes its stamp (file index without the
// volume, see FileIdentity) and 64-bit size from the open file, reads it in
// chunks of at most kDigestChunkSize bytes and feeds each chunk to a digest
// object. The outcome is ok only when exactly that many
// bytes were read; a file that cannot be opened (missing, a directory, held
// open for writing, access denied) or whose reads end early is not ok. Files
// of any size; the reads go into one buffer of one chunk per calling thread,
// kept for the thread's life. Reads stop at the size, so a file of exactly one
// chunk takes one read. When `stop` is given and becomes true, the reads end
// early and the outcome is not ok.
DigestOutcome digestFile(const std::string& path, const DigestProgress& progress = nullptr,
                         const std::atomic<bool>* stop = nullptr);

// How much of a file tells same-size files apart before they are read whole.
constexpr std::uint32_t kFirstBlockSize = 65536;

// A file opened as digestFile opens it and its stamp taken; when
// `readFirstBlockOf` says so for the file's size, its first block (up to
// kFirstBlockSize bytes) is read and digested.
struct FileProbe {
    bool opened = false;      // the file could be opened and its stamp read
    FileStamp stamp;
    bool blockRead = false;   // the first block was read in full
    std::string blockDigest;  // its digest text; for a file no larger than one
                              // block this is the digest of the whole file
};
FileProbe probeFile(const std::string& path,
                    const std::function<bool(std::uint64_t size)>& readFirstBlockOf);

// The size of a file from its directory entry, without opening it; -1 when
// there is none.
std::int64_t entrySize(const std::string& path);

// The whole stamp of the file at `path` (GetFileInformationByHandle: volume
// serial number and file index), read through a handle opened for reading;
// false when it cannot be opened.
bool readStamp(const std::string& path, FileStamp& stamp);

// Byte-for-byte comparison of two files in bounded reads, both held open with
// writers shut out. `between` is called before each read; when it returns
// false the comparison stops (kStopped).
enum class Comparison { kEqual, kDifferent, kUnreadable, kStopped };
Comparison compareFiles(const std::string& a, const std::string& b,
                        const std::function<bool()>& between);

// Why a file of the deletion plan must not go to the recycle bin now, or the
// empty text when it may: it is still the file that was hashed (same
// identity, size and last-write time), and either the user put every copy of
// its group up for deletion, or a kept copy of its group is another file on
// disk (none of the files up for deletion) and equal to it byte for byte.
// `between` is called between reads (see compareFiles).
std::string spareReason(const DeletionItem& item, const std::vector<FileIdentity>& doomedFiles,
                        const std::function<bool()>& between);

// The size in bytes of the file at `path`, 0 when there is none.
std::uint64_t fileSize64(const std::string& path);

// Asks the system to take as many pages as it can out of the process's
// working set; digestFile calls it after a file of more than one chunk.
void trimWorkingSet();

}  // namespace qv
