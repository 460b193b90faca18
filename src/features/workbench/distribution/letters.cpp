/*
 * Chooses the letter folder for a row. The new name is made half-width and reduced to an initials
 * text, in which ASCII bytes are kept and GB2312 Chinese characters become their pinyin initial
 * through a table. The first byte of that text, upper-cased, names the folder when it is a letter,
 * and "#" is used otherwise. letterFolders gives the 27 folder names, built once on the first
 * call, and letterDestination joins the chosen folder to the shared destination path.
 */
#include "features/workbench/distribution/letters.h"

#include "base/text936.h"
#include "features/workbench/distribution/distribution.h"
#include "features/workbench/distribution/pinyin_table.h"

namespace qv {

char pinyinInitial(unsigned char lead, unsigned char trail) {
    if (lead < kPinyinFirstLead || lead > kPinyinLastLead) return 0;
    if (trail < kPinyinFirstTrail || trail > kPinyinLastTrail) return 0;
    // The table holds one row of kPinyinRowLength entries per lead byte, and the two range checks
    // above keep the index inside it. For example, lead kPinyinFirstLead+1 with trail
    // kPinyinFirstTrail+2 reads entry kPinyinRowLength+2.
    const int index = (lead - kPinyinFirstLead) * kPinyinRowLength + (trail - kPinyinFirstTrail);
    const char letter = kPinyinInitials[index];
    // An entry that is not a lowercase ASCII letter marks a code that holds no character, so it
    // gives 0.
    return isAsciiLower(letter) ? letter : 0;
}

std::string initialsText(std::string_view name) {
    const std::string text = toHalfWidth(name);
    std::string initials;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        const size_t length = charLengthAt(text, i);
        // Digits and punctuation are copied as well. "1a" keeps "1" as its first byte, so
        // letterFolderOf files it under "#".
        if (b < 0x80) {
            initials.push_back(static_cast<char>(b));
        } else if (length == 2) {
            const char letter = pinyinInitial(b, static_cast<unsigned char>(text[i + 1]));
            if (letter != 0) initials.push_back(letter);
        }
        // Every other character (0x80, 0xFF, a four-byte character, a lead byte
        // that half-width conversion left at the end) gives nothing.
        i += length;
    }
    return initials;
}

std::string distributionLetter(std::string_view name) {
    const std::string initials = initialsText(name);
    // A name whose characters all give nothing has empty initials, and isLetter then rejects the
    // empty letter, so such a row goes to "#".
    if (initials.empty()) return std::string();
    return std::string(1, asciiUpper(initials[0]));
}

bool isLetter(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (!isAsciiLetter(c)) return false;
    }
    return true;
}

const std::array<std::string, kLetterFolderCount>& letterFolders() {
    static const std::array<std::string, kLetterFolderCount> folders = [] {
        std::array<std::string, kLetterFolderCount> names;
        for (int i = 0; i < 26; ++i) names[static_cast<size_t>(i)] = std::string(1, char('A' + i));
        names[26] = "#";
        return names;
    }();
    return folders;
}

std::string letterFolderOf(std::string_view newName) {
    std::string letter = distributionLetter(newName);
    return isLetter(letter) ? letter : std::string("#");
}

std::string letterDestination(std::string_view directory, const DistributionCells& row) {
    return distributionDestination(directory, letterFolderOf(row.newName), row);
}

}  // namespace qv
