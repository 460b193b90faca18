// The pinyin table of letter distribution: every character of both GB2312
// levels has an initial, level 1 agrees with the runs of initials that its
// pinyin order gives, characters with several readings take their first
// reading, and codes outside the Chinese-character area give none. Characters
// are written as \x escapes of their code-page-936 bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "features/workbench/distribution/letters.h"
#include "features/workbench/distribution/pinyin_table.h"

namespace qv {
namespace {

constexpr unsigned kLevel1First = 0xB0A1;
constexpr unsigned kLevel1Last = 0xD7F9;  // D7FA-D7FE hold no character
constexpr unsigned kLevel2First = 0xD8A1;
constexpr unsigned kLevel2Last = 0xF7FE;

// Level 1 is ordered by pinyin, so each initial owns one run of codes. The
// first code of each run (its first character in the comment); no pinyin
// syllable begins with i, u or v.
struct InitialRun {
    unsigned first;
    char letter;
};
constexpr InitialRun kLevel1Runs[] = {
    {0xB0A1, 'a'},  // 啊
    {0xB0C5, 'b'},  // 芭
    {0xB2C1, 'c'},  // 擦
    {0xB4EE, 'd'},  // 搭
    {0xB6EA, 'e'},  // 蛾
    {0xB7A2, 'f'},  // 发
    {0xB8C1, 'g'},  // 噶
    {0xB9FE, 'h'},  // 哈
    {0xBBF7, 'j'},  // 击
    {0xBFA6, 'k'},  // 喀
    {0xC0AC, 'l'},  // 垃
    {0xC2E8, 'm'},  // 妈
    {0xC4C3, 'n'},  // 拿
    {0xC5B6, 'o'},  // 哦
    {0xC5BE, 'p'},  // 啪
    {0xC6DA, 'q'},  // 期
    {0xC8BB, 'r'},  // 然
    {0xC8F6, 's'},  // 撒
    {0xCBFA, 't'},  // 塌
    {0xCDDA, 'w'},  // 挖
    {0xCEF4, 'x'},  // 昔
    {0xD1B9, 'y'},  // 压
    {0xD4D1, 'z'},  // 匝
};

bool isCharacterCode(unsigned code) {
    const unsigned trail = code & 0xFF;
    return trail >= 0xA1 && trail <= 0xFE;
}

char initialAt(unsigned code) {
    return pinyinInitial(static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code));
}

std::string hexOf(unsigned code) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", code);
    return text;
}

TEST(PinyinTable, LevelOneInitialsFollowTheCodeRuns) {
    for (size_t i = 1; i < std::size(kLevel1Runs); ++i) {
        ASSERT_LT(kLevel1Runs[i - 1].first, kLevel1Runs[i].first);
        ASSERT_LT(kLevel1Runs[i - 1].letter, kLevel1Runs[i].letter);
    }
    std::string mismatches;
    size_t run = 0;
    for (unsigned code = kLevel1First; code <= kLevel1Last; ++code) {
        if (!isCharacterCode(code)) continue;
        while (run + 1 < std::size(kLevel1Runs) && kLevel1Runs[run + 1].first <= code) ++run;
        const char got = initialAt(code);
        if (got != kLevel1Runs[run].letter)
            mismatches += hexOf(code) + ":" + (got ? std::string(1, got) : "none") + " ";
    }
    EXPECT_EQ(mismatches, "") << "codes whose initial is not the one of their run";
}

TEST(PinyinTable, EveryCharacterOfBothLevelsHasAnInitial) {
    ASSERT_EQ(std::strlen(kPinyinInitials), static_cast<size_t>(kPinyinTableSize));
    std::string missing;
    for (unsigned code = kLevel1First; code <= kLevel2Last; ++code) {
        if (!isCharacterCode(code)) continue;
        const bool holdsCharacter = code <= kLevel1Last || code >= kLevel2First;
        const char got = initialAt(code);
        if (holdsCharacter ? !(got >= 'a' && got <= 'z') : got != 0) missing += hexOf(code) + " ";
    }
    EXPECT_EQ(missing, "") << "codes with a wrong initial or none";
}

