/*
 * Implements the workbench's one-click rules on top of the byte-counting text helpers. Each
 * removal is a function of one text, built from find, left, right and middle calls that use
 * 1-based byte positions and -1 for "not found". The table rules wrap the removals in
 * rewriteNewNames, which passes every new-name cell through the rule, and wrap the affixes in
 * buildNewNames, which rebuilds the cell from the name cell. The extension rules write the
 * extension column directly and return the dot-prefixed box text for the caller to show.
 */
#include "features/workbench/rules.h"

#include <utility>

#include "base/text936.h"

namespace qv {

namespace {

// Applies a rule to the new-name cell of every row.
template <typename Rule>
void rewriteNewNames(FileTable& table, Rule rule) {
    // The row count is read once. Each new-name cell is read, passed through the rule and written
    // back, so a removal works on whatever earlier rules left.
    const int n = table.rowCount();
    for (int row = 0; row < n; ++row) {
        table.setCellText(row, kNewNameColumn, rule(table.cellText(row, kNewNameColumn)));
    }
}

// Builds the new-name cell of every row from its name cell.
template <typename Build>
void buildNewNames(FileTable& table, Build build) {
    const int n = table.rowCount();
    for (int row = 0; row < n; ++row) {
        // The source is the name column, not the new-name column, so running an affix twice gives
        // one affix.
        table.setCellText(row, kNewNameColumn, build(table.cellText(row, kNameColumn)));
    }
}

// The box with a "." in front unless its first byte is one; nothing when it
// already begins with a dot.
std::optional<std::string> dotPrefixed(std::string_view box) {
    if (!box.empty() && box.front() == '.') return std::nullopt;
    return "." + std::string(box);
}

}  // namespace

std::string withoutText(std::string_view s, std::string_view t) { return replaceAll(s, t, ""); }

std::string withoutLeftBytes(std::string_view s, int64_t n) {
    // Right (s, Length (s) - N); N <= 0 leaves s as it is (and keeps the
    // subtraction clear of overflow).
    if (n <= 0) return std::string(s);
    return rightOf(s, textLength(s) - n);
}

std::string withoutRightBytes(std::string_view s, int64_t n) {
    if (n <= 0) return std::string(s);
    // Keeps the first length - n bytes; n <= 0 returns early for the same reason as in
    // withoutLeftBytes.
    return leftOf(s, textLength(s) - n);
}

std::string beforeFirstMarker(std::string_view s, std::string_view marker) {
    // p is the 1-based position of the first marker, so leftOf takes the p - 1 bytes in front of
    // it. Example: "ab_cd" with "_" gives p = 3 and "ab".
    const int64_t p = findText(s, marker, 1);
    if (p == -1) return std::string();
    return leftOf(s, p - 1);
}

std::string afterLastMarker(std::string_view s, std::string_view marker) {
    const int64_t p = findLastText(s, marker);
    if (p == -1) return std::string();
    // The bytes after the marker number length - marker length - p + 1. Example: "ab_cd" with "_"
    // and p = 3 gives 5 - 1 - 3 + 1 = 2 bytes, "cd".
    return rightOf(s, textLength(s) - textLength(marker) - p + 1);
}

std::string withoutMiddle(std::string_view s, std::string_view left, std::string_view right) {
    const int64_t b = findText(s, left);
    if (b == -1) return std::string(s);
    const std::string front = leftOf(s, b - 1);
    // rest is s from the left marker on, so c is a position within rest. Example: "a[b]c" with "["
    // and "]" gives front "a", rest "[b]c" and c = 3. The kept tail is 4 - 3 - 1 + 1 = 1 byte,
    // "c", and the result is "ac".
    const std::string rest = rightOf(s, textLength(s) - textLength(front));
    const int64_t c = findLastText(rest, right);
    if (c == -1) return std::string(s);
    return front + rightOf(rest, textLength(rest) - c - textLength(right) + 1);
}

std::string middleAfterFirst(std::string_view s, std::string_view left, std::string_view right) {
    const int64_t p = findText(s, left, 1);
    if (p == -1) return std::string();
    // q is the first byte after the left marker and also where the search for the right marker
    // starts. Example: "a[b]c" gives p = 2, q = 3 and r = 4, so the middle is 1 byte, "b".
    const int64_t q = p + textLength(left);
    const int64_t r = findText(s, right, q);
    if (r == -1) return std::string();
    return middleOf(s, q, r - q);
}

std::string middleBeforeLast(std::string_view s, std::string_view left, std::string_view right) {
    const int64_t c = findLastText(s, right);
    if (c == -1) return std::string();
    // The search for the left marker is bounded by c, and d then moves past that marker, so the
    // middle runs from d for c - d bytes. Example: "a[b]c" gives c = 4 and d = 2 + 1 = 3, so the
    // middle is "b".
    int64_t d = findLastText(s, left, c);
    if (d == -1) return std::string();
    d += textLength(left);
    return middleOf(s, d, c - d);
}

std::string markerOfBox(std::string_view box) { return replaceAll(box, "#引号", "\""); }

void appendAffix(FileTable& table, std::string_view box20) {
    buildNewNames(table, [&](const std::string& name) { return name + std::string(box20); });
}

void prependAffix(FileTable& table, std::string_view box11) {
    buildNewNames(table, [&](const std::string& name) { return std::string(box11) + name; });
}

void encloseName(FileTable& table, std::string_view box10, std::string_view box9) {
    buildNewNames(table, [&](const std::string& name) {
        return std::string(box10) + name + std::string(box9);
    });
}

void resetNewNames(FileTable& table) {
    buildNewNames(table, [](const std::string& name) { return name; });
}

void removeTextRule(FileTable& table, std::string_view removeBox) {
    rewriteNewNames(table, [&](const std::string& s) { return withoutText(s, removeBox); });
}

void removeLeftRule(FileTable& table, std::string_view box12) {
    // The box is read as a number once, before the walk, and every row uses the same n.
    const int64_t n = numberOfText(box12);
    rewriteNewNames(table, [&](const std::string& s) { return withoutLeftBytes(s, n); });
}

void removeRightRule(FileTable& table, std::string_view box13) {
    const int64_t n = numberOfText(box13);
    rewriteNewNames(table, [&](const std::string& s) { return withoutRightBytes(s, n); });
}

void keepBeforeMarkerRule(FileTable& table, std::string_view box14) {
    rewriteNewNames(table, [&](const std::string& s) { return beforeFirstMarker(s, box14); });
}

void keepAfterMarkerRule(FileTable& table, std::string_view box15) {
    rewriteNewNames(table, [&](const std::string& s) { return afterLastMarker(s, box15); });
}

void removeMiddleRule(FileTable& table, std::string_view box16, std::string_view box17) {
    rewriteNewNames(table, [&](const std::string& s) { return withoutMiddle(s, box16, box17); });
}

void keepMiddleRule(FileTable& table, std::string_view box19, std::string_view box18) {
    // Both markers are converted once, so a "#引号" typed in a box matches a double quote in the
    // name.
    const std::string left = markerOfBox(box19);
    const std::string right = markerOfBox(box18);
    rewriteNewNames(table, [&](const std::string& s) { return middleAfterFirst(s, left, right); });
}

void keepMiddleFromEndRule(FileTable& table, std::string_view box22, std::string_view box21) {
    const std::string left = markerOfBox(box22);
    const std::string right = markerOfBox(box21);
    rewriteNewNames(table, [&](const std::string& s) { return middleBeforeLast(s, left, right); });
}

std::optional<std::string> setSelectedExtension(FileTable& table, std::string_view box23) {
    const int row = table.selectedRow();
    if (row < 0) return std::nullopt;
    std::optional<std::string> newBox = dotPrefixed(box23);
    // When the box already starts with a dot it is written as it is, and nullopt tells the caller
    // that the box keeps its text.
    table.setCellText(row, kExtensionColumn, newBox ? *newBox : std::string(box23));
    return newBox;
}

void clearSelectedExtension(FileTable& table) {
    const int row = table.selectedRow();
    if (row >= 0) table.setCellText(row, kExtensionColumn, std::string());
}

std::optional<std::string> setAllExtensions(FileTable& table, std::string_view box23) {
    // An empty box returns before the table is touched.
    if (box23.empty()) return std::nullopt;
    std::optional<std::string> newBox = dotPrefixed(box23);
    const std::string extension = newBox ? *newBox : std::string(box23);
    const int n = table.rowCount();
    for (int row = 0; row < n; ++row) table.setCellText(row, kExtensionColumn, extension);
    return newBox;
}

}  // namespace qv
