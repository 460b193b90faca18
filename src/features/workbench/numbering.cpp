/*
 * Carries out the numbering schemes. A scheme's pad width comes straight from its enum value. Each
 * number handed out reads the start box, works out the box's next text and pads the current value.
 * `numberRows` passes that box text from row to row, so each row reads what the row before it
 * wrote.
 */
#include "features/workbench/numbering.h"

#include <climits>
#include <cstdint>

#include "base/text936.h"

namespace qv {

NumberingScheme selectedScheme(const std::array<bool, kNumberingSchemeCount>& checked) {
    for (int i = 0; i < kNumberingSchemeCount; ++i) {
        // The lowest checked index wins, and any later checked button is ignored.
        if (checked[static_cast<size_t>(i)]) return static_cast<NumberingScheme>(i);
    }
    return NumberingScheme::kNone;
}

int padWidthOf(NumberingScheme scheme) {
    if (scheme == NumberingScheme::kNone) return 0;
    // The enum values run from 0, so kIII (2) pads to 3 and kV (4) pads to 5.
    return static_cast<int>(scheme) + 1;
}

std::string startBoxResetText(NumberingScheme scheme) {
    const int width = padWidthOf(scheme);
    if (width == 0) return std::string();
    // For width 3 this gives "00" followed by "1", which is "001".
    return std::string(static_cast<size_t>(width - 1), '0') + "1";
}

SequenceNumber nextSequenceNumber(NumberingScheme scheme, std::string_view box) {
    SequenceNumber result;
    const int width = padWidthOf(scheme);
    if (width == 0) return result;
    const int64_t n = numberOfText(box);
    // The box is written as a plain decimal for every value: a real-number text
    // with 13 significant digits would turn 10^13 into "1e+13", which reads back
    // as 1. At the top of the range the count stays where it is.
    const int64_t next = n == INT64_MAX ? n : n + 1;
    result.nextBox = std::to_string(next);
    // The value is padded but never cut. With n = 7 under scheme III the text becomes "007" and
    // the box "8"; with n = 12345 the text stays "12345".
    result.text = std::to_string(n);
    if (result.text.size() < static_cast<size_t>(width)) {
        result.text.insert(0, static_cast<size_t>(width) - result.text.size(), '0');
    }
    return result;
}

NumberingPattern numberSpaceName() { return {" ", true, ""}; }

NumberingPattern numberDotName() { return {".", true, ""}; }

NumberingPattern numberSeparatorName(std::string_view box6) {
    return {std::string(box6), true, ""};
}

NumberingPattern numberEnclosedName(std::string_view box7, std::string_view box8) {
    return {std::string(box7), true, std::string(box8)};
}

NumberingPattern numberOnly(std::string_view box) { return {std::string(box), false, ""}; }

std::optional<std::string> numberRows(FileTable& table, NumberingScheme scheme,
                                      std::string_view startBox, const NumberingPattern& pattern) {
    const int n = table.rowCount();
    std::optional<std::string> box;
    for (int row = 0; row < n; ++row) {
        // Only the first row parses `startBox`. Each later row reads the plain decimal that the
        // row before it left in `box`.
        SequenceNumber number = nextSequenceNumber(scheme, box ? std::string_view(*box) : startBox);
        // Under kNone no next box comes back and the number text is empty. Every row then reads
        // `startBox`, and its new name is only the pattern's parts around the name cell.
        if (number.nextBox) box = std::move(number.nextBox);
        std::string newName = std::move(number.text);
        newName += pattern.between;
        if (pattern.withName) newName += table.cellText(row, kNameColumn);
        newName += pattern.after;
        table.setCellText(row, kNewNameColumn, std::move(newName));
    }
    return box;
}

}  // namespace qv
