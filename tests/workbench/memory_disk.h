// A small file system in memory for the native tests of the move engine: files
// with contents, folders, names compared without regard to case as the
// platform's file system does, the move that never replaces, and the journal
// as a byte string. A checkpoint callback lets a test stop a run anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fileops/move_engine.h"

namespace qvtest {

class MemoryDisk : public qv::MovePorts {
  public:
    void addFolder(const std::string& path) {
        folders_[qv::pathKey(path)] = path;
        qv::MovedFileId id;
        id.folder = true;
        id.index = ++lastIndex_;
        ids_[qv::pathKey(path)] = id;
    }
    // A new file (a file of that name is replaced: a new file, a new index).
    void addFile(const std::string& path, const std::string& content) {
        files_[qv::pathKey(path)] = {path, content};
        qv::MovedFileId id;
        id.index = ++lastIndex_;
        id.size = content.size();
        id.writeTime = 1000 + lastIndex_;
        ids_[qv::pathKey(path)] = id;
    }
    void removeFile(const std::string& path) {
        files_.erase(qv::pathKey(path));
        ids_.erase(qv::pathKey(path));
    }
    // Whether the disk answers identity() (a disk that cannot tell files apart
    // otherwise).
    bool knowsIdentities = true;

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
    // Keys (pathKey) of files held open by another program: they cannot move.
    std::set<std::string> locked;
    // The journal write with this number (0: the first) and every later one fail.
    size_t failJournalWritesFrom = static_cast<size_t>(-1);
    size_t journalWrites = 0;

    std::optional<qv::MovedFileId> identity(const std::string& path) const override {
        const auto it = ids_.find(qv::pathKey(path));
        if (!knowsIdentities || it == ids_.end()) return std::nullopt;
        return it->second;
    }
    bool exists(const std::string& path) const override {
        const std::string key = qv::pathKey(path);
        return files_.count(key) || folders_.count(key);
    }
    qv::MoveFailure move(const std::string& from, const std::string& to) override {
        const std::string fromKey = qv::pathKey(from), toKey = qv::pathKey(to);
        auto it = files_.find(fromKey);
        const bool folder = it == files_.end() && folders_.count(fromKey);
        if (it == files_.end() && !folder) return qv::MoveFailure::kSourceGone;
        if (toKey != fromKey && exists(to)) return qv::MoveFailure::kNameTaken;
        if (locked.count(fromKey)) return qv::MoveFailure::kRefused;
        const std::string parent = qv::folderPartOf(to);
        if (parent.size() > 3 && !folders_.count(qv::pathKey(parent.substr(0, parent.size() - 1))))
            return qv::MoveFailure::kRefused;
        ++movesMade;
        moveIdentities(fromKey, toKey);
        if (!folder) {
            auto file = it->second;
            files_.erase(it);
            file.first = to;
            files_[toKey] = file;
            return qv::MoveFailure::kNone;
        }
        // A folder takes everything inside it along.
        const std::string inside = fromKey + "\\";
        auto moveBelow = [&](auto& entries, auto rename) {
            std::vector<std::string> keys;
            for (const auto& entry : entries)
                if (entry.first.compare(0, inside.size(), inside) == 0) keys.push_back(entry.first);
            for (const std::string& key : keys) {
                auto value = entries.at(key);
                entries.erase(key);
                rename(value);
                entries[toKey + key.substr(fromKey.size())] = value;
            }
        };
        moveBelow(files_, [&](std::pair<std::string, std::string>& file) {
            file.first = to + file.first.substr(from.size());
        });
        moveBelow(folders_, [&](std::string& name) { name = to + name.substr(from.size()); });
        folders_.erase(fromKey);
        folders_[toKey] = to;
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
        if (!journalWritable || journalWrites++ >= failJournalWritesFrom) return false;
        journal += bytes;
        flushes += flush;
        return true;
    }
    qv::RunCheck checkpoint(int phase, size_t index) override {
        return onCheckpoint ? onCheckpoint(phase, index) : qv::RunCheck::kGoOn;
    }

  private:
    void moveIdentities(const std::string& fromKey, const std::string& toKey) {
        std::vector<std::pair<std::string, qv::MovedFileId>> moving;
        for (const auto& [key, id] : ids_)
            if (key == fromKey || (key.size() > fromKey.size() && key[fromKey.size()] == '\\' &&
                                   key.compare(0, fromKey.size(), fromKey) == 0))
                moving.emplace_back(key, id);
        for (const auto& [key, id] : moving) ids_.erase(key);
        for (const auto& [key, id] : moving) ids_[toKey + key.substr(fromKey.size())] = id;
    }

    std::map<std::string, qv::MovedFileId> ids_;  // key -> identity
    uint64_t lastIndex_ = 0;
    std::map<std::string, std::pair<std::string, std::string>> files_;  // key -> name, content
    std::map<std::string, std::string> folders_;                        // key -> name
};

}  // namespace qvtest
