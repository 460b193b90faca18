// Writes src/base/codepage_table.cpp, the data of the program's text codec
// (src/base/text_codec.h), from the system's own code page 936.
//
//     codepage_table_win.exe <file>           writes the table to <file>
//     codepage_table_win.exe --check <file>   exits 1 when <file> differs from what it would write
//
// It is built with the Windows programs (target qv_codepage_table) and runs
// under Wine; the Windows tests run it with --check against the committed file.
//
// What it asks the system:
//  - MultiByteToWideChar(936) of every double-byte code (lead 0x81-0xFE, trail
//    0x40-0xFE but 0x7F) and of the single bytes 0x80 and 0xFF; every answer
//    must be one UTF-16 unit that WideCharToMultiByte(936) turns back into the
//    same bytes, so that code page 936 spells each of its characters one way;
//  - WideCharToMultiByte(936) of every other BMP code point, which must find no
//    spelling for it (nothing else is mapped to code-page-936 bytes).
//
// What it adds from GB18030 (the standard; Wine has no code page 54936):
//  - GB18030 gives every double-byte code a character too, and agrees with code
//    page 936 everywhere but at the 81 codes of kGb18030Differs below (checked:
//    each of them must hold another character in code page 936). Code page 936
//    puts private-use characters there, and the euro sign at 0xA2E3's place is
//    its single byte 0x80.
//  - The four-byte codes of the BMP: GB18030 numbers every BMP code point from
//    U+0080 up, surrogates left out, that it does not spell in one or two bytes,
//    in code-point order, from 0x81308130 (number 0) on: (b1 - 0x81) * 12600 +
//    (b2 - 0x30) * 1260 + (b3 - 0x81) * 10 + (b4 - 0x30). There are 39,420 of
//    them, up to 0x8431A439. The table keeps them as runs of consecutive code
//    points: the first code point and the first number of each run.
//  - The swaps: a character GB18030 spells with one of those 81 codes has no
//    four-byte code there, and code page 936 cannot spell it (but the euro
//    sign). It takes the four-byte code of the private-use character that code
//    page 936 keeps at that code, which the program never needs for that
//    private-use character. So every BMP code point has exactly one spelling.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned kFirstLead = 0x81, kLastLead = 0xFE, kFirstTrail = 0x40, kLastTrail = 0xFE;
constexpr unsigned kRowLength = kLastTrail - kFirstTrail + 1;
constexpr unsigned kLeadCount = kLastLead - kFirstLead + 1;
constexpr unsigned kBmpFourByteCount = 39420;

