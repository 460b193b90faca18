/*
 * Maps file paths to targets under a save directory and plans the moves. plainPathOf reduces any
 * spelling of a path to one form, with the long-form prefix removed and "." and ".." folded.
 * mirrorPathOf turns that form into a relative path that starts with the drive or the server.
 * planMoveAside refuses rows that cannot be mapped or that collide, collects the folders to create
 * through foldersForTargets, and orders the moves. Text is stepped with charLengthAt so that bytes
 * inside multibyte characters are never taken for separators.
 */
#include "features/dupes/move_aside.h"

#include <algorithm>
#include <unordered_set>

#include "base/text936.h"
#include "base/text_codec.h"
#include "features/dupes/keep_rules.h"
#include "fileops/move_plan.h"

namespace qv {

std::string moveAsideRefusalText(MoveAsideRefusal refusal) {
    switch (refusal) {
        case MoveAsideRefusal::kNotFullPath:
            return "不是完整的文件路径";
        case MoveAsideRefusal::kUnspellable:
            return "路径含有不成字符的字节";
        case MoveAsideRefusal::kSameTarget:
            return "与前面一行是同一个文件";
    }
    // A value outside the three refusals gets the first text.
    return "不是完整的文件路径";
}

namespace {

// The text with every "/" outside a double- or four-byte character as "\".
std::string withBackslashes(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); i += charLengthAt(out, i)) {
        if (out[i] == '/') out[i] = '\\';
    }
    return out;
}

