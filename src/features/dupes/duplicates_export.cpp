/*
 * Builds the CSV export of the duplicate groups and keeps a record of what the filter already did
 * to files. FileFates stores a fate and the file's stamp under each path key, and find answers
 * only while that stamp still matches. duplicatesCsv groups the listed table again for the run,
 * numbers the groups, and labels each member as leaving (still in the duplicates table), with its
 * recorded fate, or kept. Each text passes through utf8OfText and csvField, and appendRecord joins
 * the fields into one line.
 */
#include "features/dupes/duplicates_export.h"

#include <initializer_list>
#include <unordered_set>

#include "base/text936.h"
#include "base/text_codec.h"
#include "features/dupes/duplicate_grouping.h"
#include "fileops/move_plan.h"

namespace qv {

// The fixed texts of the last column, in the program's own text encoding. utf8OfText converts them
// when they are written.
const char kExportKept[] = "是";
const char kExportNotKept[] = "否";
const char kExportRecycled[] = "已放入回收站";

// Moves and links append their destination from `where`. A value outside the enum falls back to
// the recycled text.
std::string fateText(const FileFateRecord& record) {
    switch (record.fate) {
        case FileFate::kRecycled:
            return kExportRecycled;
        case FileFate::kMovedAside:
            return "已移动到 " + record.where;
        case FileFate::kLinked:
            return "已替换为硬链接，指向 " + record.where;
    }
    return kExportRecycled;
}

void FileFates::note(std::string_view path, const FileStamp& stamp, FileFate fate,
                     std::string where) {
    // A later note for the same path key replaces the earlier record entirely.
    FileFateRecord& record = records_[pathKey(path)];
    record.fate = fate;
    record.where = std::move(where);
    record.stamp = stamp;
}

void FileFates::forget(std::string_view path) { records_.erase(pathKey(path)); }

const FileFateRecord* FileFates::find(std::string_view path, const FileStamp& stamp) const {
    // Returns null when the path has no record or when its stamp differs from the one noted, so a
    // fate is never shown for another file that now sits at that path.
    if (records_.empty()) return nullptr;
    const auto it = records_.find(pathKey(path));
    if (it == records_.end() || !sameStamp(it->second.stamp, stamp)) return nullptr;
    return &it->second;
}

namespace {

const char* const kTitles[] = {"组号", "路径", "大小（字节）", "修改时间", "MD5", "保留"};

// Standard UTF-8 by code point range: one byte below 0x80, two below 0x800, three below 0x10000,
// otherwise four. Example: U+FFFD gives EF BF BD.
void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Commas go between the fields, each field is quoted by csvField, and the record ends with CR LF.
void appendRecord(std::string& out, std::initializer_list<std::string> fields) {
    bool first = true;
    for (const std::string& field : fields) {
        if (!first) out += ',';
        out += csvField(field);
        first = false;
    }
    out += "\r\n";
}

}  // namespace

std::string utf8OfText(std::string_view text) {
    std::string out;
    // Reserves one and a half times the input size to allow for multibyte growth.
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size();) {
        const DecodedChar c = decodeCharAt(text, i);
        if (c.length == 0) {
            // A character that cannot be decoded becomes U+FFFD and is skipped by the length
            // charLengthAt gives.
            appendUtf8(0xFFFD, out);
            i += charLengthAt(text, i);
        } else {
            appendUtf8(c.codePoint, out);
            i += c.length;
        }
    }
    return out;
}

std::string csvField(std::string_view utf8) {
    std::string out = "\"";
    if (!utf8.empty()) {
        const char first = utf8.front();
        // A field that starts with =, +, -, @, tab or CR gets a leading apostrophe, so a
        // spreadsheet reads it as text and not as a formula. Example: =1+1 is written as "'=1+1".
        if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' ||
            first == '\r')
            out += '\'';
    }
    for (char c : utf8) {
        // Quotes are doubled: a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string duplicatesCsv(const ListedTable& listed, std::uint32_t run,
                          const DuplicateTable& duplicates, const LocalTimeText& timeText,
                          const FileFates* fates) {
    // The listed rows that a row of the duplicates table still stands for.
    std::unordered_set<std::size_t> inTable;
    for (const DuplicateRow& row : duplicates) {
        // A row counts only when its index is in range and the listed row at that index still has
        // the same path and group key, so a table left from another listing marks nothing.
        if (row.listedRow < listed.size() && listed[row.listedRow].path == row.path &&
            groupKey(listed[row.listedRow]) == row.digest)
            inTable.insert(row.listedRow);
    }

    // A UTF-8 byte order mark comes before the header row.
    std::string out = "\xEF\xBB\xBF";
    out.reserve(64 + duplicates.size() * 160);
    appendRecord(out, {utf8OfText(kTitles[0]), utf8OfText(kTitles[1]), utf8OfText(kTitles[2]),
                       utf8OfText(kTitles[3]), utf8OfText(kTitles[4]), utf8OfText(kTitles[5])});
    const std::string kept = utf8OfText(kExportKept);
    const std::string notKept = utf8OfText(kExportNotKept);
    std::size_t group = 0;
    const std::string* lastDigest = nullptr;
    // The groups are rebuilt from the listed table, so members already taken out of the duplicates
    // table (the kept ones) still appear. The empty size function makes groupDuplicates use the
    // stamped sizes.
    const DuplicateTable members = groupDuplicates(listed, run, nullptr);
    for (const DuplicateRow& member : members) {
        // The group number rises whenever the digest differs from the previous member's. This
        // relies on groupDuplicates listing each group's rows together: digests A, A, B, B, B get
        // 1, 1, 2, 2, 2.
        if (lastDigest == nullptr || *lastDigest != member.digest) ++group;
        lastDigest = &member.digest;
        const ListedRow& file = listed[member.listedRow];
        std::string fate;
        // Order of precedence: a row still in the table is leaving, then a recorded fate whose
        // stamp matches, and otherwise the file is kept.
        if (inTable.count(member.listedRow) != 0) {
            fate = notKept;
        } else if (const FileFateRecord* record =
                       fates ? fates->find(file.path, file.stamp) : nullptr) {
            fate = utf8OfText(fateText(*record));
        } else {
            fate = kept;
        }
        appendRecord(
            out, {std::to_string(group), utf8OfText(file.path), std::to_string(file.stamp.size),
                  utf8OfText(timeText ? timeText(file.stamp.lastWrite) : std::string()),
                  utf8OfText(file.digest), std::move(fate)});
    }
    return out;
}

}  // namespace qv
