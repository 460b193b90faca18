#include "workbench/move_plan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "common/case_table.h"
#include "common/failure_report.h"
#include "common/text936.h"
#include "common/text_codec.h"

namespace qv {

std::string failureReasonText(MoveFailure failure) {
    switch (failure) {
        case MoveFailure::kNone:
            return std::string();
        case MoveFailure::kNameTaken:
            return kReasonNameTaken;
        case MoveFailure::kSourceGone:
            return kReasonSourceGone;
        case MoveFailure::kSameNewName:
            return kReasonSameNewName;
        case MoveFailure::kSameSource:
            return "与前面一行是同一个文件";
        case MoveFailure::kRefused:
            return kReasonRefused;
        case MoveFailure::kCycleUndone:
            return "与之轮换名称的文件未能改名，已恢复原名";
        case MoveFailure::kReplaced:
            return "该位置已是另一个文件";
        case MoveFailure::kUnspellable:
            return "新文件名含有被截断的字符";
    }
    return kReasonRefused;
}

namespace {

// The character the file system compares `c` as: its upper case where upper
// and lower case are one pair (the system's table leaves alone a letter whose
// upper case lowers to another letter, such as the dotless i, the long s, the
// micro sign or the final sigma), a Greek letter with iota below as its title
// case, and nothing beyond the BMP (names are compared in UTF-16 units).
char32_t fileSystemFoldOf(char32_t c) {
    if (c > 0xFFFF) return c;
    const char32_t upper = upperCaseOf(c);
    if (upper != c) return upper <= 0xFFFF && lowerCaseOf(upper) == c ? upper : c;
    if (c >= 0x1F80 && c <= 0x1FF3) {
        for (char32_t title : {c + 8, c + 9}) {
            if (title <= 0x1FFC && lowerCaseOf(title) == c && upperCaseOf(title) == title)
                return title;
        }
    }
    return c;
}

}  // namespace

std::string pathKey(std::string_view path) {
    std::string key(path);
    for (size_t i = 0; i < key.size();) {
        const unsigned char b = static_cast<unsigned char>(key[i]);
        const size_t length = charLengthAt(key, i);
        if (length == 1) {
            if (b >= 'a' && b <= 'z') key[i] = static_cast<char>(b - 'a' + 'A');
            if (b == '/') key[i] = '\\';
        } else if (length == 2 && b != 0xA8) {
            // Code page 936's own letters with case: full-width Latin, Greek,
            // Cyrillic, and the small Roman numerals (the file system takes
            // ⅰ-ⅹ for Ⅰ-Ⅹ). Its other double-byte characters have no case.
            unsigned char& t = reinterpret_cast<unsigned char&>(key[i + 1]);
            if (b == 0xA3 && t >= 0xE1 && t <= 0xFA) t = static_cast<unsigned char>(t - 0x20);
            if (b == 0xA6 && t >= 0xC1 && t <= 0xD8) t = static_cast<unsigned char>(t - 0x20);
            if (b == 0xA7 && t >= 0xD1 && t <= 0xF1) t = static_cast<unsigned char>(t - 0x30);
            if (b == 0xA2 && t >= 0xA1 && t <= 0xAA) t = static_cast<unsigned char>(t + 0x50);
        } else {
            // The pinyin letters (é is A8A6, É a four-byte code) and every
            // letter spelt in four bytes: through the case table.
            const DecodedChar decoded = decodeCharAt(key, i);
            const bool whole = decoded.length == length;
            const char32_t folded = whole ? fileSystemFoldOf(decoded.codePoint) : decoded.codePoint;
            if (whole && folded != decoded.codePoint) {
                char bytes[4];
                const size_t n = encodeChar(folded, bytes);
                key.replace(i, length, bytes, n);
                i += n;
                continue;
            }
        }
        i += length;
    }
    return key;
}

size_t pathLengthOfKeyPrefix(std::string_view path, size_t keyLength) {
    size_t i = 0, keyed = 0;
    while (keyed < keyLength && i < path.size()) {
        const size_t length = charLengthAt(path, i);
        // Only the pinyin letters and four-byte characters may change length.
        const bool kept = length == 1 || (length == 2 && static_cast<unsigned char>(path[i]) != 0xA8);
        keyed += kept ? length : pathKey(path.substr(i, length)).size();
        i += length;
    }
    return keyed == keyLength ? i : std::string_view::npos;
}

std::string folderPartOf(std::string_view path) {
    size_t end = 0;
    for (size_t i = 0; i < path.size();) {
        const size_t length = charLengthAt(path, i);
        if (length == 1 && path[i] == '\\') end = i + 1;
        i += length;
    }
    return std::string(path.substr(0, end));
}

size_t pathDepth(std::string_view path) {
    size_t depth = 0;
    for (size_t i = 0; i < path.size();) {
        const size_t length = charLengthAt(path, i);
        if (length == 1 && path[i] == '\\') ++depth;
        i += length;
    }
    return depth;
}

namespace {

// The byte position of the last folder separator of a path, or npos.
size_t lastSeparatorOf(std::string_view path) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < path.size();) {
        const size_t length = charLengthAt(path, i);
        if (length == 1 && path[i] == '\\') last = i;
        i += length;
    }
    return last;
}

}  // namespace