// The names between the separators of a text (empty ones included).
std::vector<std::string_view> namesOf(std::string_view text) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = charLengthAt(text, i);
        if (length == 1 && text[i] == '\\') {
            // For example, "a\\b\" gives "a", then an empty name between the doubled separators,
            // then "b", then an empty name after the last separator.
            names.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        i += length;
    }
    names.push_back(text.substr(start));
    return names;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // asciiUpper folds ASCII letters only, which is enough for the prefixes this is given.
        if (asciiUpper(text[i]) != asciiUpper(prefix[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> plainPathOf(std::string_view path) {
    std::string p = withBackslashes(path);
    // Strips a "\\?\" or "\\.\" prefix. "\\?\UNC\srv\share" becomes "\\srv\share", because the
    // eight bytes dropped there are "\\?\UNC\".
    if (startsWithNoCase(p, "\\\\?\\") || startsWithNoCase(p, "\\\\.\\")) {
        if (startsWithNoCase(std::string_view(p).substr(4), "UNC\\"))
            p = "\\\\" + p.substr(8);
        else
            p = p.substr(4);
    }
    std::string plain;
    std::vector<std::string_view> names;
    // A drive form needs a separator after the colon, so "C:x", which is relative to the drive's
    // current folder, is refused below.
    if (p.size() >= 3 && isAsciiLetter(p[0]) && p[1] == ':' && p[2] == '\\') {
        plain = p.substr(0, 2);
        names = namesOf(std::string_view(p).substr(3));
    } else if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        names = namesOf(std::string_view(p).substr(2));
        std::vector<std::string_view> root;
        std::size_t k = 0;
        // The first two nonempty names are the server and the share. A "." or ".." there has
        // nothing to fold into, so the path is refused.
        for (; k < names.size() && root.size() < 2; ++k) {
            if (names[k].empty()) continue;
            if (names[k] == "." || names[k] == "..") return std::nullopt;
            root.push_back(names[k]);
        }
        if (root.size() < 2) return std::nullopt;
        plain = "\\\\" + std::string(root[0]) + "\\" + std::string(root[1]);
        names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(k));
    } else {
        return std::nullopt;
    }
    std::vector<std::string_view> kept;
    for (std::string_view name : names) {
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            // A ".." at the root is dropped rather than climbing above it: "C:\a\..\..\b" gives
            // "C:\b".
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(name);
    }
    if (kept.empty() && plain.size() == 2) plain += '\\';  // the root of a drive: "X:\"
    for (std::string_view name : kept) {
        plain += '\\';
        plain += name;
    }
    return plain;
}

std::optional<std::string> mirrorPathOf(std::string_view path) {
    const std::string p = withBackslashes(path);
    if (p.empty() || endsWithChar(p, '\\')) return std::nullopt;  // a folder, or nothing
    const std::optional<std::string> plain = plainPathOf(p);
    if (!plain) return std::nullopt;  // relative, or relative to a drive's current folder
    // Only the drive form has a colon at index 1. The letter is upper-cased and the colon dropped,
    // so "c:\a\b.txt" mirrors as "C\a\b.txt".
    if ((*plain)[1] == ':') {
        if (plain->size() <= 3) return std::nullopt;  // the root itself
        return std::string(1, asciiUpper((*plain)[0])) + plain->substr(2);
    }
    // "\\server\share\name...": a name after the share.
    if (namesOf(std::string_view(*plain).substr(2)).size() < 3) return std::nullopt;
    // "\\srv\share" alone has only two names and is refused, while "\\srv\share\f" mirrors as
    // "UNC\srv\share\f".
    return "UNC" + plain->substr(1);
}

std::string saveDirectoryForm(std::string_view saveDirectory) {
    std::string form = withBackslashes(saveDirectory);
    if (!endsWithChar(form, '\\')) form += '\\';
    return form;
}

std::optional<std::string> moveAsideTarget(std::string_view saveDirectory, std::string_view path) {
    std::optional<std::string> mirror = mirrorPathOf(path);
    if (!mirror) return std::nullopt;
    // For example, save directory "D:\Save" and path "C:\a\b.txt" give "D:\Save\C\a\b.txt".
    return saveDirectoryForm(saveDirectory) + *mirror;
}

std::vector<std::string> foldersForTargets(std::string_view saveDirectory,
                                           const std::vector<std::string>& targets) {
    const std::string save = saveDirectoryForm(saveDirectory);
    const std::string saveKey = pathKey(save);
    std::vector<std::string> folders;
    std::unordered_set<std::string> seen;
    for (const std::string& target : targets) {
        const std::string folder = folderPartOf(withBackslashes(target));
        // The raw prefix test admits targets spelled under the save directory. isInDirectory then
        // rejects a target whose ".." climbs back out in its plain form.
        if (folder.size() <= save.size() ||
            pathKey(folder).compare(0, saveKey.size(), saveKey) != 0 ||
            !isInDirectory(target, saveDirectory))
            continue;  // directly in the save directory, or not in it at all
        // Each separator past the save directory ends a folder to create, outer folders before
        // inner ones. For "D:\Save\C\a\b.txt" this gives "D:\Save\C" and then "D:\Save\C\a". A
        // folder shared by several targets appears once, matched by pathKey.
        for (std::size_t i = save.size(); i < folder.size();) {
            const std::size_t length = charLengthAt(folder, i);
            if (length == 1 && folder[i] == '\\') {
                std::string path = folder.substr(0, i);
                if (seen.insert(pathKey(path)).second) folders.push_back(std::move(path));
            }
            i += length;
        }
    }
    return folders;
}

MoveAsidePlan planMoveAside(std::string_view saveDirectory, const std::vector<std::string>& paths) {
    MoveAsidePlan plan;
    std::unordered_set<std::string> targetKeys;
    std::vector<std::string> targets;
    for (std::size_t row = 0; row < paths.size(); ++row) {
        // A row whose bytes do not spell characters is refused before any mapping.
        if (!spellsCharacters(paths[row])) {
            plan.refused.emplace_back(row, MoveAsideRefusal::kUnspellable);
            continue;
        }
        std::optional<std::string> target = moveAsideTarget(saveDirectory, paths[row]);
        if (!target) {
            plan.refused.emplace_back(row, MoveAsideRefusal::kNotFullPath);
            continue;
        }
        // Targets are matched by pathKey, so two spellings of one target collide and the later row
        // is refused.
        if (!targetKeys.insert(pathKey(*target)).second) {
            plan.refused.emplace_back(row, MoveAsideRefusal::kSameTarget);
            continue;
        }
        targets.push_back(*target);
        plan.moves.push_back({row, paths[row], std::move(*target)});
    }
    plan.folders = foldersForTargets(saveDirectory, targets);
    // Longer targets, counted in bytes, come first, and stable_sort keeps row order among targets
    // of equal length.
    std::stable_sort(
        plan.moves.begin(), plan.moves.end(),
        [](const MoveAsideMove& a, const MoveAsideMove& b) { return a.to.size() > b.to.size(); });
    return plan;
}

}  // namespace qv
