// Names built from a template ("按模板命名…"): literal text with tokens in braces.
//
//   {文件名}              the row's name cell
//   {新文件名}            the row's current new name
//   {序号}                the row's number, 1 for the first row
//   {序号:起始,位数}      the number from `起始` on, padded with zeros to `位数` digits
//   {修改日期:格式}       the file's last change, in local time
//   {创建日期:格式}       the file's creation, in local time
//   {拍摄日期:格式}       the photo's original date (Exif DateTimeOriginal)
//
// A format writes yyyy, MM, dd, HH, mm and ss as the year (four digits), month,
// day, hour, minute and second (two digits each); every other character that
// is not an ASCII letter is written as it is. "{{" and "}}" write a brace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/workbench/date_time_parts.h"
#include "features/workbench/file_table.h"

namespace qv {

enum class TemplateDate : uint8_t { kModified, kCreated, kTaken };

struct TemplatePiece {
    enum class Kind : uint8_t { kText, kName, kNewName, kNumber, kDate };
    Kind kind = Kind::kText;
    std::string text;                             // kText: the text; kDate: the format
    int64_t start = 1;                            // kNumber
    int digits = 1;                               // kNumber
    TemplateDate date = TemplateDate::kModified;  // kDate
};

struct NameTemplate {
    std::vector<TemplatePiece> pieces;
    bool uses(TemplateDate date) const;
};

struct TemplateParse {
    std::optional<NameTemplate> parsed;  // nothing: the template has a fault
    std::string reason;                  // the fault (code-page-936 text)
};

// The widest number padding a template may ask for.
constexpr int kTemplateMostDigits = 18;

TemplateParse parseNameTemplate(std::string_view text);

// What one row gives the template.
struct TemplateRow {
    std::string_view name;     // the name cell
    std::string_view newName;  // the new-name cell as it is
    size_t index = 0;          // 0 for the first row
    std::optional<DateTimeParts> modified, created, taken;
};

enum class TemplateOutcome : uint8_t {
    kBuilt,
    kNoPhotoDate,  // the template names the photo's date and the row has none
    kNoFileDate,   // the template names a file date the row does not have
};

struct BuiltName {
    TemplateOutcome outcome = TemplateOutcome::kBuilt;
    std::string name;  // kBuilt only
};

BuiltName buildTemplateName(const NameTemplate& tmpl, const TemplateRow& row);

// The dates of one row of the table, as the window reads them (only those the
// template uses are asked for).
class RowDates {
  public:
    virtual ~RowDates() = default;
    virtual std::optional<DateTimeParts> date(int row, TemplateDate which) = 0;
};

struct TemplateRun {
    size_t built = 0;
    size_t noPhotoDate = 0;  // rows that kept their new name: no photo date
    size_t noFileDate = 0;   // rows that kept their new name: no file date
};

// The template on every row: the new-name cell becomes the built name; a row
// without a date the template needs keeps its new name and is counted.
TemplateRun nameTemplateRule(FileTable& table, const NameTemplate& tmpl, RowDates& dates);

}  // namespace qv