namespace {

// foldersHolding for keys held as strings or as views.
template <class Key>
std::unordered_set<std::string> foldersHoldingKeys(const std::vector<Key>& pathKeys,
                                                   const std::unordered_set<Key>& candidates) {
    std::unordered_set<std::string> found;
    if (candidates.empty()) return found;
    std::unordered_set<std::string_view> parentsSeen;
    std::string_view lastParent;
    bool haveLast = false;
    for (const Key& key : pathKeys) {
        const size_t separator = lastSeparatorOf(key);
        if (separator == std::string_view::npos) continue;
        const std::string_view parent(key.data(), separator);
        if (haveLast && parent == lastParent) continue;  // rows come folder by folder
        lastParent = parent;
        haveLast = true;
        if (!parentsSeen.insert(parent).second) continue;
        for (std::string_view folder = parent;;) {
            const Key folderKey(folder);
            if (candidates.count(folderKey)) found.insert(std::string(folder));
            const size_t up = lastSeparatorOf(folder);
            if (up == std::string_view::npos) break;
            folder = folder.substr(0, up);
        }
    }
    return found;
}

}  // namespace

std::unordered_set<std::string> foldersHolding(const std::vector<std::string>& pathKeys,
                                               const std::unordered_set<std::string>& candidates) {
    return foldersHoldingKeys(pathKeys, candidates);
}

namespace {

constexpr std::string_view kTempHead = "~qv";
constexpr std::string_view kTempTail = ".tmp";

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Byte positions of the folder separators of a path key, first to last.
std::vector<size_t> separatorsOf(const std::string& key) {
    std::vector<size_t> at;
    for (size_t i = 0; i < key.size();) {
        const size_t length = charLengthAt(key, i);
        if (length == 1 && key[i] == '\\') at.push_back(i);
        i += length;
    }
    return at;
}

// Where a path is while a batch with moves of folders runs: each folder that
// has moved so far, by its key before the batch, and the path it has now.
class Relocations {
  public:
    void set(const std::string& folderKey, std::string now) { now_[folderKey] = std::move(now); }
    // The path that `path` (as it was before the batch) has now: its deepest
    // moved folder replaced by where that folder is.
    std::string now(const std::string& path) const {
        if (now_.empty()) return path;
        const std::string key = pathKey(path);
        const std::vector<size_t> separators = separatorsOf(key);
        for (size_t k = separators.size(); k-- > 0;) {
            const auto it = now_.find(key.substr(0, separators[k]));
            if (it == now_.end()) continue;
            const size_t inPath = pathLengthOfKeyPrefix(path, separators[k]);
            if (inPath != std::string::npos) return it->second + path.substr(inPath);
        }
        return path;
    }

