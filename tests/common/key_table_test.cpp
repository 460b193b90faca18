// The key table against std::unordered_map: the same answers over a long run
// of adds, look-ups, removals and clearings (growth, removed slots taken again,
// keys that differ only at the end or by an embedded zero byte).
#include "base/key_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv {
namespace {

TEST(KeyTable, AnswersAsAnUnorderedMapDoes) {
    // The empty key and the two keys that differ only after an embedded zero byte must count as
    // three different keys, so the table has to compare whole lengths.
    std::vector<std::string> keys = {"", std::string("a\0b", 3), std::string("a\0c", 3), "a"};
    for (int k = 0; k < 3000; ++k) {
        // There are 3000 long paths that share a prefix and differ only at the end; k % 97 spreads
        // them over 97 folder names.
        keys.push_back("D:\\tree\\d" + std::to_string(k % 97) + "\\IMG_" + std::to_string(k));
    }
    // With a fixed seed, the step number streamed by a failing assert names the same step on every
    // run.
    std::mt19937 random(20261217);
    KeyTable<int> table;
    std::unordered_map<std::string, int> expected;
    for (int step = 0; step < 200000; ++step) {
        const std::string& key = keys[random() % keys.size()];
        const int value = static_cast<int>(random() % 1000);
        // Steps 49999, 99999, 149999 and 199999 clear both containers before doing their
        // operation.
        if (step % 50000 == 49999) {  // emptied, its room kept
            table.clear();
            expected.clear();
        }
        switch (random() % 4) {
            case 0:
            case 1: {
                // When the key is already present, both keep the old value, so each returns the
                // value stored earlier, not the new one.
                const auto [stored, added] = table.tryEmplace(key, value);
                const auto [it, expectedAdded] = expected.try_emplace(key, value);
                ASSERT_EQ(added, expectedAdded) << step;
                ASSERT_EQ(*stored, it->second) << step;
                break;
            }
            case 2: {
                ASSERT_EQ(table.erase(key), expected.erase(key) == 1) << step;
                break;
            }
            default: {
                const int* found = table.find(key);
                const auto it = expected.find(key);
                ASSERT_EQ(found != nullptr, it != expected.end()) << step;
                if (found) {
                    ASSERT_EQ(*found, it->second) << step;
                }
                ASSERT_EQ(table.contains(key), found != nullptr);
            }
        }
        ASSERT_EQ(table.size(), expected.size()) << step;
    }
    // A closing pass checks every key, including those the random steps never looked up.
    for (const std::string& key : keys) EXPECT_EQ(table.contains(key), expected.count(key) == 1);
}

TEST(KeyTable, AValueChangedThroughItsPointerStays) {
    KeyTable<int> table;
    // Only two slots are reserved, so the thousand adds below force growth, and the 7 written
    // through the pointer must survive it.
    table.reserve(2);
    *table.tryEmplace("x", 1).first = 7;
    for (int k = 0; k < 1000; ++k) table.tryEmplace(std::to_string(k), k);  // grows
    ASSERT_NE(table.find("x"), nullptr);
    EXPECT_EQ(*table.find("x"), 7);
    EXPECT_EQ(table.find("y"), nullptr);
    EXPECT_EQ(table.size(), 1001u);
}

}  // namespace
}  // namespace qv