// The double-byte codes at which GB18030 (2000 and 2005 alike) holds another
// character than code page 936, and that character.
struct Differ {
    unsigned code;
    char16_t character;
};
const Differ kGb18030Differs[] = {
    {0xA2E3, 0x20AC}, {0xA8BF, 0x01F9}, {0xA989, 0x303E}, {0xA98A, 0x2FF0}, {0xA98B, 0x2FF1},
    {0xA98C, 0x2FF2}, {0xA98D, 0x2FF3}, {0xA98E, 0x2FF4}, {0xA98F, 0x2FF5}, {0xA990, 0x2FF6},
    {0xA991, 0x2FF7}, {0xA992, 0x2FF8}, {0xA993, 0x2FF9}, {0xA994, 0x2FFA}, {0xA995, 0x2FFB},
    {0xFE50, 0x2E81}, {0xFE54, 0x2E84}, {0xFE55, 0x3473}, {0xFE56, 0x3447}, {0xFE57, 0x2E88},
    {0xFE58, 0x2E8B}, {0xFE5A, 0x359E}, {0xFE5B, 0x361A}, {0xFE5C, 0x360E}, {0xFE5D, 0x2E8C},
    {0xFE5E, 0x2E97}, {0xFE5F, 0x396E}, {0xFE60, 0x3918}, {0xFE62, 0x39CF}, {0xFE63, 0x39DF},
    {0xFE64, 0x3A73}, {0xFE65, 0x39D0}, {0xFE68, 0x3B4E}, {0xFE69, 0x3C6E}, {0xFE6A, 0x3CE0},
    {0xFE6B, 0x2EA7}, {0xFE6E, 0x2EAA}, {0xFE6F, 0x4056}, {0xFE70, 0x415F}, {0xFE71, 0x2EAE},
    {0xFE72, 0x4337}, {0xFE73, 0x2EB3}, {0xFE74, 0x2EB6}, {0xFE75, 0x2EB7}, {0xFE77, 0x43B1},
    {0xFE78, 0x43AC}, {0xFE79, 0x2EBB}, {0xFE7A, 0x43DD}, {0xFE7B, 0x44D6}, {0xFE7C, 0x4661},
    {0xFE7D, 0x464C}, {0xFE80, 0x4723}, {0xFE81, 0x4729}, {0xFE82, 0x477C}, {0xFE83, 0x478D},
    {0xFE84, 0x2ECA}, {0xFE85, 0x4947}, {0xFE86, 0x497A}, {0xFE87, 0x497D}, {0xFE88, 0x4982},
    {0xFE89, 0x4983}, {0xFE8A, 0x4985}, {0xFE8B, 0x4986}, {0xFE8C, 0x499F}, {0xFE8D, 0x499B},
    {0xFE8E, 0x49B7}, {0xFE8F, 0x49B6}, {0xFE92, 0x4CA3}, {0xFE93, 0x4C9F}, {0xFE94, 0x4CA0},
    {0xFE95, 0x4CA1}, {0xFE96, 0x4C77}, {0xFE97, 0x4CA2}, {0xFE98, 0x4D13}, {0xFE99, 0x4D14},
    {0xFE9A, 0x4D15}, {0xFE9B, 0x4D16}, {0xFE9C, 0x4D17}, {0xFE9D, 0x4D18}, {0xFE9E, 0x4D19},
    {0xFE9F, 0x4DAE},
};

[[noreturn]] void fail(const char* what, unsigned value) {
    std::fprintf(stderr, "codepage_table: %s (0x%X)\n", what, value);
    std::exit(2);
}

// The one UTF-16 unit code page 936 gives the bytes; fails when there is none
// or when the unit does not convert back into the same bytes.
char16_t systemCharacter(const char* bytes, int length) {
    wchar_t wide[4];
    const int n = MultiByteToWideChar(936, 0, bytes, length, wide, 4);
    unsigned code = 0;
    for (int i = 0; i < length; ++i) code = code * 256 + static_cast<unsigned char>(bytes[i]);
    if (n != 1) fail("no single character for the bytes", code);
    char back[4];
    BOOL usedDefault = FALSE;
    const int m = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, 1, back, sizeof back,
                                      nullptr, &usedDefault);
    if (usedDefault || m != length || std::memcmp(back, bytes, static_cast<size_t>(length)) != 0)
        fail("the character does not convert back into its bytes", code);
    return static_cast<char16_t>(wide[0]);
}

std::string hex4(unsigned v) {
    char s[8];
    std::snprintf(s, sizeof s, "0x%04X", v);
    return s;
}

