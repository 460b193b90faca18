// The journal file of the program's last operation, and the platform's side
// of the move engine: moves with MoveFileA (never replacing), names looked up
// with GetFileAttributesA, folders removed with RemoveDirectoryA.
//
// The journal lives in the program's data folder: the folder named by the
// environment variable QUORVANE_DATA_DIR when it is set (the tests give every
// run its own), otherwise "Quorvane" in the user's application data folder
// (CSIDL_APPDATA). Its path is handled in UTF-16, so a profile folder whose
// name code page 936 cannot spell does not matter.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/key_table.h"
#include "fileops/move_engine.h"

namespace qv {

std::wstring programDataFolder();
std::wstring journalFilePath();
// The journal's path for messages (code page 936, as far as it can be shown).
std::string journalPathText();

// The whole journal; empty when there is none.
std::string readJournalFile();

// The journal shows an operation that was cut off and not yet finished or
// rolled back.
bool journalAwaitsRecovery();
// The journal as it is now, read once; journalAwaitsRecovery then answers for
// these bytes without reading them again.
Journal readLastJournal();

// A unique id for a new operation (time, process and a counter).
std::string newRunId();

class JournalFile {
  public:
    JournalFile() = default;
    ~JournalFile() { close(); }
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Begins the journal of a new operation (creating the folder first);
    // false, and the journal kept, while it awaits recovery. The new journal
    // is written beside the old one, which stays whole on the disk until the
    // first write with `flush` (the operation's plan): that write is flushed,
    // and the new file then replaces the old in one rename. Closed before
    // that, the new journal is dropped and the old one stays.
    bool start();
    // Opens the journal to add to what it holds.
    bool reopen();
    // Appends bytes; each call reaches the system at once, so they survive the
    // program being killed. With `flush` they are on the disk when it returns.
    bool write(std::string_view bytes, bool flush);
    void close();

  private:
    // The new journal takes the old one's place (after start, at the first
    // flushed write) and stays open to be added to.
    bool replaceOld();

    HANDLE file_ = INVALID_HANDLE_VALUE;
    bool beside_ = false;  // started, and still written beside the old journal
};

// For tests: called when a journal has been started and nothing of it is
// written yet (a program killed there leaves the journal as it was).
void setJournalStartHookForTests(std::function<void()> hook);

// The reason of a failed MoveFileA, from GetLastError and whether the source
// is still there.
MoveFailure moveFailureOf(DWORD error, bool sourceExists);

// The names of the batch's folders, each folder listed once (FindFirstFileExW,
// long names), for the planning of a batch: one listing of a folder
// costs far less under Wine than a lookup of each name that is not there. A
// path the listing cannot judge ("." or ".." parts, "/") is looked up itself.
// Valid only while nothing moves.
class FolderListingProbe : public NameProbe {
  public:
    explicit FolderListingProbe(std::function<void()> idle);
    ~FolderListingProbe() override;
    FolderListingProbe(const FolderListingProbe&) = delete;
    FolderListingProbe& operator=(const FolderListingProbe&) = delete;
    bool exists(const std::string& path) const override;
    // From the listing of the path's folder: file index, size, last-write time.
    std::optional<MovedFileId> identity(const std::string& path) const override;
    bool existsByKey(const std::string& path, std::string_view key) const override;
    std::optional<MovedFileId> identityByKey(const std::string& path,
                                             std::string_view key) const override;

    // Lists these folders (full paths ending in "\\") on another thread, in
    // this order, while the caller goes on: a look-up in one of them takes its
    // listing once it is there (waiting for it), so that a plan is made while
    // its folders are listed. The others are listed as they are looked at, as
    // without a thread.
    void listAhead(const std::vector<std::string>& folders);
    // Stops the listing ahead and forgets what it listed and was not taken.
    void endAhead();
    // Whether any folder has been listed.
    bool listedAny() const { return !listedFolders_.empty(); }
    // The files moved (from, to) since the listing, all of them (a swap or
    // a cycle among them too): the listed names follow them, each with its
    // file's identity (folders listed ahead and not yet looked at are listed
    // anew when they are). False, and nothing changed, when a path lies outside
    // the folders listed (or is one the listing cannot judge) or a moved file
    // was not listed.
    bool followMoves(const std::vector<std::pair<std::string, std::string>>& moves);
    // What look-ups do while they wait (nothing once set to nullptr).
    void setIdle(std::function<void()> idle) { idle_ = std::move(idle); }

  private:
    // One folder's entries as read: their keys one after the other, and the
    // length of each with its file's identity.
    struct FolderEntries {
        std::string keys;
        std::vector<std::pair<size_t, MovedFileId>> files;
    };
    struct Ahead;  // the listing on the other thread
    static void readFolder(std::string_view folder, std::string_view folderKey,
                           FolderEntries& entries);
    // Lists the folder of the path (whose key is given) once; false when the
    // path is one the listing cannot judge.
    bool listFolderOf(const std::string& path, std::string_view key) const;
    // Lists the folder (its path up to and with the last "\\") once.
    void listFolder(std::string_view folder, std::string_view folderKey) const;
    // The key of a path that the listing judges and whose folder is listed.
    std::optional<std::string> listedKeyOf(const std::string& path) const;

    std::function<void()> idle_;
    mutable KeyTable<bool> listedFolders_;  // keys of the folders listed
    mutable std::string lastFolder_;        // the folder listed or found listed last
    mutable std::string lastFolderKey_;     // and its key
    mutable KeyTable<MovedFileId> names_;   // keys of listed entries
    std::unique_ptr<Ahead> ahead_;
};

// The folders of the paths added (or of folders, given with their last "\\"),
// each once, in the order they come: what a listing ahead is given.
class FolderList {
  public:
    void add(std::string_view path);
    // Valid while the paths added are.
    const std::vector<std::string>& folders() const { return folders_; }

  private:
    std::vector<std::string> folders_;
    std::unordered_set<std::string_view> seen_;
    std::string_view last_;
};

// The identity of the file or folder at a path (nothing when it cannot be opened).
std::optional<MovedFileId> identityOfPath(const std::string& path);

class PlatformMovePorts : public MovePorts {
  public:
    using Checkpoint = std::function<RunCheck(int phase, size_t index)>;
    PlatformMovePorts(JournalFile& journal, Checkpoint checkpoint, std::function<void()> idle)
        : journal_(journal), checkpoint_(std::move(checkpoint)), idle_(std::move(idle)) {}

    bool exists(const std::string& path) const override;
    std::optional<MovedFileId> identity(const std::string& path) const override {
        return identityOfPath(path);
    }
    MoveFailure move(const std::string& from, const std::string& to) override;
    bool removeFolderIfEmpty(const std::string& folder) override;
    bool startJournal() override { return journal_.start(); }
    bool writeJournal(std::string_view bytes, bool flush) override {
        return journal_.write(bytes, flush);
    }
    RunCheck checkpoint(int phase, size_t index) override {
        return checkpoint_ ? checkpoint_(phase, index) : RunCheck::kGoOn;
    }
    // The system's error of the last move out of `from` that the file system
    // refused, 0 when there was none.
    unsigned long refusalOf(const std::string& from) const {
        const auto it = refusals_.find(from);
        return it == refusals_.end() ? 0 : it->second;
    }

  private:
    JournalFile& journal_;
    Checkpoint checkpoint_;
    std::function<void()> idle_;  // called while names are looked up (window events)
    std::unordered_map<std::string, unsigned long> refusals_;
};

}  // namespace qv
