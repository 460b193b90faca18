// The file side of the hashing run, the grouping and the deletion: digesting
// one file in bounded reads, the stamp of a file (identity, size, last-write
// time), the first block of a file, comparing two files byte for byte, the
// checks before a file goes to the recycle bin, the 64-bit size of a file,
// trimming the working set. Paths are code-page-936 byte strings.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "features/dupes/deletion_plan.h"
#include "features/dupes/filter_model.h"

namespace qv {

// Called after each read with the progress bar's position (0 to 100).
using DigestProgress = std::function<void(int percent)>;

// The serial numbers of the volumes that the files of one run lie on, each
// asked of the system once per volume root: asking with every file
// (GetFileInformationByHandle) costs milliseconds per file under Wine, and
// even asking for the final path of every file costs a request to the Wine
// server. A file counts on the volume of the folder it is listed in, that
// folder as its own handle reaches it (links to folders and volumes mounted on
// folders followed): each listed folder is opened once, its final path gives
// the volume root, and each root's serial number is asked once. So a file
// reached through a link to its folder counts where the link leads; a file
// that is itself a link to a file on another volume counts on its folder's
// volume, and the deletion, which reads each file's whole identity again,
// spares it as changed. For one run; several threads may ask.
class VolumeSerials {
  public:
    VolumeSerials();
    VolumeSerials(const VolumeSerials&) = delete;
    VolumeSerials& operator=(const VolumeSerials&) = delete;

    // The serial number of the volume of the file listed at `path` and open as
    // `file` (whose own final path decides when the folder cannot be opened);
    // false when it cannot be found.
    bool of(const std::string& path, HANDLE file, std::uint32_t& serial);
    // How many listed folders were opened, and how often the system was
    // asked for a serial number (once per volume root); read after the run.
    int foldersOpened() const { return foldersOpened_; }
    int rootsAsked() const { return rootsAsked_; }

  private:
    struct Serial {
        bool found = false;
        std::uint32_t serial = 0;
    };
    Serial ofFinalFolder(const std::wstring& finalPath);

    SRWLOCK lock_;
    std::map<std::string, Serial> serialOfFolder_;       // listed folder -> its volume
    std::map<std::wstring, std::wstring> rootOfFolder_;  // folder of a final path -> its root
    std::map<std::wstring, Serial> serialOfRoot_;
    int foldersOpened_ = 0;
    int rootsAsked_ = 0;
};

// Digests the file at `path`. Opens it for reading with writers shut out
// (other readers may keep it open), takes its stamp and 64-bit size from the
// open file (the identity is known only when `volumes` is given to find the
// file's volume, see FileIdentity), reads it in
// chunks of at most kDigestChunkSize bytes and feeds each chunk to a digest
// object. The outcome is ok only when exactly that many
// bytes were read; a file that cannot be opened (missing, a directory, held
// open for writing, access denied) or whose reads end early is not ok. Files
// of any size; the reads go into one buffer of one chunk per calling thread,
// kept for the thread's life. Reads stop at the size, so a file of exactly one
// chunk takes one read. When `stop` is given and becomes true, the reads end
// early and the outcome is not ok.
DigestOutcome digestFile(const std::string& path, const DigestProgress& progress = nullptr,
                         const std::atomic<bool>* stop = nullptr, VolumeSerials* volumes = nullptr);

// How much of a file tells same-size files apart before they are read whole.
constexpr std::uint32_t kFirstBlockSize = 65536;

// A file opened as digestFile opens it and its stamp taken (with its volume
// when `volumes` is given); when `readFirstBlockOf` says so for the size of the
// open file, its first block (up to kFirstBlockSize bytes) is read and digested.
struct FileProbe {
    bool opened = false;      // the file could be opened and its stamp read
    FileStamp stamp;
    bool blockWanted = false;  // readFirstBlockOf asked for the first block
    bool blockRead = false;   // the first block was read in full
    std::string blockDigest;  // its digest text; for a file no larger than one
                              // block this is the digest of the whole file
};
FileProbe probeFile(const std::string& path,
                    const std::function<bool(std::uint64_t size)>& readFirstBlockOf,
                    VolumeSerials* volumes = nullptr);

// How a file compared with the first file of its set (see compareWithFirst).
enum class Likeness {
    kEqual,       // the same bytes, to the end
    kDifferent,   // another size, or a byte differs
    kUnreadable,  // it could not be opened, or a read ended early
};
struct ComparedFile {
    Likeness likeness = Likeness::kUnreadable;
    bool stamped = false;  // the file was opened and its stamp read
    FileStamp stamp;
};
struct SetComparison {
    // The first file could be opened and read as far as the comparison went;
    // when false the others' likeness says nothing.
    bool firstRead = false;
    FileStamp firstStamp;
    std::vector<ComparedFile> others;  // per file of `others`, in order
};

// Compares each file of `others` byte for byte with the file at `first`: all
// are opened as digestFile opens a file (with their stamps, and their volumes
// when `volumes` is given) and read side by side in pieces of half a chunk,
// into the calling thread's one buffer. A file leaves the comparison at its
// first differing piece (or when its size is another); the reads end as soon
// as no file is left that may still equal the first, so two files that differ
// early cost one piece each. `progress` gets how far the first file was read.
// When `stop` becomes true the comparison ends and firstRead is false.
SetComparison compareWithFirst(const std::string& first, const std::vector<std::string>& others,
                               const DigestProgress& progress = nullptr,
                               const std::atomic<bool>* stop = nullptr,
                               VolumeSerials* volumes = nullptr);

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
