#include "features/workbench/file_table.h"

#include <utility>

namespace qv {

namespace {

const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

// The part of the path title after the row count.
std::string pathTitleWith(std::string_view count) {
    std::string title = "路径[";
    title.append(count);
    title += "]  Ps：文件名不能包含\\ / : * ? \" < > |";
    return title;
}

// The entry as a C string sees it: up to its first NUL byte.
std::string_view cString(std::string_view text) { return text.substr(0, text.find('\0')); }

// Where the cells of an entry (as a C string sees it) lie, found in one pass
// over it by characters: the path cell is the first pathLength bytes, the
// name cell runs from nameStart to nameEnd, the extension cell from
// extensionStart to the end. The last component begins after the last "\",
// "/" or ":" followed by a character that is none of "\" and "/"; the
// extension at the last "." after which no "\" or space follows.
struct EntryParts {
    size_t pathLength;
    size_t nameStart;
    size_t nameEnd;
    size_t extensionStart;
};

EntryParts entryPartsOf(std::string_view s) {
    size_t lastBackslash = std::string_view::npos;
    size_t component = 0;   // where the last component begins
    size_t dot = s.size();  // where the extension begins (none: the end)
    size_t lastChar = s.size();
    for (size_t i = 0; i < s.size(); i += charLengthAt(s, i)) {
        const char c = s[i];
        lastChar = i;
        if (c == '\\') {
            lastBackslash = i;
            dot = s.size();
        } else if (c == ' ') {
            dot = s.size();
        } else if (c == '.') {
            dot = i;
        }
        if ((c == '\\' || c == '/' || c == ':') && i + 1 < s.size() && s[i + 1] != '\\' &&
            s[i + 1] != '/') {
            component = i + 1;
        }
    }
    EntryParts parts;
    parts.pathLength = lastBackslash == std::string_view::npos ? 0 : lastBackslash + 1;
    parts.extensionStart = dot;
    // A last component ending in "\\" has no name; otherwise the name is the
    // component up to its extension (the entry's, when it lies inside it).
    const bool endsInBackslash = lastChar + 1 == s.size() && s[lastChar] == '\\';
    parts.nameStart = endsInBackslash ? s.size() : component;
    parts.nameEnd = endsInBackslash ? s.size() : (dot >= component ? dot : s.size());
    return parts;
}

}  // namespace

std::string entryNameOf(std::string_view entry) {
    const std::string_view text = cString(entry);
    const EntryParts parts = entryPartsOf(text);
    return std::string(text.substr(parts.nameStart, parts.nameEnd - parts.nameStart));
}

std::string entryExtensionOf(std::string_view entry) {
    const std::string_view text = cString(entry);
    return std::string(text.substr(entryPartsOf(text).extensionStart));
}

const std::string& FileTable::cellText(int row, int column) const {
    if (!inside(row) || column < 0 || column >= kFileColumnCount) return emptyText();
    return rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
}

void FileTable::setCellText(int row, int column, std::string text) {
    if (!inside(row) || column < 0 || column >= kFileColumnCount) return;
    rows_[static_cast<size_t>(row)].cells[static_cast<size_t>(column)] = std::move(text);
}

const std::string& FileTable::loadedExtension(int row) const {
    if (!inside(row)) return emptyText();
    return rows_[static_cast<size_t>(row)].loadedExtension;
}

std::string FileTable::sourceFile(int row) const {
    std::string file = cellText(row, kPathColumn);
    appendLoadedName(row, file);
    return file;
}

namespace {

void appendBoth(std::string& out, const std::string& a, const std::string& b) {
    out.reserve(out.size() + a.size() + b.size());
    out.append(a).append(b);
}

}  // namespace

void FileTable::appendLoadedName(int row, std::string& out) const {
    if (!inside(row)) return;
    const FileRow& r = rows_[static_cast<size_t>(row)];
    appendBoth(out, r.cells[kNameColumn], r.loadedExtension);
}

void FileTable::appendNewName(int row, std::string& out) const {
    if (!inside(row)) return;
    const FileRow& r = rows_[static_cast<size_t>(row)];
    appendBoth(out, r.cells[kNewNameColumn], r.cells[kExtensionColumn]);
}

void FileTable::setSelectedRow(int row) { selected_ = inside(row) ? row : -1; }

int FileTable::insertRow(int row, FileRow texts) {
    if (row < 0) row = 0;
    if (row > rowCount()) row = rowCount();
    rows_.insert(rows_.begin() + row, std::move(texts));
    if (selected_ >= row) ++selected_;
    return row;
}

void FileTable::replaceRow(int row, FileRow texts) {
    if (inside(row)) rows_[static_cast<size_t>(row)] = std::move(texts);
}

void FileTable::deleteRow(int row) {
    if (!inside(row)) return;
    rows_.erase(rows_.begin() + row);
    if (selected_ == row) {
        selected_ = -1;
    } else if (selected_ > row) {
        --selected_;
    }
}

void FileTable::deleteAllRows() {
    rows_.clear();
    selected_ = -1;
}

bool FileTable::reorderRows(const std::vector<int>& order) {
    if (order.size() != rows_.size()) return false;
    std::vector<bool> seen(rows_.size(), false);
    for (int from : order) {
        if (!inside(from) || seen[static_cast<size_t>(from)]) return false;
        seen[static_cast<size_t>(from)] = true;
    }
    std::vector<FileRow> moved;
    moved.reserve(rows_.size());
    for (int from : order) moved.push_back(std::move(rows_[static_cast<size_t>(from)]));
    rows_ = std::move(moved);
    return true;
}

std::string pathCellOf(std::string_view entry, bool plainDirectory) {
    if (plainDirectory) return std::string(entry);
    const int64_t lastBackslash = findLastText(entry, "\\");
    if (lastBackslash < 0) return std::string();
    return leftOf(entry, lastBackslash);
}

FileRow rowOfEntry(std::string_view entry, bool plainDirectory, std::string name,
                   std::string extension) {
    FileRow row;
    row.cells[kPathColumn] = pathCellOf(entry, plainDirectory);
    row.cells[kNewNameColumn] = name;
    row.cells[kNameColumn] = std::move(name);
    row.cells[kExtensionColumn] = extension;
    row.loadedExtension = std::move(extension);
    return row;
}

void loadTable(FileTable& table, const TextList& entries, const EntryInspector& inspector) {
    table.deleteAllRows();
    table.reserve(entries.size());
    for (const std::string& entry : entries) {
        table.appendRow(rowOfEntry(entry, inspector.isPlainDirectory(entry),
                                   inspector.nameOf(entry), inspector.extensionOf(entry)));
    }
}

void loadTableOfFiles(FileTable& table, TextList entries) {
    table.deleteAllRows();
    table.reserve(entries.size());
    for (std::string& entry : entries) {
        const std::string_view text = cString(entry);
        const EntryParts parts = entryPartsOf(text);
        std::string name(text.substr(parts.nameStart, parts.nameEnd - parts.nameStart));
        std::string extension(text.substr(parts.extensionStart));
        // The path cell reads the whole entry (pathCellOf), past a NUL byte too.
        entry.resize(text.size() == entry.size() ? parts.pathLength
                                                 : pathCellOf(entry, false).size());
        FileRow row;
        row.cells[kPathColumn] = std::move(entry);
        row.cells[kNewNameColumn] = name;
        row.cells[kNameColumn] = std::move(name);
        row.cells[kExtensionColumn] = extension;
        row.loadedExtension = std::move(extension);
        table.appendRow(std::move(row));
    }
}

std::string workbenchCaption(std::string_view directory) {
    std::string caption = "Quorvane   [Rename：";
    caption.append(directory);
    caption += "]";
    return caption;
}

std::string pathColumnTitle(int rowCount) { return pathTitleWith(std::to_string(rowCount)); }

std::string designPathColumnTitle() { return pathTitleWith(""); }

std::optional<std::string> quantityDefault(long long rowCount) {
    if (rowCount < 10) return std::nullopt;
    if (rowCount < 100) return std::string("5");
    if (rowCount < 1000) return std::string("10");
    if (rowCount < 10000) return std::string("100");
    if (rowCount < 100000) return std::string("1000");
    if (rowCount < 1000000) return std::string("10000");
    return std::nullopt;
}

}  // namespace qv
