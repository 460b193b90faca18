// The data of the text codec (text_codec.h): code page 936 as Windows maps it,
// and GB18030's four-byte numbering of the BMP. codepage_table.cpp is written
// by tools/codepage/codepage_table_win.cpp, which says where each part comes
// from; the Windows tests run it again and compare.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qv::codepage {

constexpr unsigned kFirstLead = 0x81;
constexpr unsigned kLastLead = 0xFE;
constexpr unsigned kFirstTrail = 0x40;
constexpr unsigned kLastTrail = 0xFE;
constexpr unsigned kRowLength = kLastTrail - kFirstTrail + 1;  // 191
constexpr unsigned kLeadCount = kLastLead - kFirstLead + 1;    // 126

// The characters of the single bytes 0x80 and 0xFF.
extern const char16_t kByte80;
extern const char16_t kByteFF;

// The character of every double-byte code, at (lead - 0x81) * 191 + (trail -
// 0x40); 0 where the code holds none (every trail byte 0x7F).
extern const char16_t kDoubleByte[kLeadCount * kRowLength];

// GB18030's four-byte codes of the BMP, numbered from 0 (0x81308130) to 39419
// (0x8431A439) in code-point order: a run of consecutive code points starts at
// `first` with the number `number`, and lasts up to the next run.
struct FourByteRun {
    char16_t first;
    uint16_t number;
};
constexpr unsigned kBmpFourByteCount = 39420;
extern const FourByteRun kFourByteRuns[];
extern const size_t kFourByteRunCount;

// A character that code page 936 cannot spell and GB18030 spells in two bytes
// at a code where code page 936 holds the private-use character `own`: it
// takes the four-byte code of `own`. Sorted by `own`.
struct FourByteSwap {
    char16_t own;
    char16_t character;
};
extern const FourByteSwap kFourByteSwaps[];
extern const size_t kFourByteSwapCount;

}  // namespace qv::codepage
