// The rename workbench's file table: four text columns per row (path, name, new
// name, extension), the extension the row's file had when the row was loaded,
// and the selected row. The window shows this model in a virtual list view and
// every workbench command reads and writes it through the operations below.
//
// Rows are addressed by a 0-based index. Reading a cell outside the table gives
// the empty text and writing one does nothing, so a loop that read the row count
// before a nested command shrank the table meets empty rows, never a fault.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text936.h"

namespace qv {

// Column indexes of the file table.
enum FileColumn : int {
    kPathColumn = 0,       // directory of the entry, normally ending in "\"
    kNameColumn = 1,       // file name without extension, as loaded
    kNewNameColumn = 2,    // the name the rename run gives the file
    kExtensionColumn = 3,  // extension with its dot, or empty
};
constexpr int kFileColumnCount = 4;

struct FileRow {
    std::array<std::string, kFileColumnCount> cells;
    // The extension the file had when the row was loaded; it travels with the
    // row's cells, so the rename run finds the file after the extension cell
    // changed.
    std::string loadedExtension;
};

class FileTable {
public:
    int rowCount() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return kFileColumnCount; }

    // The text of a cell; the empty text outside the table.
    const std::string& cellText(int row, int column) const;
    // Writes a cell; nothing happens outside the table.
    void setCellText(int row, int column, std::string text);

    // The extension the row's file had when the row was loaded (empty outside
    // the table).
    const std::string& loadedExtension(int row) const;
    // The file the row was loaded from: path cell + name cell + loaded
    // extension. Empty outside the table.
    std::string sourceFile(int row) const;
    // The row's full name as loaded (name cell + loaded extension), and the
    // full name it is to get (new-name cell + extension cell), appended to
    // `out`; nothing outside the table.
    void appendLoadedName(int row, std::string& out) const;
    void appendNewName(int row, std::string& out) const;

    // The selected row, or -1 when none is.
    int selectedRow() const { return selected_; }
    // Selects a row; -1 or an index outside the table selects none.
    void setSelectedRow(int row);

    // Inserts a row before `row` (an index at or past the end appends, a
    // negative one inserts at the front) and returns its index. A selected row
    // at or after that place moves down with its texts.
    int insertRow(int row, FileRow texts);
    int appendRow(FileRow texts) { return insertRow(rowCount(), std::move(texts)); }
    // Replaces the texts of one row (all four cells and the loaded extension);
    // nothing happens outside the table. The selection stays.
    void replaceRow(int row, FileRow texts);
    // Deletes one row (nothing outside the table); deleting the selected row
    // leaves none selected.
    void deleteRow(int row);
    void deleteAllRows();
    void reserve(size_t rows) { rows_.reserve(rows); }

    // Puts the texts of the row that stood at order[k] into row k, for every k:
    // whole rows move (all four cells and the loaded extension), the selection
    // stays at its position. `order` must be a permutation of 0..rowCount()-1;
    // anything else leaves the table unchanged and returns false.
    bool reorderRows(const std::vector<int>& order);

private:
    bool inside(int row) const { return row >= 0 && row < rowCount(); }

    std::vector<FileRow> rows_;
    int selected_ = -1;
};

// What the platform knows of one entry of a path list. The window implements it
// with the path helpers (isPlainDirectory, fileNameOf, extensionOf); tests use a
// fake, so the table stays free of platform calls.
class EntryInspector {
public:
    virtual ~EntryInspector() = default;
    // True when the entry is a directory carrying the directory attribute only.
    virtual bool isPlainDirectory(const std::string& entry) const = 0;
    // The last component of the entry without its extension (empty for an
    // entry ending in "\").
    virtual std::string nameOf(const std::string& entry) const = 0;
    // The extension of the last component with its dot, or empty.
    virtual std::string extensionOf(const std::string& entry) const = 0;
};

// The name cell and the extension cell of an entry, as the path helpers give
// them with the shell's rules in code page 936, from the text alone (a loop
// over 100,000 entries must not pay a system call per entry and cell):
// - the last component begins after the last "\", "/" or ":" that is followed
//   by a character other than "\" and "/" (a trail byte 0x5C is no "\"), so a
//   component ending in "\" gives the empty name;
// - an extension is the text from the last "." on, where no "\" or space
//   follows that "."; the name is the last component without its own
//   extension, and the extension cell is the whole entry's;
// - the text ends at its first NUL byte, as a C string.
std::string entryNameOf(std::string_view entry);
std::string entryExtensionOf(std::string_view entry);

// The path cell of an entry: the entry itself for a plain directory, otherwise
// the entry up to and including its last "\" (a trail byte 0x5C does not count),
// or the empty text when it has none.
std::string pathCellOf(std::string_view entry, bool plainDirectory);

// The row loaded from an entry: path cell, name cell, the name again as new
// name, extension cell; the extension is also kept as the loaded extension.
FileRow rowOfEntry(std::string_view entry, bool plainDirectory, std::string name,
                   std::string extension);

// Fill and reload: replaces every row of the table by one row per entry, in
// list order. The selection is cleared.
void loadTable(FileTable& table, const TextList& entries, const EntryInspector& inspector);
// The same for entries that are files, no plain directory among them (a
// walk's result), with the name and extension cells from the text alone: the
// rows take the entries' texts over, each becoming its row's path cell.
void loadTableOfFiles(FileTable& table, TextList entries);

// The window caption: "Quorvane   [Rename：" + directory + "]".
std::string workbenchCaption(std::string_view directory);

// The title of the path column: "路径[" + row count + "]  Ps：文件名不能包含\ / : * ? " + a
// double quote + " < > |". The design-time title has no count between the brackets.
std::string pathColumnTitle(int rowCount);
std::string designPathColumnTitle();

// The quantity default for 编辑框26 after a fill or reload: "5", "10", "100",
// "1000" or "10000" for a row count of 2 to 6 decimal digits; nothing (the box
// keeps its text) for any other count.
std::optional<std::string> quantityDefault(long long rowCount);

}  // namespace qv
