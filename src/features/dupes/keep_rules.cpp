/*
 * Picks, for each group of duplicate rows that share a digest, the one row a keep rule spares, and
 * takes that row out of the table. scoreOf turns each row into an optional number where larger is
 * better. chooseKeptRows walks the table once and keeps the best score per group. takeOutRows
 * drops the chosen rows while the rest keep their order. keepByRule runs these two in that order,
 * because the chosen indexes refer to the table before anything is removed.
 */
#include "features/dupes/keep_rules.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "base/text936.h"
#include "features/dupes/move_aside.h"
#include "fileops/move_plan.h"

namespace qv {

const char kKeepNewestCaption[] = "每组保留最新的";
const char kKeepOldestCaption[] = "每组保留最旧的";
const char kKeepShortestPathCaption[] = "每组保留路径最短的";
const char kKeepLongestPathCaption[] = "每组保留路径最长的";
const char kKeepInSaveDirectoryCaption[] = "每组保留位于储存目录中的";

// An enum value outside the five named rules gets the newest rule's caption.
const char* keepRuleCaption(KeepRule rule) {
    switch (rule) {
        case KeepRule::kNewest:
            return kKeepNewestCaption;
        case KeepRule::kOldest:
            return kKeepOldestCaption;
        case KeepRule::kShortestPath:
            return kKeepShortestPathCaption;
        case KeepRule::kLongestPath:
            return kKeepLongestPathCaption;
        case KeepRule::kInSaveDirectory:
            return kKeepInSaveDirectoryCaption;
    }
    return kKeepNewestCaption;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // Each step advances by the length charLengthAt gives, so a multibyte character adds one.
    for (std::size_t i = 0; i < text.size(); i += charLengthAt(text, i)) ++count;
    return count;
}

bool isInDirectory(std::string_view path, std::string_view directory) {
    // Both in the one form every spelling of a path has (the long form
    // "\\?\D:\Save" is "D:\Save"), then compared as the file system compares.
    const std::optional<std::string> plainDirectory = plainPathOf(directory);
    const std::optional<std::string> plainPath = plainPathOf(path);
    // A relative path or directory has no plain form, so nothing is inside it.
    if (!plainDirectory || !plainPath) return false;
    std::string dirKey = pathKey(*plainDirectory);
    // The trailing separator keeps a sibling with a longer name out: with directory "D:\Save", the
    // folder of "D:\Saved\a.txt" does not begin with "D:\Save\".
    if (!endsWithChar(dirKey, '\\')) dirKey += '\\';
    const std::string folderKey = folderPartOf(pathKey(*plainPath));
    return folderKey.compare(0, dirKey.size(), dirKey) == 0;
}

namespace {

// What a rule sees of a row: nothing (the rule knows nothing about it), or a
// number to compare, the better one larger.
using Score = std::optional<std::int64_t>;

Score scoreOf(const DuplicateRow& row, const ListedTable& listed, KeepRule rule,
              std::string_view saveDirectory) {
    switch (rule) {
        case KeepRule::kNewest:
        case KeepRule::kOldest: {
            // A listed row that is out of range, or that now holds another path, gives no time, so
            // this row cannot win over one that has a time.
            if (row.listedRow >= listed.size() || listed[row.listedRow].path != row.path)
                return std::nullopt;
            // Last-write times are 100 ns ticks since 1601: far below 2^63.
            const auto time = static_cast<std::int64_t>(listed[row.listedRow].stamp.lastWrite);
            // Negating for kOldest lets both time rules prefer the larger score.
            return rule == KeepRule::kNewest ? time : -time;
        }
        case KeepRule::kShortestPath:
        case KeepRule::kLongestPath: {
            const auto length = static_cast<std::int64_t>(characterCount(row.path));
            // The same negation as for the times: the shortest path gets the largest score.
            return rule == KeepRule::kLongestPath ? length : -length;
        }
        case KeepRule::kInSaveDirectory:
            if (!isInDirectory(row.path, saveDirectory)) return std::nullopt;
            // Every row inside scores 0, so when several rows are inside, the later one wins by
            // the tie rule.
            return 0;
    }
    return std::nullopt;
}

}  // namespace

KeepChoice chooseKeptRows(const DuplicateTable& duplicates, const ListedTable& listed,
                          KeepRule rule, std::string_view saveDirectory) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    struct Group {
        std::size_t best = kNone;  // the best row so far, the later one among equals
        std::int64_t bestScore = 0;
        std::size_t last = kNone;  // the row "一键保留" keeps
    };
    // The keys are views of digests held by `duplicates`, which this function does not change, so
    // they stay valid through the loop.
    std::unordered_map<std::string_view, std::size_t> groupOf;
    std::vector<Group> groups;
    for (std::size_t i = 0; i < duplicates.size(); ++i) {
        const auto found = groupOf.emplace(duplicates[i].digest, groups.size());
        if (found.second) groups.emplace_back();
        Group& g = groups[found.first->second];
        g.last = i;
        const Score score = scoreOf(duplicates[i], listed, rule, saveDirectory);
        if (!score) continue;
        // With >=, a later row of equal score replaces the earlier one: scores 5, 7, 7 in a group
        // keep the third row.
        if (g.best == kNone || *score >= g.bestScore) {
            g.best = i;
            g.bestScore = *score;
        }
    }
    KeepChoice choice;
    choice.keptRows.reserve(groups.size());
    for (const Group& g : groups) {
        // Only this rule counts the groups that have no scored row. Under the time rules, such a
        // group is one whose listed times were all missing or stale.
        if (g.best == kNone && rule == KeepRule::kInSaveDirectory)
            ++choice.groupsOutsideSaveDirectory;
        // Groups stand here in the order they were first met, so keptRows follows the order of the
        // groups' first rows.
        choice.keptRows.push_back(g.best != kNone ? g.best : g.last);
    }
    return choice;
}

std::size_t takeOutRows(DuplicateTable& duplicates, const std::vector<std::size_t>& rows) {
    std::vector<bool> leaves(duplicates.size(), false);
    std::size_t removed = 0;
    for (std::size_t row : rows) {
        // Duplicate indexes count once and out-of-range indexes not at all, so removed never
        // exceeds the table size and the reserve below cannot underflow.
        if (row < leaves.size() && !leaves[row]) {
            leaves[row] = true;
            ++removed;
        }
    }
    DuplicateTable stays;
    stays.reserve(duplicates.size() - removed);
    for (std::size_t i = 0; i < duplicates.size(); ++i) {
        // Rows are moved out, and the old table goes away with the swap.
        if (!leaves[i]) stays.push_back(std::move(duplicates[i]));
    }
    duplicates.swap(stays);
    return removed;
}

KeepOutcome keepByRule(DuplicateTable& duplicates, const ListedTable& listed, KeepRule rule,
                       std::string_view saveDirectory) {
    const KeepChoice choice = chooseKeptRows(duplicates, listed, rule, saveDirectory);
    KeepOutcome outcome;
    outcome.groupsOutsideSaveDirectory = choice.groupsOutsideSaveDirectory;
    outcome.removed = takeOutRows(duplicates, choice.keptRows);
    return outcome;
}

std::string groupsOutsideSaveDirectoryMessage(std::size_t groups) {
    return "有 " + std::to_string(groups) +
           " 组文件在储存目录中没有副本，这些组保留了列表中的最后一个文件";
}

}  // namespace qv