TEST(PinyinTable, CodesOutsideTheChineseCharacterAreaHaveNoInitial) {
    const unsigned codes[] = {
        0xAFFE,  // the row before level 1
        0xF8A1,  // the row after level 2
        0xA1A1,  // ideographic space
        0xA1B6,  // book-title mark
        0xA2D9,  // circled digit one
        0xA3C1,  // full-width A
        0xB0A0,  // level-1 lead byte, trail byte below the area
        0xB0FF,  // level-1 lead byte, trail byte above the area
        0xB040,  // a code-page-936 character outside GB2312 (trail byte 0x40)
        0xD7FA,  // the five codes after the last level-1 character
        0xD7FE,
        0x8140,  // code-page-936 extension rows
        0x9A47,  // 欸, outside GB2312
        0xFEFE,
        0x4142,  // two ASCII bytes
        0x0000,
    };
    for (const unsigned code : codes) EXPECT_EQ(initialAt(code), 0) << hexOf(code);
}

TEST(PinyinTable, CharactersWithSeveralReadingsTakeTheirFirst) {
    struct Case {
        unsigned code;
        char initial;
        const char* why;
    } cases[] = {
        // Level 1: the reading the character is filed under.
        {0xB3A4, 'c', "长 chang, not zhang"},
        {0xD0D0, 'x', "行 xing, not hang"},
        {0xD6D8, 'z', "重 zhong, not chong"},
        {0xB5A5, 'd', "单 dan, not shan or chan"},
        {0xCFC3, 'x', "厦 xia, not sha"},
        {0xC0D6, 'l', "乐 le, not yue"},
        {0xB3AF, 'c', "朝 chao, not zhao"},
        {0xBBE1, 'h', "会 hui, not kuai"},
        {0xD4F8, 'z', "曾 zeng, not ceng"},
        {0xC2CA, 'l', "率 lü, not shuai"},
        {0xB2D8, 'c', "藏 cang, not zang"},
        {0xB3F0, 'c', "仇 chou, not qiu"},
        {0xB2E9, 'c', "查 cha, not zha"},
        {0xBDE2, 'j', "解 jie, not xie"},
        {0xC7F8, 'q', "区 qu, not ou"},
        {0xC6D3, 'p', "朴 pu, not piao"},
        {0xCEBE, 'w', "尉 wei, not yu"},
        {0xC3D8, 'm', "秘 mi, not bi"},
        {0xB1E3, 'b', "便 bian, not pian"},
        {0xB5AF, 'd', "弹 dan, not tan"},
        {0xCFF9, 'x', "嚣 xiao, not ao"},
        // Level 2: the most frequent reading.
        {0xD8BD, 'j', "亟 ji, not qi"},
        {0xD9A4, 'j', "伽 jia, not qie or ga"},
        {0xDDA1, 'q', "荨 qian, not xun"},
        {0xDAC8, 'c', "谌 chen, not shen"},
        {0xDEAC, 'f', "蕃 fan, not bo"},
        {0xDDB7, 's', "莘 shen, not xin"},
        {0xE3D5, 'e', "阏 e, not yan"},
        {0xEFA2, 'y', "铫 yao, not diao"},
        {0xE0C5, 'n', "嗯 ng"},
        // Level 2, one reading.
        {0xDCC7, 'r', "芮 rui"},
        {0xF6CE, 'x', "鑫 xin"},
        {0xEABB, 'h', "昊 hao"},
        {0xE8B4, 'l', "璐 lu"},
        {0xF1B4, 'y', "翊 yi"},
        {0xF7FE, 'z', "齄 zha, the last code of level 2"},
        {0xD8A1, 'c', "亍 chu, the first code of level 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(initialAt(c.code), c.initial) << hexOf(c.code) << " " << c.why;
}

}  // namespace
}  // namespace qv
