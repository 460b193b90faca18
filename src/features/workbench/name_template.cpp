/*
 * Turns a rename template into a list of pieces and builds each row's new name from them.
 * parseNameTemplate splits the text into literal text and brace tokens, checks every token and its
 * argument, and returns either a NameTemplate or a reason in Chinese. buildTemplateName fills one
 * row's name from those pieces. nameTemplateRule runs it over every row, writes the new-name cell
 * where a name could be built, and counts the rows that had no date. The text is stepped by
 * characters with charLengthAt, so a byte inside a two-byte character is never taken for a brace,
 * colon or comma.
 */
#include "features/workbench/name_template.h"

#include <utility>

#include "base/text936.h"

namespace qv {

namespace {

constexpr std::string_view kFullWidthColon = "\xA3\xBA";  // ：
constexpr std::string_view kFullWidthComma = "\xA3\xAC";  // ，

// The first ":" or "：" of a token, stepping by characters: position and length.
std::pair<size_t, size_t> colonOf(std::string_view token) {
    // Returns npos and 0 when the token has no colon, so token.substr(0, npos) makes the whole
    // token the name and hasArgument is false.
    for (size_t i = 0; i < token.size();) {
        const size_t length = charLengthAt(token, i);
        if (length == 1 && token[i] == ':') return {i, 1};
        if (token.substr(i, length) == kFullWidthColon) return {i, length};
        i += length;
    }
    return {std::string_view::npos, 0};
}

// A decimal integer with an optional "-", nothing else.
std::optional<int64_t> integerOf(std::string_view text) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    // An empty text or a lone "-" gives nothing. At most 15 digits keeps value * 10 well inside
    // int64_t, so the loop cannot overflow. "-07" gives -7, and "+7" or "7 " give nothing.
    if (i >= text.size() || text.size() - i > 15) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// Only ASCII spaces are removed; a full-width space stays part of the text.
std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

bool isAsciiLetterByte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr std::string_view kDateFields[] = {"yyyy", "MM", "dd", "HH", "mm", "ss"};

// The reason a date format is refused, or the empty text.
std::string formatFault(std::string_view format) {
    // Each ASCII letter must begin one of the six fields, matched case-sensitively in list order,
    // so "yyyy" is tried before the two-letter fields. "yyyyMMdd" passes, while "yyy" or
    // "yyyyMMddx" fail at the first unmatched letter. Other characters pass as literal text, but a
    // brace is refused. A format without any field is refused too.
    if (format.empty()) return "日期格式为空";
    bool field = false;
    for (size_t i = 0; i < format.size();) {
        const size_t length = charLengthAt(format, i);
        if (length == 1 && isAsciiLetterByte(format[i])) {
            bool known = false;
            for (std::string_view f : kDateFields) {
                if (format.substr(i, f.size()) == f) {
                    i += f.size();
                    known = field = true;
                    break;
                }
            }
            if (!known)
                return "无法识别的日期格式“" + std::string(format) +
                       "”：只能使用 yyyy MM dd HH mm ss";
            continue;
        }
        if (length == 1 && (format[i] == '{' || format[i] == '}'))
            return "日期格式“" + std::string(format) + "”中不能有花括号";
        i += length;
    }
    if (!field)
        return "日期格式“" + std::string(format) + "”中没有 yyyy MM dd HH mm ss 中的任何一项";
    return std::string();
}

// The sign comes before the zeros and the width counts digits only, so -5 at width 3 gives "-005"
// and year 987 at width 4 gives "0987". A value wider than the width is not cut.
void appendPadded(std::string& out, int64_t value, int width) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out.push_back('-');
    for (int k = static_cast<int>(digits.size()); k < width; ++k) out.push_back('0');
    out += digits;
}

void appendDate(std::string& out, std::string_view format, const DateTimeParts& t) {
    for (size_t i = 0; i < format.size();) {
        const size_t length = charLengthAt(format, i);
        // Relies on formatFault having accepted the format: every letter here begins a field, so a
        // two-letter run that is none of MM, dd, HH or mm must be "ss".
        if (length == 1 && isAsciiLetterByte(format[i])) {
            const std::string_view rest = format.substr(i);
            if (rest.substr(0, 4) == "yyyy") {
                appendPadded(out, t.year, 4);
                i += 4;
                continue;
            }
            const std::string_view two = rest.substr(0, 2);
            const int value = two == "MM"   ? t.month
                              : two == "dd" ? t.day
                              : two == "HH" ? t.hour
                              : two == "mm" ? t.minute
                                            : t.second;
            appendPadded(out, value, 2);
            i += 2;
            continue;
        }
        out.append(format.substr(i, length));
        i += length;
    }
}

// A parse carrying only the reason; parsed is left as a default-constructed TemplateParse leaves
// it.
TemplateParse fault(std::string reason) {
    TemplateParse parse;
    parse.reason = std::move(reason);
    return parse;
}

}  // namespace

