// The letter case rules held against the Unicode Character Database as
// Debian's unicode-data package installs it (UnicodeData.txt and
// SpecialCasing.txt, read when the test runs), and a table of names; shared by
// the native tests and the Windows test program, which runs them in the
// program's own build under Wine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/case_table.h"
#include "text_of_code_points.h"
#include "features/workbench/letter_case.h"

namespace qvtest {

// One character of UnicodeData.txt: its simple mappings (the character itself
// where the field is empty; the title case is the upper case where its field
// is empty), whether it is a combining mark and whether it has a line of its
// own (not one of a range such as the CJK ideographs).
struct UnicodeCaseEntry {
    char32_t upper = 0, lower = 0, title = 0;
    bool mark = false;
    bool named = false;
    bool listed = false;
    std::string category;
};

inline std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ';')) fields.push_back(field);
    if (!line.empty() && line.back() == ';') fields.emplace_back();
    return fields;
}

inline char32_t codePointOf(const std::string& hex) {
    return static_cast<char32_t>(std::stoul(hex, nullptr, 16));
}

// Every code point's entry (index = code point), read from UnicodeData.txt in
// `folder`; empty when the file cannot be read.
inline std::vector<UnicodeCaseEntry> readUnicodeData(const std::string& folder) {
    std::ifstream in(folder + "/UnicodeData.txt", std::ios::binary);
    if (!in) return {};
    std::vector<UnicodeCaseEntry> table(0x110000);
    for (char32_t c = 0; c < 0x110000; ++c) table[c].upper = table[c].lower = table[c].title = c;
    std::string line;
    char32_t rangeFirst = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> f = splitFields(line);
        if (f.size() < 15) continue;
        const char32_t c = codePointOf(f[0]);
        const std::string& name = f[1];
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ", First>") == 0) {
            rangeFirst = c;
            continue;
        }
        const bool rangeEnd = name.size() > 7 && name.compare(name.size() - 7, 7, ", Last>") == 0;
        const char32_t first = rangeEnd ? rangeFirst : c;
        for (char32_t k = first; k <= c; ++k) {
            UnicodeCaseEntry& e = table[k];
            e.listed = true;
            e.named = !rangeEnd;
            e.category = f[2];
            e.mark = !f[2].empty() && f[2][0] == 'M';
            if (!f[12].empty()) e.upper = codePointOf(f[12]);
            if (!f[13].empty()) e.lower = codePointOf(f[13]);
            e.title = f[14].empty() ? e.upper : codePointOf(f[14]);
        }
    }
    return table;
}

