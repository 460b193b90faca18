// Letter distribution of the rename workbench: every file of the table goes
// into one of the folders "A" to "Z" or "#", chosen by the first letter of its
// new-name cell; a name that begins with Chinese characters is filed by the
// pinyin initial of its first character.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "features/workbench/distribution/distribution.h"

namespace qv {

// The initial letter ("a"-"z") of the first pinyin reading of the double-byte
// character `lead` `trail` when it lies in the GB2312 Chinese-character area
// (lead 0xB0-0xF7, trail 0xA1-0xFE) and holds a character; 0 for any other code.
char pinyinInitial(unsigned char lead, unsigned char trail);

// The initials text of a name: the name after half-width conversion, walked
// character by character; an ASCII byte is copied, a GB2312 Chinese character
// gives its pinyin initial, and every other character (other double-byte
// characters, four-byte characters, the single bytes 0x80 and 0xFF) gives
// nothing, so it is passed over. The result holds ASCII bytes only.
std::string initialsText(std::string_view name);

// The first byte of the initials text, "a"-"z" turned to upper case (no other
// byte changes); empty when the initials text is empty.
std::string distributionLetter(std::string_view name);

// True when the text is not empty and every byte is "A"-"Z" or "a"-"z".
bool isLetter(std::string_view text);

// The letter folders in the order the script creates them: "A" to "Z", "#".
constexpr int kLetterFolderCount = 27;
const std::array<std::string, kLetterFolderCount>& letterFolders();

// The folder a new-name cell files its row into: the distribution letter when
// it is a letter, "#" otherwise.
std::string letterFolderOf(std::string_view newName);

// Where letter distribution moves a row's file: workbench directory + "\" +
// the letter folder of the new-name cell + "\" + name cell + extension cell.
std::string letterDestination(std::string_view directory, const DistributionCells& row);

}  // namespace qv
