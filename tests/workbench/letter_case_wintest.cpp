// The letter case rules of the program's own build held against Debian's
// Unicode Character Database (UnicodeData.txt and SpecialCasing.txt, which the
// build copies into unicode-data beside the test program), and the table of
// names; the same names through the workbench's menus are in rules_wintest.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "winfile/paths_win.h"
#include "unicode_case_judge.h"

namespace {

// The folder unicode-data beside the test program.
std::string unicodeDataBesideProgram() {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::string path;
    if (!qv::textOf(exe, path)) return std::string();
    return path.substr(0, path.find_last_of('\\')) + "\\unicode-data";
}

TEST(LetterCaseInTheProgram, EveryCharacterAsUnicodeDataHasIt) {
    qvtest::expectEveryCharacterAsUnicodeData(unicodeDataBesideProgram());
}

TEST(LetterCaseInTheProgram, FinalSigmaAndLongMappingsAsSpecialCasingHasThem) {
    qvtest::expectSpecialCasing(unicodeDataBesideProgram());
}

TEST(LetterCaseInTheProgram, NamesInGreekGeorgianDigraphsAndDecomposedAccents) {
    qvtest::expectCaseNames();
}

}  // namespace