// Every character's upper, lower and title case as the table gives them and
// as the letter case rules convert the character alone (through the
// program's text), against UnicodeData.txt's simple mappings. A character
// whose only mapping is several characters (SpecialCasing.txt) has an empty
// field there and stays as it is.
inline void expectEveryCharacterAsUnicodeData(const std::string& folder) {
    const std::vector<UnicodeCaseEntry> data = readUnicodeData(folder);
    ASSERT_FALSE(data.empty()) << folder << "/UnicodeData.txt cannot be read: the package "
                                            "unicode-data is not installed (scripts/setup.sh)";
    size_t mapped = 0, wrong = 0;
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const UnicodeCaseEntry& e = data[c];
        mapped += e.upper != c || e.lower != c;
        const bool cased = e.category == "Lu" || e.category == "Ll" || e.category == "Lt";
        if (qv::upperCaseOf(c) != e.upper || qv::lowerCaseOf(c) != e.lower ||
            qv::titleCaseOf(c) != e.title || (cased && !qv::hasLetterCase(c)) ||
            qv::isCombiningMark(c) != e.mark) {
            if (++wrong <= 20)
                ADD_FAILURE() << std::hex << "U+" << static_cast<uint32_t>(c) << ": upper "
                              << static_cast<uint32_t>(qv::upperCaseOf(c)) << " (Unicode "
                              << static_cast<uint32_t>(e.upper) << "), lower "
                              << static_cast<uint32_t>(qv::lowerCaseOf(c)) << " (Unicode "
                              << static_cast<uint32_t>(e.lower) << "), title "
                              << static_cast<uint32_t>(qv::titleCaseOf(c)) << " (Unicode "
                              << static_cast<uint32_t>(e.title) << "), category " << e.category;
            continue;
        }
        if (!e.named && e.upper == c && e.lower == c) continue;
        // The rules on the character alone: no final sigma (no letter before
        // it); a combining mark at the start begins no word and keeps its case.
        const std::string text = textOf(std::u32string(1, c));
        const std::string upper = textOf(std::u32string(1, e.upper));
        const std::string lower = textOf(std::u32string(1, e.lower));
        const std::string title = textOf(std::u32string(1, e.mark ? c : e.title));
        if (qv::withLetterCase(text, qv::LetterCase::kUpper) != upper ||
            qv::withLetterCase(text, qv::LetterCase::kLower) != lower ||
            qv::withLetterCase(text, qv::LetterCase::kWordStart) != title) {
            if (++wrong <= 20)
                ADD_FAILURE() << "the rules on U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(mapped, 2800u);  // the file was read whole
}

// SpecialCasing.txt's conditional mapping that holds in every language: the
// capital sigma lowers to the final sigma where it ends a word, after a
// letter with case, and to its simple lower case elsewhere. Also every
// mapping of several characters there leaves the character as it is.
inline void expectSpecialCasing(const std::string& folder) {
    std::ifstream in(folder + "/SpecialCasing.txt", std::ios::binary);
    ASSERT_TRUE(in) << folder << "/SpecialCasing.txt cannot be read: the package unicode-data "
                                 "is not installed (scripts/setup.sh)";
    std::string line;
    size_t finalSigmas = 0, several = 0;
    while (std::getline(in, line)) {
        line = line.substr(0, line.find('#'));
        std::vector<std::string> f = splitFields(line);
        if (f.size() < 4) continue;
        for (std::string& field : f) {
            while (!field.empty() && field.front() == ' ') field.erase(0, 1);
            while (!field.empty() && field.back() == ' ') field.pop_back();
        }
        const std::string condition = f.size() > 4 ? f[4] : "";
        std::vector<std::u32string> maps;
        for (int k = 1; k <= 3; ++k) {
            std::u32string mapping;
            std::istringstream points(f[k]);
            std::string hex;
            while (points >> hex) mapping.push_back(codePointOf(hex));
            maps.push_back(mapping);
        }
        const char32_t c = codePointOf(f[0]);
        const std::u32string self(1, c);
        if (condition == "Final_Sigma") {
            ++finalSigmas;
            const std::u32string finalLower = maps[0];
            const char32_t simpleLower = qv::lowerCaseOf(c);
            struct Case {
                std::u32string text, lower;
            } cases[] = {
                {U"Α" + self, U"α" + finalLower},
                {U"ΟΔΟ" + self + U" ΚΑΙ", U"οδο" + finalLower + U" και"},
                {U"Α" + self + U"\u0301", U"α" + finalLower + U"\u0301"},  // a mark after it
                {U"Α" + self + U"Α", U"α" + std::u32string(1, simpleLower) + U"α"},
                {self, std::u32string(1, simpleLower)},  // no letter before it
                {U"1" + self, U"1" + std::u32string(1, simpleLower)},
            };
            for (const Case& k : cases)
                EXPECT_EQ(qv::withLetterCase(textOf(k.text), qv::LetterCase::kLower),
                          textOf(k.lower))
                    << testing::PrintToString(textOf(k.text));
        } else if (condition.empty()) {
            for (int k = 0; k < 3; ++k) {
                if (maps[k].size() < 2) continue;
                ++several;
                const qv::LetterCase to = k == 0   ? qv::LetterCase::kLower
                                          : k == 1 ? qv::LetterCase::kWordStart
                                                   : qv::LetterCase::kUpper;
                // The character's own simple mapping, never part of the long one.
                const char32_t simple = k == 0   ? qv::lowerCaseOf(c)
                                        : k == 1 ? qv::titleCaseOf(c)
                                                 : qv::upperCaseOf(c);
                EXPECT_EQ(qv::withLetterCase(textOf(self), to),
                          textOf(std::u32string(1, simple)))
                    << std::hex << static_cast<uint32_t>(c);
            }
        }
    }
    EXPECT_EQ(finalSigmas, 1u);
    EXPECT_GT(several, 100u);
}

// Names as users write them, in the three rules: Greek words with final
// sigma, digraphs with a title case, Georgian (whose title case is the letter
// itself), decomposed accents, and letters whose only other case is several
// characters.
struct CaseName {
    std::u32string text, upper, lower, words;
};

inline const std::vector<CaseName>& caseNames() {
    static const std::vector<CaseName> names = {
        {U"ΟΔΟΣ", U"ΟΔΟΣ", U"οδος", U"Οδος"},
        {U"ΟΔΥΣΣΕΥΣ ΚΑΙ ΣΑΣ", U"ΟΔΥΣΣΕΥΣ ΚΑΙ ΣΑΣ", U"οδυσσευς και σας", U"Οδυσσευς Και Σας"},
        {U"ΣΟΦΟΣ_2 (ΑΝΤΙΓΡΑΦΟΣ)", U"ΣΟΦΟΣ_2 (ΑΝΤΙΓΡΑΦΟΣ)", U"σοφος_2 (αντιγραφος)",
         U"Σοφος_2 (Αντιγραφος)"},
        {U"σοφος Σ", U"ΣΟΦΟΣ Σ", U"σοφος σ", U"Σοφος Σ"},
        {U"ΆΓΙΟΣ ΝΙΚΌΛΑΟΣ", U"ΆΓΙΟΣ ΝΙΚΌΛΑΟΣ", U"άγιος νικόλαος", U"Άγιος Νικόλαος"},
        {U"ǆuro ǅuro Ǆuro", U"ǄURO ǄURO ǄURO", U"ǆuro ǆuro ǆuro", U"ǅuro ǅuro ǅuro"},
        {U"ǉubljana ǌegoš ǳeko", U"ǇUBLJANA ǊEGOŠ ǱEKO", U"ǉubljana ǌegoš ǳeko",
         U"ǈubljana ǋegoš ǲeko"},
        {U"თბილისი", U"ᲗᲑᲘᲚᲘᲡᲘ", U"თბილისი", U"თბილისი"},
        {U"ᲗᲑᲘᲚᲘᲡᲘ 2024", U"ᲗᲑᲘᲚᲘᲡᲘ 2024", U"თბილისი 2024", U"Თბილისი 2024"},
        {U"E\u0301cole e\u0301te\u0301", U"E\u0301COLE E\u0301TE\u0301", U"e\u0301cole e\u0301te\u0301",
         U"E\u0301cole E\u0301te\u0301"},
        {U"ΑΘΗΝΑΣ\u0301 x", U"ΑΘΗΝΑΣ\u0301 X", U"αθηνας\u0301 x", U"Αθηνας\u0301 X"},
        {U"İstanbul ᾳ", U"İSTANBUL ᾼ", U"istanbul ᾳ", U"İstanbul ᾼ"},
        {U"straße ﬁle", U"STRAßE ﬁLE", U"straße ﬁle", U"Straße ﬁle"},
        {U"中文ΟΔΟΣ名", U"中文ΟΔΟΣ名", U"中文οδος名", U"中文Οδος名"},
    };
    return names;
}

inline void expectCaseNames() {
    for (const CaseName& n : caseNames()) {
        const std::string text = textOf(n.text);
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(qv::withLetterCase(text, qv::LetterCase::kUpper), textOf(n.upper));
        EXPECT_EQ(qv::withLetterCase(text, qv::LetterCase::kLower), textOf(n.lower));
        EXPECT_EQ(qv::withLetterCase(text, qv::LetterCase::kWordStart), textOf(n.words));
    }
}

}  // namespace qvtest
