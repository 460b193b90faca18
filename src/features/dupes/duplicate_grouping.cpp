#include "features/dupes/duplicate_grouping.h"

#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fileops/move_plan.h"  // pathKey: paths as the file system compares them

namespace qv {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The groups of a run: members of each group linked in row order.
struct Groups {
    std::vector<std::size_t> head;   // per group: its first row
    std::vector<std::size_t> tail;   // per group: its last row
    std::vector<std::size_t> size;   // per group: number of rows
    std::vector<std::size_t> next;   // per row: the next row of its group, or kNone
    std::unordered_map<std::string_view, std::size_t> byDigest;  // digest -> group
};

// A file on disk as a key: volume and index (equal keys are one file).
struct IdentityHash {
    std::size_t operator()(const FileIdentity& id) const {
        return std::hash<std::uint64_t>()(id.index ^ (std::uint64_t{id.volume} << 32));
    }
};

Groups collectGroups(const ListedTable& listed, std::uint32_t run) {
    Groups g;
    g.next.assign(listed.size(), kNone);
    // Per path key, the identity of the first row listed under it.
    std::unordered_map<std::string, FileIdentity> seenPaths;
    std::unordered_set<FileIdentity, IdentityHash> seenFiles;
    for (std::size_t row = 0; row < listed.size(); ++row) {
        const ListedRow& r = listed[row];
        if (!hasDigestOfRun(r, run)) continue;
        // A path listed again (another spelling of it) is the same file,
        // unless the identities prove two files: a case-sensitive folder may
        // hold Readme.txt and README.txt side by side.
        const auto path = seenPaths.emplace(pathKey(r.path), r.stamp.id);
        if (!path.second && !differentFiles(path.first->second, r.stamp.id)) continue;
        // Another path to a file already seen (a link to its folder, a hard
        // link, a short name, ...): the file takes part once, at its first row.
        if (r.stamp.id.known && !seenFiles.insert(r.stamp.id).second) continue;
        auto found = g.byDigest.emplace(std::string_view(groupKey(r)), g.head.size());
        const std::size_t group = found.first->second;
        if (found.second) {
            g.head.push_back(row);
            g.tail.push_back(row);
            g.size.push_back(1);
        } else {
            g.next[g.tail[group]] = row;
            g.tail[group] = row;
            ++g.size[group];
        }
    }
    return g;
}

}  // namespace

std::string sizeText(std::uint64_t size) {
    struct Unit {
        double limit;  // the unit holds while x / limit - 1 < -1e-7
        double shown;  // the value shown is x / shown
        const char* name;
    };
    static const Unit kUnits[] = {
        {1024.0, 1.0, "Byte"},
        {1048576.0, 1024.0, "KB"},
        {1073741824.0, 1048576.0, "MB"},
        {1099511627776.0, 1073741824.0, "GB"},
        {1125899906842624.0, 1099511627776.0, "TB"},
    };
    const double x = static_cast<double>(size);
    for (const Unit& unit : kUnits) {
        if (!(x / unit.limit - 1.0 < -1e-7)) continue;
        // The value is below 1024 here, so tenths fit any integer type.
        const auto tenths = static_cast<std::uint64_t>(std::round(x / unit.shown * 10.0));
        std::string text = std::to_string(tenths / 10);
        if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
        return text + unit.name;
    }
    return std::string();
}

std::size_t repeatedDigests(TextList& digests) {
    std::unordered_map<std::string_view, std::size_t> counts;
    counts.reserve(digests.size());
    for (const std::string& d : digests) ++counts[d];
    TextList repeated;
    for (const std::string& d : digests) {
        auto it = counts.find(d);
        if (it->second >= 2) {
            repeated.push_back(d);
            it->second = 0;  // taken: later occurrences are not appended again
        }
    }
    digests.swap(repeated);
    return digests.size();
}

DuplicateTable groupDuplicates(const ListedTable& listed, std::uint32_t run,
                               const FileSizeOf& sizeOf) {
    const Groups g = collectGroups(listed, run);
    DuplicateTable out;
    for (std::size_t group = 0; group < g.head.size(); ++group) {
        if (g.size[group] < 2) continue;
        for (std::size_t row = g.head[group]; row != kNone; row = g.next[row]) {
            const ListedRow& r = listed[row];
            out.push_back(
                {r.path, sizeText(sizeOf ? sizeOf(r.path) : r.stamp.size), groupKey(r), row});
        }
    }
    return out;
}

std::size_t keepOnePerGroup(DuplicateTable& duplicates) {
    std::unordered_map<std::string_view, std::size_t> lastOf;
    lastOf.reserve(duplicates.size());
    for (std::size_t i = 0; i < duplicates.size(); ++i) lastOf[duplicates[i].digest] = i;
    std::vector<bool> leaves(duplicates.size(), false);
    for (const auto& entry : lastOf) leaves[entry.second] = true;
    const std::size_t removed = lastOf.size();
    lastOf.clear();  // its keys view the rows that are moved below
    DuplicateTable kept;
    kept.reserve(duplicates.size() - removed);
    for (std::size_t i = 0; i < duplicates.size(); ++i) {
        if (!leaves[i]) kept.push_back(std::move(duplicates[i]));
    }
    duplicates.swap(kept);
    return removed;
}

bool keepSelected(DuplicateTable& duplicates, int selected) {
    if (selected < 0 || static_cast<std::size_t>(selected) >= duplicates.size()) return false;
    duplicates.erase(duplicates.begin() + selected);
    return true;
}

std::size_t groupsLosingEveryCopy(const ListedTable& listed, std::uint32_t run,
                                  const DuplicateTable& duplicates) {
    const Groups g = collectGroups(listed, run);
    // The rows that take part in a group: each file on disk once.
    std::vector<bool> member(listed.size(), false);
    for (std::size_t head : g.head) {
        for (std::size_t row = head; row != kNone; row = g.next[row]) member[row] = true;
    }
    std::unordered_map<std::string_view, std::size_t> inTable;
    std::unordered_set<std::size_t> seenRows;
    for (const DuplicateRow& row : duplicates) {
        if (row.listedRow >= listed.size() || !member[row.listedRow] ||
            listed[row.listedRow].path != row.path)
            continue;
        if (seenRows.insert(row.listedRow).second) ++inTable[row.digest];
    }
    std::size_t losing = 0;
    for (const auto& entry : inTable) {
        auto group = g.byDigest.find(entry.first);
        if (group != g.byDigest.end() && entry.second >= g.size[group->second]) ++losing;
    }
    return losing;
}

}  // namespace qv