// Lets nameTemplateRule skip asking for the date kinds the template never prints.
bool NameTemplate::uses(TemplateDate date) const {
    for (const TemplatePiece& piece : pieces)
        if (piece.kind == TemplatePiece::Kind::kDate && piece.date == date) return true;
    return false;
}

TemplateParse parseNameTemplate(std::string_view text) {
    if (text.empty()) return fault("模板为空");
    NameTemplate tmpl;
    std::string literal;
    // Gathers adjacent literal characters and escaped braces into one text piece. It runs before
    // each token and once at the end, so pieces keep their order in the text.
    auto flush = [&] {
        if (literal.empty()) return;
        TemplatePiece piece;
        piece.text = std::move(literal);
        tmpl.pieces.push_back(std::move(piece));
        literal.clear();
    };
    for (size_t i = 0; i < text.size();) {
        const size_t length = charLengthAt(text, i);
        // A multibyte character is always literal, even when one of its bytes has a brace's value.
        if (length > 1 || (text[i] != '{' && text[i] != '}')) {
            literal.append(text.substr(i, length));
            i += length;
            continue;
        }
        // A doubled brace stands for one literal brace: "{{序号}}" gives the text "{序号}", not a
        // number.
        if (i + 1 < text.size() && text[i + 1] == text[i]) {  // "{{" or "}}"
            literal.push_back(text[i]);
            i += 2;
            continue;
        }
        if (text[i] == '}') return fault("模板中的“}”没有配对的“{”");
        // A token: up to the next "}" (stepping by characters).
        size_t end = i + 1;
        // The token ends at its first single-byte "}", so no argument can contain "}".
        while (end < text.size() && !(charLengthAt(text, end) == 1 && text[end] == '}'))
            end += charLengthAt(text, end);
        if (end >= text.size()) return fault("模板中的“{”没有配对的“}”");
        const std::string_view token = text.substr(i + 1, end - i - 1);
        const std::string shown = "{" + std::string(token) + "}";
        // Only the name is trimmed. The argument is kept as written, so spaces in a date format
        // appear in the built name.
        const auto [colon, colonLength] = colonOf(token);
        const std::string name = trimmed(token.substr(0, colon));
        const bool hasArgument = colon != std::string_view::npos;
        const std::string argument =
            hasArgument ? std::string(token.substr(colon + colonLength)) : std::string();
        TemplatePiece piece;
        if (name == "文件名" || name == "新文件名") {
            if (hasArgument) return fault("标记 " + shown + " 不带参数，应写作 {" + name + "}");
            piece.kind =
                name == "文件名" ? TemplatePiece::Kind::kName : TemplatePiece::Kind::kNewName;
        } else if (name == "序号") {
            piece.kind = TemplatePiece::Kind::kNumber;
            if (hasArgument) {
                // A full-width comma works as ",". "{序号:3,2}" gives start 3 and 2 digits. "{序号:3}"
                // keeps 1 digit, and "{序号:3,}" fails because the empty digit count is no integer.
                std::string arg = replaceAll(argument, kFullWidthComma, ",");
                const size_t comma = arg.find(',');
                const std::optional<int64_t> start = integerOf(trimmed(arg.substr(0, comma)));
                std::optional<int64_t> digits = int64_t{1};
                if (comma != std::string::npos) digits = integerOf(trimmed(arg.substr(comma + 1)));
                if (!start || !digits)
                    return fault("标记 " + shown + " 有误：序号应写作 {序号} 或 {序号:起始,位数}");
                if (*digits < 1 || *digits > kTemplateMostDigits)
                    return fault("标记 " + shown + " 有误：位数应在 1 到 " +
                                 std::to_string(kTemplateMostDigits) + " 之间");
                piece.start = *start;
                piece.digits = static_cast<int>(*digits);
            }
        } else if (name == "修改日期" || name == "创建日期" || name == "拍摄日期") {
            piece.kind = TemplatePiece::Kind::kDate;
            piece.date = name == "修改日期"   ? TemplateDate::kModified
                         : name == "创建日期" ? TemplateDate::kCreated
                                              : TemplateDate::kTaken;
            if (!hasArgument)
                return fault("标记 " + shown + " 缺少日期格式，例如 {" + name + ":yyyyMMdd}");
            const std::string why = formatFault(argument);
            if (!why.empty()) return fault("标记 " + shown + " 有误：" + why);
            // The date format travels in the piece's text; appendDate reads it from there.
            piece.text = argument;
        } else {
            return fault("未知的标记 " + shown +
                         "：可用的标记有 {文件名} {新文件名} {序号} {修改日期:格式} "
                         "{创建日期:格式} {拍摄日期:格式}");
        }
        flush();
        tmpl.pieces.push_back(std::move(piece));
        i = end + 1;
    }
    flush();
    TemplateParse parse;
    parse.parsed = std::move(tmpl);
    return parse;
}

