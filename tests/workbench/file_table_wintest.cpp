// The file table takes an entry's name and extension cells apart from the text
// alone; the path helpers ask the shell. Both must give the same cells for
// every text, so every short text over the characters that matter (the three
// component separators, dot, space, a letter, a lead byte and the single byte
// 0x80) is split both ways.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "winfile/paths_win.h"
#include "features/workbench/file_table.h"

TEST(FileTableCells, SplitEveryShortTextAsThePathHelpersDo) {
    const char alphabet[] = {'\\', '/', ':', '.', ' ', 'a', '\x81', '\x80'};
    constexpr size_t kLetters = sizeof(alphabet);
    constexpr size_t kLongest = 5;
    size_t compared = 0, mismatches = 0;
    for (size_t length = 0; length <= kLongest; ++length) {
        size_t combinations = 1;
        for (size_t i = 0; i < length; ++i) combinations *= kLetters;
        for (size_t n = 0; n < combinations; ++n) {
            std::string text;
            for (size_t rest = n, i = 0; i < length; ++i, rest /= kLetters) {
                text += alphabet[rest % kLetters];
            }
            for (const std::string& entry : {text, "D:\\dir\\" + text}) {
                ++compared;
                const std::string name = qv::fileNameOf(entry, false);
                const std::string extension = qv::extensionOf(entry);
                if (qv::entryNameOf(entry) == name && qv::entryExtensionOf(entry) == extension) {
                    continue;
                }
                // Only the first few, not thousands of lines for one fault.
                if (++mismatches > 10) continue;
                ADD_FAILURE() << "entry " << testing::PrintToString(entry) << ": name "
                              << testing::PrintToString(qv::entryNameOf(entry)) << ", helpers "
                              << testing::PrintToString(name) << "; extension "
                              << testing::PrintToString(qv::entryExtensionOf(entry)) << ", helpers "
                              << testing::PrintToString(extension);
            }
        }
    }
    EXPECT_EQ(mismatches, 0u) << "of " << compared << " entries";
}
