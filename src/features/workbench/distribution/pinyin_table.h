// The pinyin table of letter distribution: for every code of the GB2312
// Chinese-character area (lead bytes 0xB0-0xF7, trail bytes 0xA1-0xFE), the
// initial letter of the character's first pinyin reading.
//
// The data lives in pinyin_table.cpp, which tools/pinyin/generate.js writes;
// that script says which dataset it reads and how it chooses the first reading
// of a character with several readings.
#pragma once

namespace qv {

constexpr unsigned char kPinyinFirstLead = 0xB0;
constexpr unsigned char kPinyinLastLead = 0xF7;
constexpr unsigned char kPinyinFirstTrail = 0xA1;
constexpr unsigned char kPinyinLastTrail = 0xFE;
constexpr int kPinyinRowLength = kPinyinLastTrail - kPinyinFirstTrail + 1;  // 94
constexpr int kPinyinTableSize = (kPinyinLastLead - kPinyinFirstLead + 1) * kPinyinRowLength;

// One byte per code, at (lead - 0xB0) * 94 + (trail - 0xA1): a letter "a"-"z",
// or "-" for a code that holds no character. A terminating zero follows.
extern const char kPinyinInitials[kPinyinTableSize + 1];

}  // namespace qv
