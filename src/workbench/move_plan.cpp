#include "workbench/move_plan.h"

#include <unordered_map>

#include "common/failure_report.h"
#include "common/text936.h"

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
    }
    return kReasonRefused;
}

std::string pathKey(std::string_view path) {
    std::string key(path);
    for (size_t i = 0; i < key.size();) {
        const unsigned char b = static_cast<unsigned char>(key[i]);
        const size_t length = charLengthAt(key, i);
        if (length == 1) {
            if (b >= 'a' && b <= 'z') key[i] = static_cast<char>(b - 'a' + 'A');
            if (b == '/') key[i] = '\\';
        } else {
            unsigned char& t = reinterpret_cast<unsigned char&>(key[i + 1]);
            if (b == 0xA3 && t >= 0xE1 && t <= 0xFA) t = static_cast<unsigned char>(t - 0x20);
            if (b == 0xA6 && t >= 0xC1 && t <= 0xD8) t = static_cast<unsigned char>(t - 0x20);
            if (b == 0xA7 && t >= 0xD1 && t <= 0xF1) t = static_cast<unsigned char>(t - 0x30);
        }
        i += length;
    }
    return key;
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

namespace {

constexpr std::string_view kTempHead = "~qv";
constexpr std::string_view kTempTail = ".tmp";

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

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
    std::unordered_map<std::string, size_t> bySource, byTarget;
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
        if (bySource.count(fromKeys[i])) {
            failure[i] = MoveFailure::kSameSource;
        } else if (byTarget.count(toKeys[i])) {
            failure[i] = MoveFailure::kSameNewName;
        } else if (!probe.exists(requests[i].from)) {
            failure[i] = MoveFailure::kSourceGone;
        } else {
            live[i] = true;
            bySource.emplace(fromKeys[i], i);
            byTarget.emplace(toKeys[i], i);
        }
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
        } else if (probe.exists(requests[i].to)) {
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

    auto add = [&](size_t i, bool withTemp) {
        PlannedMove move;
        move.request = i;
        move.from = requests[i].from;
        move.to = requests[i].to;
        if (withTemp) move.temp = temporaryPathFor(move.from, runId, plan.moves.size());
        plan.moves.push_back(std::move(move));
    };

    if (temporaries == TemporaryNames::kEveryMove) {
        for (size_t i = 0; i < n; ++i)
            if (live[i]) add(i, true);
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
    return plan;
}

}  // namespace qv
