// A small file system in memory for the native tests of the move engine: files
// with contents, folders, names compared without regard to case as the
// platform's file system does, the move that never replaces, and the journal
// as a byte string. A checkpoint callback lets a test stop a run anywhere.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "workbench/move_engine.h"

namespace qvtest {

class MemoryDisk : public qv::MovePorts {
  public:
    void addFolder(const std::string& path) { folders_[qv::pathKey(path)] = path; }
    void addFile(const std::string& path, const std::string& content) {
        files_[qv::pathKey(path)] = {path, content};
    }
    void removeFile(const std::string& path) { files_.erase(qv::pathKey(path)); }

    // Path (as last named) -> content.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& [key, file] : files_) out[file.first] = file.second;
        return out;
    }
    // Content -> how many files hold it.
    std::map<std::string, int> contents() const {
        std::map<std::string, int> out;
        for (const auto& [key, file] : files_) ++out[file.second];
        return out;
    }
    std::set<std::string> folders() const {
        std::set<std::string> out;
        for (const auto& [key, name] : folders_) out.insert(name);
        return out;
    }

    std::string journal;
    bool journalWritable = true;
    size_t flushes = 0;
    size_t movesMade = 0;
    std::function<qv::RunCheck(int, size_t)> onCheckpoint;

    bool exists(const std::string& path) const override {
        const std::string key = qv::pathKey(path);
        return files_.count(key) || folders_.count(key);
    }
    qv::MoveFailure move(const std::string& from, const std::string& to) override {
        const std::string fromKey = qv::pathKey(from), toKey = qv::pathKey(to);
        auto it = files_.find(fromKey);
        if (it == files_.end()) return qv::MoveFailure::kSourceGone;
        if (toKey != fromKey && exists(to)) return qv::MoveFailure::kNameTaken;
        const std::string folder = qv::folderPartOf(to);
        if (folder.size() > 3 && !folders_.count(qv::pathKey(folder.substr(0, folder.size() - 1))))
            return qv::MoveFailure::kRefused;
        auto file = it->second;
        files_.erase(it);
        file.first = to;
        files_[toKey] = file;
        ++movesMade;
        return qv::MoveFailure::kNone;
    }
    bool removeFolderIfEmpty(const std::string& folder) override {
        const std::string key = qv::pathKey(folder);
        if (!folders_.count(key)) return false;
        const std::string inside = key + "\\";
        for (const auto& [k, f] : files_)
            if (k.compare(0, inside.size(), inside) == 0) return false;
        for (const auto& [k, f] : folders_)
            if (k.compare(0, inside.size(), inside) == 0) return false;
        folders_.erase(key);
        return true;
    }
    bool startJournal() override {
        if (!journalWritable) return false;
        journal.clear();
        return true;
    }
    bool writeJournal(std::string_view bytes, bool flush) override {
        if (!journalWritable) return false;
        journal += bytes;
        flushes += flush;
        return true;
    }
    qv::RunCheck checkpoint(int phase, size_t index) override {
        return onCheckpoint ? onCheckpoint(phase, index) : qv::RunCheck::kGoOn;
    }

  private:
    std::map<std::string, std::pair<std::string, std::string>> files_;  // key -> name, content
    std::map<std::string, std::string> folders_;                        // key -> name
};

}  // namespace qvtest
