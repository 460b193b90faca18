#include "fileops/move_plan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/case_table.h"
#include "base/key_table.h"
#include "base/failure_report.h"
#include "base/text936.h"
#include "base/text_codec.h"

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

void appendPathKey(std::string& key, std::string_view path) {
    const size_t start = key.size();
    key.append(path);
    for (size_t i = start; i < key.size();) {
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
}

std::string pathKey(std::string_view path) {
    std::string key;
    appendPathKey(key, path);
    return key;
}

size_t pathLengthOfKeyPrefix(std::string_view path, size_t keyLength) {
    size_t i = 0, keyed = 0;
    while (keyed < keyLength && i < path.size()) {
        const size_t length = charLengthAt(path, i);
        // Only the pinyin letters and four-byte characters may change length.
        const bool kept =
            length == 1 || (length == 2 && static_cast<unsigned char>(path[i]) != 0xA8);
        keyed += kept ? length : pathKey(path.substr(i, length)).size();
        i += length;
    }
    return keyed == keyLength ? i : std::string_view::npos;
}

size_t folderLengthOf(std::string_view path) {
    size_t end = 0;
    for (size_t i = 0; i < path.size();) {
        const size_t length = charLengthAt(path, i);
        if (length == 1 && path[i] == '\\') end = i + 1;
        i += length;
    }
    return end;
}

void separatorsOf(std::string_view key, std::vector<size_t>& at) {
    at.clear();
    for (size_t i = 0; i < key.size();) {
        const size_t length = charLengthAt(key, i);
        if (length == 1 && key[i] == '\\') at.push_back(i);
        i += length;
    }
}

std::vector<size_t> separatorsOf(std::string_view key) {
    std::vector<size_t> at;
    separatorsOf(key, at);
    return at;
}

void KeyList::add(std::string_view path) {
    appendPathKey(bytes_, path);
    ends_.push_back(bytes_.size());
}

std::string_view KeyList::operator[](size_t k) const {
    const size_t start = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(bytes_.data() + start, ends_[k] - start);
}

std::string folderPartOf(std::string_view path) {
    return std::string(path.substr(0, folderLengthOf(path)));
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

std::unordered_set<std::string> foldersHolding(
    const std::vector<std::string_view>& pathKeys,
    const std::unordered_set<std::string_view>& candidates) {
    return foldersHoldingKeys(pathKeys, candidates);
}

namespace {

constexpr std::string_view kTempHead = "~qv";
constexpr std::string_view kTempTail = ".tmp";

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
void placeNestedMoves(MovePlan& plan, const KeyList& fromKeysOfRequests,
                      const KeyList& toKeysOfRequests) {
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
    for (const PlannedMove& m : before) fromKeys.emplace_back(fromKeysOfRequests[m.request]);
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

// What the batch's requests decide before anything is ordered: which are
// refused and why, and which move waits for which to free its new name; with
// the tables that decided it.
struct Decisions {
    size_t unchanged = 0;
    std::vector<MoveFailure> failure;
    std::vector<bool> live;
    std::vector<bool> toTaken;  // of a live move: a file holds its new name now
    KeyList fromKeys, toKeys;
    std::vector<std::optional<MovedFileId>> files;
    std::vector<size_t> waitsFor, waitedBy;
    KeyTable<size_t> bySource, byTarget;  // the request that claimed a file, a name
};

PlanScratch::PlanScratch() : decisions_(std::make_unique<Decisions>()) {}
PlanScratch::~PlanScratch() = default;

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The requests of a batch as decide() reads them: request k's two paths and
// the file expected at its source (nothing: any file).
struct RequestPaths {
    const std::string* from = nullptr;
    const std::string* to = nullptr;
    const std::optional<MovedFileId>* file = nullptr;
};

// Fills `d` (whatever it held before: its room is used again).
template <class PathsOf>  // RequestPaths(size_t k), valid until the next call
void decide(size_t n, PathsOf pathsOf, const NameProbe& probe, Decisions& d) {
    d.unchanged = 0;
    d.failure.assign(n, MoveFailure::kNone);
    d.live.assign(n, false);
    d.toTaken.assign(n, false);
    d.files.assign(n, std::nullopt);
    d.fromKeys.clear();
    d.toKeys.clear();
    d.fromKeys.reserve(n);
    d.toKeys.reserve(n);
    KeyTable<size_t>& bySource = d.bySource;
    KeyTable<size_t>& byTarget = d.byTarget;
    bySource.clear();
    byTarget.clear();
    bySource.reserve(n);
    byTarget.reserve(n);

    // Requests in order: the first to move a file or to ask for a name wins.
    bool reserved = false;
    for (size_t i = 0; i < n; ++i) {
        const RequestPaths request = pathsOf(i);
        const std::string& from = *request.from;
        const std::string& to = *request.to;
        if (from == to) {
            ++d.unchanged;
            d.fromKeys.addEmpty();
            d.toKeys.addEmpty();
            continue;
        }
        if (!reserved) {
            // Room for every key as long as the first ones and a little more,
            // so that the buffers are not copied as they grow (at most 8 MiB
            // ahead: a first path deep in a tree says little of the others).
            reserved = true;
            const auto ahead = [n](size_t length) {
                constexpr size_t kMostAhead = size_t{8} << 20;
                const size_t each = length + length / 4 + 16;
                return each > kMostAhead / n ? kMostAhead : each * n;
            };
            const size_t fromBytes = ahead(from.size());
            const size_t toBytes = ahead(to.size());
            d.fromKeys.reserveBytes(fromBytes);
            d.toKeys.reserveBytes(toBytes);
            bySource.reserve(n, fromBytes);
            byTarget.reserve(n, toBytes);
        }
        d.fromKeys.add(from);
        d.toKeys.add(to);
        if (!spellsCharacters(to)) {
            d.failure[i] = MoveFailure::kUnspellable;
            continue;
        }
        // The request claims its file and its name at once (one look-up each),
        // and gives them back when it is refused.
        if (!bySource.tryEmplace(d.fromKeys[i], i).second) {
            d.failure[i] = MoveFailure::kSameSource;
            continue;
        }
        const std::optional<MovedFileId>& expected = *request.file;
        const bool target = byTarget.tryEmplace(d.toKeys[i], i).second;
        if (!target) {
            d.failure[i] = MoveFailure::kSameNewName;
        } else if (!(d.files[i] = probe.identityByKey(from, d.fromKeys[i])) &&
                   !probe.existsByKey(from, d.fromKeys[i])) {
            // A path that holds a file has its identity, where the probe knows it.
            d.failure[i] = MoveFailure::kSourceGone;
        } else if (expected && d.files[i] && !sameFile(*d.files[i], *expected)) {
            d.failure[i] = MoveFailure::kReplaced;
        } else {
            d.live[i] = true;
            if (!d.files[i]) d.files[i] = expected;
            // Asked now, while its paths are at hand; it counts only when no
            // move of the batch frees the name.
            d.toTaken[i] = probe.existsByKey(to, d.toKeys[i]);
            continue;
        }
        bySource.erase(d.fromKeys[i]);
        if (target) byTarget.erase(d.toKeys[i]);
    }

    // Each live move waits for at most one other: the one whose file holds its
    // new name now. A new name held by no file of the batch must be free.
    d.waitsFor.assign(n, kNone);
    d.waitedBy.assign(n, kNone);
    std::vector<size_t> refusedNow;
    for (size_t i = 0; i < n; ++i) {
        if (!d.live[i]) continue;
        if (const size_t* holder = bySource.find(d.toKeys[i])) {
            d.waitsFor[i] = *holder;
            d.waitedBy[*holder] = i;
        } else if (d.toTaken[i]) {
            d.failure[i] = MoveFailure::kNameTaken;
            refusedNow.push_back(i);
        }
    }
    // A refused move keeps its file where it is, so the move waiting for that
    // name is refused too, and so on along the chain.
    while (!refusedNow.empty()) {
        const size_t j = refusedNow.back();
        refusedNow.pop_back();
        d.live[j] = false;
        const size_t i = d.waitedBy[j];
        if (i != kNone && i != j && d.live[i] && d.failure[i] == MoveFailure::kNone) {
            d.failure[i] = MoveFailure::kNameTaken;
            refusedNow.push_back(i);
        }
    }
}

void decide(const std::vector<MoveRequest>& requests, const NameProbe& probe, Decisions& d) {
    decide(
        requests.size(),
        [&](size_t k) {
            return RequestPaths{&requests[k].from, &requests[k].to, &requests[k].file};
        },
        probe, d);
}

void noteRefusals(const Decisions& d, MovePlan& plan) {
    plan.unchanged = d.unchanged;
    for (size_t i = 0; i < d.failure.size(); ++i) {
        if (d.failure[i] != MoveFailure::kNone) plan.refused.emplace_back(i, d.failure[i]);
    }
}

}  // namespace

MovePlan refusedMoves(const std::vector<MoveRequest>& requests, const NameProbe& probe) {
    MovePlan plan;
    Decisions d;
    decide(requests, probe, d);
    noteRefusals(d, plan);
    return plan;
}

MovePlan refusedMoves(size_t count, const RequestPathsOf& pathsOf, const NameProbe& probe,
                      PlanScratch* scratch) {
    std::string from, to;
    const std::optional<MovedFileId> anyFile;
    std::optional<PlanScratch> own;
    Decisions& d = (scratch ? *scratch : own.emplace()).decisions();
    decide(
        count,
        [&](size_t k) {
            pathsOf(k, from, to);
            return RequestPaths{&from, &to, &anyFile};
        },
        probe, d);
    MovePlan plan;
    noteRefusals(d, plan);
    return plan;
}

MovePlan planMoves(const std::vector<MoveRequest>& requests, const NameProbe& probe,
                   TemporaryNames temporaries, std::string_view runId) {
    MovePlan plan;
    const size_t n = requests.size();
    Decisions d;
    decide(requests, probe, d);
    noteRefusals(d, plan);
    const std::vector<bool>& live = d.live;
    const std::vector<size_t>& waitsFor = d.waitsFor;
    const std::vector<size_t>& waitedBy = d.waitedBy;
    std::vector<std::optional<MovedFileId>>& files = d.files;
    const KeyList& fromKeys = d.fromKeys;
    const KeyList& toKeys = d.toKeys;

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