BuiltName buildTemplateName(const NameTemplate& tmpl, const TemplateRow& row) {
    BuiltName built;
    for (const TemplatePiece& piece : tmpl.pieces) {
        switch (piece.kind) {
            case TemplatePiece::Kind::kText:
                built.name += piece.text;
                break;
            case TemplatePiece::Kind::kName:
                built.name += row.name;
                break;
            case TemplatePiece::Kind::kNewName:
                built.name += row.newName;
                break;
            case TemplatePiece::Kind::kNumber:
                // The number is the start plus the row's 0-based index. With "{序号:3,2}", row 0
                // gets "03" and row 4 gets "07", whether or not earlier rows were built.
                appendPadded(built.name, piece.start + static_cast<int64_t>(row.index),
                             piece.digits);
                break;
            case TemplatePiece::Kind::kDate: {
                const std::optional<DateTimeParts>& date =
                    piece.date == TemplateDate::kModified  ? row.modified
                    : piece.date == TemplateDate::kCreated ? row.created
                                                           : row.taken;
                // A missing date empties the name and stops at once. The outcome tells a missing
                // photo date apart from a missing modified or created date, so the caller can
                // count the two separately.
                if (!date) {
                    built.outcome = piece.date == TemplateDate::kTaken
                                        ? TemplateOutcome::kNoPhotoDate
                                        : TemplateOutcome::kNoFileDate;
                    built.name.clear();
                    return built;
                }
                appendDate(built.name, piece.text, *date);
                break;
            }
        }
    }
    return built;
}

TemplateRun nameTemplateRule(FileTable& table, const NameTemplate& tmpl, RowDates& dates) {
    TemplateRun run;
    const bool modified = tmpl.uses(TemplateDate::kModified);
    const bool created = tmpl.uses(TemplateDate::kCreated);
    const bool taken = tmpl.uses(TemplateDate::kTaken);
    const int n = table.rowCount();
    // n is read once before the loop. A row with no name built keeps its new-name cell unchanged
    // and adds to one of the two counters; each row adds to exactly one counter of the run.
    for (int row = 0; row < n; ++row) {
        TemplateRow input;
        input.name = table.cellText(row, kNameColumn);
        input.newName = table.cellText(row, kNewNameColumn);
        input.index = static_cast<size_t>(row);
        // The dates are asked only for the kinds the template uses, so a template without any date
        // token never calls dates.date.
        if (modified) input.modified = dates.date(row, TemplateDate::kModified);
        if (created) input.created = dates.date(row, TemplateDate::kCreated);
        if (taken) input.taken = dates.date(row, TemplateDate::kTaken);
        BuiltName built = buildTemplateName(tmpl, input);
        switch (built.outcome) {
            case TemplateOutcome::kBuilt:
                table.setCellText(row, kNewNameColumn, std::move(built.name));
                ++run.built;
                break;
            case TemplateOutcome::kNoPhotoDate:
                ++run.noPhotoDate;
                break;
            case TemplateOutcome::kNoFileDate:
                ++run.noFileDate;
                break;
        }
    }
    return run;
}

}  // namespace qv