  private:
    std::unordered_map<std::string, std::string> now_;
};

// A batch in which one move's file lies inside another move's folder: the
// moves are made deepest first and the temporary names taken shallowest first
// (phaseOneOrder), and each path becomes the one the file has when it moves.
// Between the two steps of a move through a temporary name only folders
// deeper than it move, so its three paths hold for both steps.
// The keys of the requests' paths are given, by request index.
void placeNestedMoves(MovePlan& plan, const std::vector<std::string>& fromKeysOfRequests,
                      const std::vector<std::string>& toKeysOfRequests) {
    std::unordered_set<std::string_view> sources;
    sources.reserve(plan.moves.size());
    std::vector<std::string_view> keys;
    keys.reserve(2 * plan.moves.size());
    for (const PlannedMove& m : plan.moves) {
        keys.push_back(fromKeysOfRequests[m.request]);
        sources.insert(keys.back());
    }
    for (const PlannedMove& m : plan.moves) keys.push_back(toKeysOfRequests[m.request]);
    // Sources that hold another path of the batch.
    const std::unordered_set<std::string> folders = foldersHoldingKeys(keys, sources);
    if (folders.empty()) return;

    // Deepest first; a chain or cycle lies in one folder, so it keeps its order.
    std::vector<std::pair<size_t, size_t>> byDepth;  // depth, index
    for (size_t k = 0; k < plan.moves.size(); ++k)
        byDepth.emplace_back(pathDepth(plan.moves[k].from), k);
    std::stable_sort(byDepth.begin(), byDepth.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<PlannedMove> ordered;
    ordered.reserve(plan.moves.size());
    for (const auto& entry : byDepth) ordered.push_back(std::move(plan.moves[entry.second]));
    plan.moves = std::move(ordered);

    const std::vector<PlannedMove> before = plan.moves;
    std::vector<std::string> fromKeys;
    fromKeys.reserve(before.size());
    for (const PlannedMove& m : before) fromKeys.push_back(fromKeysOfRequests[m.request]);
    Relocations where;
    for (size_t k : phaseOneOrder(before)) {
        PlannedMove& m = plan.moves[k];
        m.from = where.now(before[k].from);
        m.temp = where.now(before[k].temp);
        if (folders.count(fromKeys[k])) where.set(fromKeys[k], m.temp);
    }
    for (size_t k = 0; k < plan.moves.size(); ++k) {
        PlannedMove& m = plan.moves[k];
        if (m.temp.empty()) m.from = where.now(before[k].from);
        m.to = where.now(before[k].to);
        if (folders.count(fromKeys[k])) where.set(fromKeys[k], m.to);
    }
}

}  // namespace

bool isRunId(std::string_view text) {
    if (text.empty() || text.size() > 16) return false;
    for (char c : text)
        if (!isHexDigit(c)) return false;
    return true;
}

std::string temporaryPathFor(std::string_view from, std::string_view runId, size_t number) {
    std::string path = folderPartOf(from);
    path += kTempHead;
    path += runId;
    path += '.';
    path += std::to_string(number);
    path += kTempTail;
    return path;
}

bool isTemporaryName(std::string_view name) {
    if (name.size() < kTempHead.size() + kTempTail.size() + 3) return false;
    if (name.substr(0, kTempHead.size()) != kTempHead) return false;
    if (name.substr(name.size() - kTempTail.size()) != kTempTail) return false;
    const std::string_view middle =
        name.substr(kTempHead.size(), name.size() - kTempHead.size() - kTempTail.size());
    const size_t dot = middle.find('.');
    if (dot == std::string_view::npos || !isRunId(middle.substr(0, dot))) return false;
    const std::string_view number = middle.substr(dot + 1);
    if (number.empty() || number.size() > 20) return false;
    for (char c : number)
        if (!isDigit(c)) return false;
    return true;
}

MovePlan planMoves(const std::vector<MoveRequest>& requests, const NameProbe& probe,
                   TemporaryNames temporaries, std::string_view runId) {
    constexpr size_t kNone = static_cast<size_t>(-1);
    MovePlan plan;
    const size_t n = requests.size();
    std::vector<MoveFailure> failure(n, MoveFailure::kNone);
    std::vector<bool> live(n, false);
    std::vector<std::string> fromKeys(n), toKeys(n);
    std::vector<std::optional<MovedFileId>> files(n);
    // Views of fromKeys and toKeys, which stay as they are from here on.
    std::unordered_map<std::string_view, size_t> bySource, byTarget;
    bySource.reserve(n);
    byTarget.reserve(n);

    // Requests in order: the first to move a file or to ask for a name wins.
    for (size_t i = 0; i < n; ++i) {
        if (requests[i].from == requests[i].to) {
            ++plan.unchanged;
            continue;
        }
        fromKeys[i] = pathKey(requests[i].from);
        toKeys[i] = pathKey(requests[i].to);
        if (!spellsCharacters(requests[i].to)) {
            failure[i] = MoveFailure::kUnspellable;
            continue;
        }
        // The request claims its file and its name at once (one look-up each),
        // and gives them back when it is refused.
        const auto source = bySource.try_emplace(fromKeys[i], i);
        if (!source.second) {
            failure[i] = MoveFailure::kSameSource;
            continue;
        }
        const auto target = byTarget.try_emplace(toKeys[i], i);
        if (!target.second) {
            failure[i] = MoveFailure::kSameNewName;
        } else if (!(files[i] = probe.identityByKey(requests[i].from, fromKeys[i])) &&
                   !probe.existsByKey(requests[i].from, fromKeys[i])) {
            // A path that holds a file has its identity, where the probe knows it.
            failure[i] = MoveFailure::kSourceGone;
        } else if (requests[i].file && files[i] && !sameFile(*files[i], *requests[i].file)) {
            failure[i] = MoveFailure::kReplaced;
        } else {
            live[i] = true;
            if (!files[i]) files[i] = requests[i].file;
            continue;
        }
        bySource.erase(source.first);
        if (target.second) byTarget.erase(target.first);
    }

    // Each live move waits for at most one other: the one whose file holds its
    // new name now. A new name held by no file of the batch must be free.
    std::vector<size_t> waitsFor(n, kNone), waitedBy(n, kNone);
    std::vector<size_t> refusedNow;
    for (size_t i = 0; i < n; ++i) {
        if (!live[i]) continue;
        const auto holder = bySource.find(toKeys[i]);
        if (holder != bySource.end()) {
            waitsFor[i] = holder->second;
            waitedBy[holder->second] = i;
        } else if (probe.existsByKey(requests[i].to, toKeys[i])) {
            failure[i] = MoveFailure::kNameTaken;
            refusedNow.push_back(i);
        }
    }
    // A refused move keeps its file where it is, so the move waiting for that
    // name is refused too, and so on along the chain.
    while (!refusedNow.empty()) {
        const size_t j = refusedNow.back();
        refusedNow.pop_back();
        live[j] = false;
        const size_t i = waitedBy[j];
        if (i != kNone && i != j && live[i] && failure[i] == MoveFailure::kNone) {
            failure[i] = MoveFailure::kNameTaken;
            refusedNow.push_back(i);
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (failure[i] != MoveFailure::kNone) plan.refused.emplace_back(i, failure[i]);
    }

    plan.moves.reserve(n - plan.refused.size());
    auto add = [&](size_t i, bool withTemp) {
        PlannedMove move;
        move.request = i;
        move.from = requests[i].from;
        move.to = requests[i].to;
        move.file = files[i];
        if (withTemp) move.temp = temporaryPathFor(move.from, runId, plan.moves.size());
        plan.moves.push_back(std::move(move));
    };

    if (temporaries == TemporaryNames::kEveryMove) {
        for (size_t i = 0; i < n; ++i)
            if (live[i]) add(i, true);
        placeNestedMoves(plan, fromKeys, toKeys);
        return plan;
    }

    // Straight moves: a move goes after the one that frees its new name. A
    // chain starts at a move whose new name is free.
    std::vector<bool> placed(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (!live[i] || waitsFor[i] != kNone) continue;
        for (size_t k = i; k != kNone && live[k] && !placed[k]; k = waitedBy[k]) {
            placed[k] = true;
            add(k, false);
        }
    }
    // What is left forms cycles: one member of each goes to a temporary name
    // first, the others follow it round, and it comes last.
    for (size_t i = 0; i < n; ++i) {
        if (!live[i] || placed[i]) continue;
        placed[i] = true;
        for (size_t k = waitedBy[i]; k != kNone && k != i && !placed[k]; k = waitedBy[k]) {
            placed[k] = true;
            add(k, false);
        }
        add(i, true);
    }
    placeNestedMoves(plan, fromKeys, toKeys);
    return plan;
}

}  // namespace qv
