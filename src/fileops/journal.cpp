/*
 * Writes and reads the journal lines that journal.h describes. Each writer builds a record, and
 * beginLine and endLine wrap it with an eight-digit CRC-32 filled in place before the line feed.
 * Paths are escaped byte by byte as mustEscape decides, and decodePath reverses that while
 * refusing anything the writer would never produce. Reading goes through walkJournalLines, which
 * checks each checksum with checkedJournalRecord and hands the record to applyRecord; applyRecord
 * splits it with Fields and fills the Journal, refusing any record whose form, order or references
 * are wrong. readJournal turns a walk whose header failed into an empty journal with every line
 * counted as damaged.
 */
#include "fileops/journal.h"

#include <array>

namespace qv {

namespace {

// The second field of the H record must equal this exactly; journalHeader writes it.
constexpr std::string_view kMagic = "QVJ1";

// Builds the 256-entry lookup for the byte-at-a-time CRC-32: entry i is i put through eight
// single-bit steps.
std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

uint32_t crc32Of(std::string_view bytes) {
    // Built once, on the first call.
    static const std::array<uint32_t, 256> table = makeCrcTable();
    // Starts from all ones and inverts at the end, so an empty input gives 0.
    uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

// These bytes may not appear raw in a path field. Blanks and control bytes would split a record,
// and "%" starts an escape. "-" alone means no path, so escaping every "-" keeps a real path from
// reading as none.
bool mustEscape(unsigned char b) { return b < 0x21 || b == '%' || b == '-' || b == 0x7F; }

// Returns 0 to 15, or -1. upperOnly refuses a-f, since path escapes are written in upper case
// only.
int hexValue(char c, bool upperOnly) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (!upperOnly && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A path field: "-" gives an empty path (allowed only where `mayBeNone`).
std::optional<std::string> decodePath(std::string_view field, bool mayBeNone) {
    // "-" counts only as the whole field: from and to in an M record must not be none, but temp
    // may.
    if (field == "-") {
        if (!mayBeNone) return std::nullopt;
        return std::string();
    }
    // appendPathField never writes an empty field; it writes "-" for an empty path.
    if (field.empty()) return std::nullopt;
    std::string path;
    path.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(field[i]);
        if (b == '%') {
            // Two digits must follow the "%": for a trailing "%2", i + 2 equals the size and the
            // field is refused.
            if (i + 2 >= field.size()) return std::nullopt;
            const int hi = hexValue(field[i + 1], true), lo = hexValue(field[i + 2], true);
            if (hi < 0 || lo < 0) return std::nullopt;
            path += static_cast<char>(hi * 16 + lo);
            // Skips the two digits just consumed.
            i += 2;
        } else if (mustEscape(b)) {
            return std::nullopt;
        } else {
            path += static_cast<char>(b);
        }
    }
    return path;
}

std::optional<uint64_t> decodeNumber(std::string_view field) {
    // At most 15 digits, so n * 10 cannot overflow 64 bits. Leading zeros are refused so that each
    // number has one spelling, the one appendDecimal and std::to_string write.
    if (field.empty() || field.size() > 15) return std::nullopt;
    if (field.size() > 1 && field[0] == '0') return std::nullopt;
    uint64_t n = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > kJournalMaxMoves) return std::nullopt;
    return n;
}

// The parts of a record between its separators. The longest record has 7
// fields: the parts past 8 are counted, not kept (no record has that many).
class Fields {
  public:
    // Splits at every separator, so "a  b" gives three parts with an empty middle one, and an
    // empty record gives one empty part; count_ is therefore at least 1.
    Fields(std::string_view record, char separator) {
        size_t at = 0;
        while (true) {
            const size_t next = record.find(separator, at);
            // Only the first kKept parts are stored. An index below kKept but past size() reads an
            // empty view.
            if (count_ < kKept)
                parts_[count_] =
                    record.substr(at, next == std::string_view::npos ? record.npos : next - at);
            ++count_;
            if (next == std::string_view::npos) break;
            at = next + 1;
        }
    }
    size_t size() const { return count_; }
    std::string_view operator[](size_t i) const { return parts_[i]; }