std::string generate() {
    // Code page 936 as the system has it.
    std::vector<char16_t> doubleByte(kLeadCount * kRowLength, 0);
    std::vector<int> spelledBy(0x10000, 0);  // 0: not in code page 936; else the code
    const char16_t byte80 = systemCharacter("\x80", 1);
    const char16_t byteFF = systemCharacter("\xFF", 1);
    spelledBy[byte80] = 0x80;
    spelledBy[byteFF] = 0xFF;
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (unsigned trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            if (trail == 0x7F) continue;
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const char16_t c = systemCharacter(bytes, 2);
            if (c < 0x80 || spelledBy[c] != 0) fail("a character with two spellings", c);
            doubleByte[(lead - kFirstLead) * kRowLength + (trail - kFirstTrail)] = c;
            spelledBy[c] = static_cast<int>(lead * 256 + trail);
        }
    }
    for (unsigned c = 0x80; c < 0x10000; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || spelledBy[c] != 0) continue;
        const wchar_t wide = static_cast<wchar_t>(c);
        char bytes[4];
        BOOL usedDefault = FALSE;
        WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes, nullptr,
                            &usedDefault);
        if (!usedDefault) fail("a character outside the table has code-page-936 bytes", c);
    }

    // GB18030's one- and two-byte characters: those of code page 936's double-byte
    // codes, but at the codes where GB18030 holds another character.
    std::vector<bool> gbShort(0x10000, false);
    for (unsigned c = 0; c < 0x80; ++c) gbShort[c] = true;
    for (const char16_t c : doubleByte) gbShort[c] = true;
    struct Swap {
        char16_t own, character;
    };
    std::vector<Swap> swaps;
    for (const Differ& d : kGb18030Differs) {
        const char16_t own =
            doubleByte[((d.code >> 8) - kFirstLead) * kRowLength + ((d.code & 0xFF) - kFirstTrail)];
        if (own == d.character) fail("code page 936 agrees with GB18030 here", d.code);
        gbShort[own] = false;
        gbShort[d.character] = true;
        if (spelledBy[d.character] == 0) swaps.push_back({own, d.character});
    }

    // The four-byte codes of the BMP, as runs.
    std::string runs;
    unsigned count = 0, runCount = 0, previous = 0;
    for (unsigned c = 0x80; c < 0x10000; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || gbShort[c]) continue;
        if (count == 0 || c != previous + 1) {
            runs += "    {" + hex4(c) + ", " + std::to_string(count) + "},\n";
            ++runCount;
        }
        previous = c;
        ++count;
    }
    if (count != kBmpFourByteCount) fail("the BMP's four-byte codes do not number 39420", count);

    std::ostringstream out;
    out << "// Generated by tools/codepage/codepage_table_win.cpp from the system's code page\n"
           "// 936 (MultiByteToWideChar) and GB18030's four-byte numbering; do not edit.\n"
           "// What each table holds: src/base/codepage_table.h.\n"
           "#include \"base/codepage_table.h\"\n\n"
           "namespace qv::codepage {\n\n"
           "const char16_t kByte80 = "
        << hex4(byte80) << ";\nconst char16_t kByteFF = " << hex4(byteFF)
        << ";\n\n// clang-format off\nconst char16_t kDoubleByte[kLeadCount * kRowLength] = {\n";
    for (unsigned lead = kFirstLead; lead <= kLastLead; ++lead) {
        out << "    // " << hex4(lead).substr(2, 2) << "40\n";
        for (unsigned t = 0; t < kRowLength; t += 12) {
            out << "   ";
            for (unsigned k = t; k < t + 12 && k < kRowLength; ++k)
                out << ' ' << hex4(doubleByte[(lead - kFirstLead) * kRowLength + k]) << ',';
            out << '\n';
        }
    }
    out << "};\n\nconst FourByteRun kFourByteRuns[] = {\n"
        << runs << "};\nconst size_t kFourByteRunCount = " << runCount
        << ";\n\nconst FourByteSwap kFourByteSwaps[] = {\n";
    for (size_t i = 0; i < swaps.size(); i += 4) {
        out << "   ";
        for (size_t k = i; k < i + 4 && k < swaps.size(); ++k)
            out << " {" << hex4(swaps[k].own) << ", " << hex4(swaps[k].character) << "},";
        out << '\n';
    }
    out << "};\nconst size_t kFourByteSwapCount = " << swaps.size()
        << ";\n// clang-format on\n\n}  // namespace qv::codepage\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: codepage_table [--check] <file>\n");
        return 2;
    }
    const std::string text = generate();
    const char* path = argv[argc - 1];
    if (check) {
        std::ifstream in(path, std::ios::binary);
        const std::string committed((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
        if (committed != text) {
            std::fprintf(stderr, "%s differs from the system's code page 936\n", path);
            return 1;
        }
        return 0;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    return out ? 0 : 2;
}
