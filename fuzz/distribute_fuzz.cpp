// Drives the distribution core with arbitrary bytes: file names through the
// initials text and the letter folder, box texts and row numbers through the
// plans of numeric distribution, and checks invariants that hold for any input.
// Byte values are written as \x escapes (docs/text-storage.md).
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/text936.h"
#include "features/workbench/distribution/letters.h"
#include "features/workbench/distribution/ranges.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void checkLetters(const std::string& name) {
    const std::string initials = qv::initialsText(name);
    check(initials.size() <= name.size(), "initials never grow");
    for (const char c : initials) check(static_cast<unsigned char>(c) < 0x80, "initials are ASCII");
    // A character without an initial (a four-byte one, the euro sign 0x80) is
    // passed over as a whole: put in front of a name it changes nothing.
    for (const char* none : {"\x94\x39\xFC\x36", "\x80", "\xFF", "\xA1\xB6"})
        check(qv::initialsText(std::string(none) + name) == qv::initialsText(name),
              "a character without an initial gives nothing");
    check(qv::initialsText(qv::toHalfWidth(name)) == initials, "initials read the half-width text");

    const std::string letter = qv::distributionLetter(name);
    const std::string folder = qv::letterFolderOf(name);
    check(letter.size() == (initials.empty() ? 0u : 1u), "letter is the first initial");
    if (!initials.empty()) {
        const char first = initials[0];
        const bool lower = first >= 'a' && first <= 'z';
        check(letter[0] == (lower ? static_cast<char>(first - 'a' + 'A') : first),
              "letter upper-cases");
    }
    check(folder.size() == 1 && ((folder[0] >= 'A' && folder[0] <= 'Z') || folder[0] == '#'),
          "folder is A-Z or #");
    check((folder == "#") != qv::isLetter(letter), "folder is the letter when it is one");

    // Every double-byte character of the name is looked up safely.
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        const char c = qv::pinyinInitial(static_cast<unsigned char>(name[i]),
                                         static_cast<unsigned char>(name[i + 1]));
        check(c == 0 || (c >= 'a' && c <= 'z'), "pinyin initial is a-z or none");
    }
}

int64_t someRows(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            return in.ConsumeIntegral<int64_t>();
        case 1:
            return in.ConsumeIntegralInRange<int64_t>(-1, 3);
        default:
            return in.ConsumeIntegralInRange<int64_t>(0, 100000);
    }
}

void checkRanges(FuzzedDataProvider& in, const std::string& box, const std::string& boxNow) {
    const qv::NumericScheme scheme = qv::numericSchemeOf(in.ConsumeBool());
    const int64_t rows = someRows(in);
    const std::optional<int64_t> count = qv::countOfText(box);
    check(!count || *count >= 1, "a count is at least 1");

    const std::optional<qv::RangePlan> plan = qv::planRun(scheme, rows, box);
    check(plan.has_value() == (count.has_value() && rows >= 0), "a plan needs a count and rows");
    if (!plan) return;
    if (scheme == qv::NumericScheme::kShare) {
        check(plan->size == qv::ceilingQuotient(rows, *count), "share size");
        check(plan->folders == (rows == 0 ? 1 : *count), "share folders");
    } else {
        check(plan->size == *count, "count size");
        check(plan->folders == qv::ceilingQuotient(rows, *count), "count folders");
    }

    // Up to 2^62 rows every bound fits in 64 bits; beyond, a bound that does
    // not fit gives no range, and whatever is given must still hold.
    const bool fits = rows <= (int64_t{1} << 62);

    // Any folder index: a range inside the plan, nothing outside it.
    const int64_t index = in.ConsumeIntegral<int64_t>();
    const std::optional<qv::RowRange> folder = qv::folderRange(*plan, index);
    check(!folder || (index >= 1 && index <= plan->folders), "no folder outside the plan");
    check(folder || !fits || index < 1 || index > plan->folders, "every folder of the plan");
    if (folder) qv::rangeFolderName(*folder);

    // A row of the table with the boxes unchanged lies in its share's folder.
    if (rows >= 1) {
        const int64_t row = in.ConsumeIntegralInRange<int64_t>(1, rows);
        const std::optional<qv::RowRange> range = qv::rowRange(*plan, row, box, rows);
        check(range.has_value() || !fits, "every row has a folder");
        if (!range) return;
        check(range->first <= row && row <= range->last, "the folder holds its row");
        const int64_t k = (row - 1) / plan->size + 1;
        check(qv::folderRange(*plan, k).has_value() && *qv::folderRange(*plan, k) == *range,
              "the row's folder was created");
    }
    // Any row with boxes and a table changed during the run: no fault.
    const int64_t anyRow = in.ConsumeIntegral<int64_t>();
    const std::optional<qv::RowRange> moved = qv::rowRange(*plan, anyRow, boxNow, someRows(in));
    if (moved) {
        check(anyRow >= 1 && moved->first <= anyRow, "a changed run keeps rows after their first");
        qv::rangeFolderName(*moved);
    }
    qv::perFolderLogLine(*plan, box);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string box = in.ConsumeRandomLengthString(24);
    const std::string boxNow = in.ConsumeRandomLengthString(24);
    const std::string name = in.ConsumeRandomLengthString(128);
    checkRanges(in, box, boxNow);
    checkLetters(name);
    checkLetters(in.ConsumeRemainingBytesAsString());
    return 0;
}