  private:
    static constexpr size_t kKept = 8;
    std::array<std::string_view, kKept> parts_;
    size_t count_ = 0;
};

// Tries each kind through operationKindName, so one table serves both for writing the names and
// for reading them.
std::optional<OperationKind> kindOfName(std::string_view name) {
    for (OperationKind kind :
         {OperationKind::kRename, OperationKind::kLetters, OperationKind::kNumbers,
          OperationKind::kUndo, OperationKind::kMoveAside, OperationKind::kLinks,
          OperationKind::kUnlinks}) {
        if (operationKindName(kind) == name) return kind;
    }
    return std::nullopt;
}

// Applies one record whose checksum was right; false when it cannot be trusted.
// "<index>:<size>:<time>" or "d:<index>", lower-case hexadecimal.
std::optional<uint64_t> decodeHex(std::string_view text) {
    // Up to 16 digits fit in 64 bits.
    if (text.empty() || text.size() > 16) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        const int v = hexValue(c, false);
        // hexValue accepts upper case here, so upper case is refused separately: "1F" fails while
        // "1f" gives 31.
        if (v < 0 || (c >= 'A' && c <= 'F')) return std::nullopt;
        value = value * 16 + static_cast<uint64_t>(v);
    }
    return value;
}

std::optional<MovedFileId> decodeIdentity(std::string_view field) {
    MovedFileId file;
    const Fields parts(field, ':');
    // A folder's identity carries only its index: "d:1a" gives a folder with index 26.
    if (parts.size() == 2 && parts[0] == "d") {
        const std::optional<uint64_t> index = decodeHex(parts[1]);
        if (!index) return std::nullopt;
        file.folder = true;
        file.index = *index;
        return file;
    }
    // A file's identity: "1a:400:0" gives index 26, size 1024 and writeTime 0.
    if (parts.size() != 3) return std::nullopt;
    const std::optional<uint64_t> index = decodeHex(parts[0]), size = decodeHex(parts[1]),
                                  time = decodeHex(parts[2]);
    if (!index || !size || !time) return std::nullopt;
    file.index = *index;
    file.size = *size;
    file.writeTime = *time;
    return file;
}

void appendHex(std::string& out, uint64_t value) {
    char digits[16];
    size_t n = 0;
    // The do-while still writes "0" for zero. Digits are gathered lowest first and copied out
    // reversed, so 255 gives "ff".
    do {
        digits[n++] = kHexLower[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (n > 0) out += digits[--n];
}

void appendDecimal(std::string& out, uint64_t value) {
    char digits[20];
    size_t n = 0;
    // The same as appendHex in base 10; 20 digits hold the largest uint64_t.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) out += digits[--n];
}

bool applyRecord(Journal& journal, std::string_view record, bool firstLine) {
    const Fields f(record, ' ');
    // f[0] always exists, and the record must begin with a one-letter tag.
    if (f[0].size() != 1) return false;
    const char letter = f[0][0];
    // The header must be the first record and only the first: an H later on, or any other letter
    // first, is refused.
    if (firstLine != (letter == 'H')) return false;
    switch (letter) {
        case 'H': {
            if (f.size() != 4 || f[1] != kMagic) return false;
            const std::optional<OperationKind> kind = kindOfName(f[2]);
            // The run id must be 1 to 16 upper-case hexadecimal digits.
            if (!kind || f[3].empty() || f[3].size() > 16) return false;
            for (char c : f[3])
                if (hexValue(c, true) < 0) return false;
            journal.valid = true;
            journal.kind = *kind;
            journal.runId = std::string(f[3]);
            return true;
        }
        case 'M': {
            // Five fields, or six with the moved file's identity; a bad identity refuses the whole
            // record.
            if (f.size() != 5 && f.size() != 6) return false;
            std::optional<MovedFileId> file;
            if (f.size() == 6) {
                file = decodeIdentity(f[5]);
                if (!file) return false;
            }
            const std::optional<uint64_t> n = decodeNumber(f[1]);
            std::optional<std::string> from = decodePath(f[2], false);
            std::optional<std::string> temp = decodePath(f[3], true);
            std::optional<std::string> to = decodePath(f[4], false);
            if (!n || !from || !temp || !to) return false;
            // A second M with the same number is refused instead of overwriting the first.
            const auto [at, added] = journal.moves.try_emplace(*n);
            if (!added) return false;
            JournalMove& move = at->second;
            move.from = std::move(*from);
            move.temp = std::move(*temp);
            move.to = std::move(*to);
            move.file = file;
            return true;
        }
        case 'L': {
            // A link of the duplicate filter: its own reader takes its fields;
            // here it only belongs to the plan.
            if (f.size() != 7 ||
                (journal.kind != OperationKind::kLinks && journal.kind != OperationKind::kUnlinks))
                return false;
            // Only the move number is checked; the other fields are left to the filter's own
            // reader.
            return decodeNumber(f[1]).has_value();
        }
        case 'E': {
            // A second E is refused, because planCount already holds a value, even if that value
            // is 0.
            if (f.size() != 2 || journal.planCount) return false;
            const std::optional<uint64_t> n = decodeNumber(f[1]);
            if (!n) return false;
            journal.planCount = *n;
            return true;
        }
        case 'F': {
            if (f.size() != 2) return false;
            std::optional<std::string> folder = decodePath(f[1], false);
            if (!folder) return false;
            // Folders are kept in the order read, duplicates included.
            journal.folders.push_back(std::move(*folder));
            return true;
        }
        case 'P':
        case 'D':
        case 'R': {
            if (f.size() != 1) return false;
            // Any of these marks shows the run got past its plan, which started() tests through
            // progress.
            journal.progress = true;
            (letter == 'P'   ? journal.phaseOneDone
             : letter == 'D' ? journal.done
                             : journal.rolledBack) = true;
            return true;
        }
        case 'K':
        case 'X':
        case 'B':
        case 'S': {
            // A move aside notes the file at its new place with its K.
            const bool landed =
                f.size() == 3 && letter == 'K' && journal.kind == OperationKind::kMoveAside;
            // Two fields, or for a move aside's K a third field that must decode as an identity;
            // here only its form is checked.
            if (f.size() != 2 && !(landed && decodeIdentity(f[2]))) return false;
            const std::optional<uint64_t> n = decodeNumber(f[1]);
            if (!n) return false;
            // Link runs have no M records to look the number up in, and only K and X are allowed
            // for them.
            if (journal.kind == OperationKind::kLinks || journal.kind == OperationKind::kUnlinks) {
                // A link made or not: its own reader places it.
                if (letter != 'K' && letter != 'X') return false;
                journal.progress = true;
                return true;
            }
            const auto it = journal.moves.find(*n);
            // A mark for a move that no M record named is counted as damage.
            if (it == journal.moves.end()) return false;
            JournalMove& move = it->second;
            // A file stuck under a temporary name needs one.
            if (letter == 'S' && move.temp.empty()) return false;
            journal.progress = true;
            (letter == 'K'   ? move.done
             : letter == 'X' ? move.failed
             : letter == 'B' ? move.goingBack
                             : move.stuck) = true;
            return true;
        }
        default:
            // An unknown letter counts as damage.
            return false;
    }
}

}  // namespace

std::string_view operationKindName(OperationKind kind) {
    switch (kind) {
        case OperationKind::kRename:
            return "rename";
        case OperationKind::kLetters:
            return "letters";
        case OperationKind::kNumbers:
            return "numbers";
        case OperationKind::kUndo:
            return "undo";
        case OperationKind::kMoveAside:
            return "aside";
        case OperationKind::kLinks:
            return "links";
        case OperationKind::kUnlinks:
            return "unlinks";
    }
    // Reached only for a value outside the enumerators, which is then named "rename".
    return "rename";
}

bool isDuplicateFilterKind(OperationKind kind) {
    return kind == OperationKind::kMoveAside || kind == OperationKind::kLinks ||
           kind == OperationKind::kUnlinks;
}

namespace {

// A line is written in place: room for the checksum, the record, then the
// checksum of what was written after it.
size_t beginLine(std::string& out) {
    // Eight placeholder digits and a blank; the returned offset, where the record starts, is what
    // endLine needs.
    out.append("00000000 ");
    return out.size();
}

void endLine(std::string& out, size_t recordStart) {
    // The checksum covers only the record, not the prefix or the line feed, as
    // checkedJournalRecord expects.
    const uint32_t crc = crc32Of(std::string_view(out).substr(recordStart));
    // Nibble i goes i places left of the last digit, so 0x1234abcd is written as "1234abcd", most
    // significant digit first.
    for (size_t i = 0; i < 8; ++i) out[recordStart - 2 - i] = kHexLower[(crc >> (4 * i)) & 0xF];
    out += '\n';
}

void appendPathField(std::string& out, std::string_view path) {
    // Every "-" inside a real path is escaped, so a path that is just "-" is written "%2D" and
    // never reads back as none.
    if (path.empty()) {
        out += '-';
        return;
    }
    for (char c : path) {
        const unsigned char b = static_cast<unsigned char>(c);
        // For example, "a b" becomes "a%20b".
        if (mustEscape(b)) {
            out += '%';
            out += kHexUpper[b >> 4];
            out += kHexUpper[b & 0xF];
        } else {
            out += c;
        }
    }
}

void appendFileField(std::string& out, const MovedFileId& file) {
    if (file.folder) {
        out += "d:";
        appendHex(out, file.index);
        return;
    }
    appendHex(out, file.index);
    out += ':';
    appendHex(out, file.size);
    out += ':';
    appendHex(out, file.writeTime);
}

}  // namespace

std::string journalLine(std::string_view record) {
    std::string line;
    // Nine bytes of prefix plus the line feed.
    line.reserve(record.size() + 10);
    const size_t start = beginLine(line);
    line += record;
    endLine(line, start);
    return line;
}

std::string journalPathField(std::string_view path) {
    std::string field;
    field.reserve(path.size());
    appendPathField(field, path);
    return field;
}

std::string journalHeader(OperationKind kind, std::string_view runId) {
    std::string record = "H ";
    record += kMagic;
    record += ' ';
    record += operationKindName(kind);
    record += ' ';
    record += runId;
    return journalLine(record);
}

bool sameFile(const MovedFileId& a, const MovedFileId& b) {
    if (a.folder != b.folder) return false;
    // An index of 0 is unknown and agrees with any index: {0, size 5, time 9} and {7, size 5, time
    // 9} may be one file.
    if (a.index != 0 && b.index != 0 && a.index != b.index) return false;
    return a.folder || (a.size == b.size && a.writeTime == b.writeTime);
}

void appendJournalMove(std::string& out, uint64_t n, std::string_view from,
                       std::string_view temp, std::string_view to,
                       const std::optional<MovedFileId>& file) {
    // Appends straight to out, so a plan of many moves builds up in one buffer.
    const size_t start = beginLine(out);
    out += "M ";
    appendDecimal(out, n);
    out += ' ';
    appendPathField(out, from);
    out += ' ';
    appendPathField(out, temp);
    out += ' ';
    appendPathField(out, to);
    if (file) {
        out += ' ';
        appendFileField(out, *file);
    }
    endLine(out, start);
}

std::string journalMove(uint64_t n, std::string_view from, std::string_view temp,
                        std::string_view to, const std::optional<MovedFileId>& file) {
    std::string line;
    appendJournalMove(line, n, from, temp, to, file);
    return line;
}

std::string journalFileField(const MovedFileId& file) {
    std::string field;
    appendFileField(field, file);
    return field;
}

std::optional<MovedFileId> journalFileOf(std::string_view field) { return decodeIdentity(field); }

std::optional<std::string> journalPathOf(std::string_view field, bool mayBeNone) {
    return decodePath(field, mayBeNone);
}

std::optional<uint64_t> journalNumberOf(std::string_view field) { return decodeNumber(field); }

std::optional<std::string_view> checkedJournalRecord(std::string_view line) {
    // A line needs eight digits, a blank and at least one record byte.
    if (line.size() <= 9 || line[8] != ' ') return std::nullopt;
    uint32_t crc = 0;
    for (size_t i = 0; i < 8; ++i) {
        const int v = hexValue(line[i], false);
        // Lower case only, as endLine writes it.
        if (v < 0 || (line[i] >= 'A' && line[i] <= 'F')) return std::nullopt;
        crc = crc * 16 + static_cast<uint32_t>(v);
    }
    const std::string_view record = line.substr(9);
    if (crc != crc32Of(record)) return std::nullopt;
    return record;
}

// std::to_string writes decimal with no leading zeros, the one spelling decodeNumber accepts.
std::string journalPlanEnd(uint64_t count) { return journalLine("E " + std::to_string(count)); }

std::string journalFolder(std::string_view folder) {
    return journalLine("F " + journalPathField(folder));
}

std::string journalMark(char mark) { return journalLine(std::string(1, mark)); }

std::string journalItemMark(char mark, uint64_t n) {
    return journalLine(std::string(1, mark) + " " + std::to_string(n));
}

uint64_t Journal::missingMoves() const {
    if (!planCount) return 0;
    uint64_t present = 0;
    for (const auto& entry : moves)
        if (entry.first < *planCount) ++present;
    return *planCount - present;
}

JournalWalk walkJournalLines(std::string_view bytes,
                             const std::function<bool(std::string_view record, bool first)>& apply) {
    JournalWalk walk;
    size_t at = 0;
    bool first = true;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        ++walk.lines;
        // A last piece without a line feed counts as one line and as damaged, and the walk stops
        // there.
        if (end == std::string_view::npos) {  // a line cut off while it was written
            ++walk.damagedLines;
            walk.tornTail = true;
            break;
        }
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        const std::optional<std::string_view> record = checkedJournalRecord(line);
        // A bad checksum means apply is never called for that line.
        const bool trusted = record && apply(*record, first);
        if (first && !trusted) {
            walk.headerTrusted = false;
            // lines is 1 here, so one line is damaged, and rest points just past it.
            walk.damagedLines = walk.lines;
            walk.rest = at;
            return walk;
        }
        first = false;
        if (!trusted) ++walk.damagedLines;
    }
    return walk;
}

Journal readJournal(std::string_view bytes) {
    Journal journal;
    const JournalWalk walk = walkJournalLines(
        bytes, [&](std::string_view record, bool first) { return applyRecord(journal, record, first); });
    // The partly filled journal is thrown away, so the result has valid false and no moves.
    if (!walk.headerTrusted) {
        // Not this program's journal, or its header is damaged: every line
        // counts as damaged.
        Journal untrusted;
        untrusted.lines = walk.lines;
        for (size_t at = walk.rest; at < bytes.size();) {
            const size_t next = bytes.find('\n', at);
            // Counts each remaining line, including a last piece without a line feed.
            ++untrusted.lines;
            if (next == std::string_view::npos) break;
            at = next + 1;
        }
        untrusted.damagedLines = untrusted.lines;
        return untrusted;
    }
    journal.lines = walk.lines;
    journal.damagedLines = walk.damagedLines;
    journal.tornTail = walk.tornTail;
    return journal;
}

}  // namespace qv
