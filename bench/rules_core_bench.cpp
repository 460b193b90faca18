// Native benchmark of the workbench's rename rules on 100,000 rows: letter
// case, the regular-expression replace, the template, the conflict marking
// (with the plan), and the photo dates of 10,000 JPEG files against reading
// their first 64 KiB. Built and run by bench/rules_core.sh; prints one line per
// step with its time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/key_table.h"
#include "features/workbench/conflict_marking.h"
#include "features/workbench/exif_date.h"
#include "features/workbench/file_table.h"
#include "features/workbench/letter_case.h"
#include "fileops/move_plan.h"
#include "features/workbench/name_template.h"
#include "features/workbench/regex_replace.h"
#include "features/workbench/rules.h"

namespace {

using Clock = std::chrono::steady_clock;

// A file's bytes read at offsets, as the program reads a photo.
class FileBytes : public qv::PhotoBytes {
  public:
    // Does not take ownership of the FILE: the caller closes it after use. The size comes from
    // seeking to the end and reading the position; the position left there does not matter,
    // because each read seeks first.
    explicit FileBytes(std::FILE* f) : f_(f) {
        std::fseek(f_, 0, SEEK_END);
        size_ = static_cast<uint64_t>(std::ftell(f_));
    }
    uint64_t size() const override { return size_; }
    // True only when all `length` bytes arrive from `offset`, so a read that runs past the end of
    // the file fails rather than returning a short buffer.
    bool read(uint64_t offset, uint8_t* out, size_t length) override {
        return std::fseek(f_, static_cast<long>(offset), SEEK_SET) == 0 &&
               std::fread(out, 1, length, f_) == length;
    }

  private:
    std::FILE* f_;
    uint64_t size_ = 0;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the step once and prints its label padded to 58 columns, then the elapsed seconds to three
// decimals.
template <typename Step>
void timed(const char* what, Step step) {
    const Clock::time_point start = Clock::now();
    step();
    std::printf("%-58s %8.3f s\n", what, secondsSince(start));
}

// 100,000 rows in 1,000 folders of 100, one name in seven beginning with a
// Chinese character, as the Windows workbench bench's tree.
qv::FileTable tableOf100000() {
    // Reserving the 100,000 rows up front keeps row appends from being reallocated while the table
    // is built.
    qv::FileTable table;
    table.reserve(100000);
    for (int d = 0; d < 1000; ++d) {
        char folder[32];
        std::snprintf(folder, sizeof folder, "D:\\tree\\d%03d\\", d);
        for (int f = 0; f < 100; ++f) {
            const unsigned i = static_cast<unsigned>(d * 100 + f);
            char name[32];
            // The row number times the constant, masked to 32 bits and printed as eight hex
            // digits, gives names such as IMG_00000000 for row 0 instead of names in counting
            // order.
            std::snprintf(name, sizeof name, "IMG_%08x", (i * 2654435761u) & 0xffffffffu);
            std::string n = name;
            // Rows 0, 7, 14 and so on up to 99,995 get the prefix: 14,286 of the 100,000 names.
            if (i % 7 == 0) n = "\xD5\xC5" + n;  // 张
            table.appendRow(qv::rowOfEntry(std::string(folder) + n + ".jpg", false, n, ".jpg"));
        }
    }
    return table;
}

// Answers as the workbench's folder-listing probe does: every listed name by
// its key, with the file's identity.
class KeySetProbe : public qv::NameProbe {
  public:
    // Row numbers are stored plus one, so the identities run from 1 to 100,000. Each key is the
    // pathKey of a row's source file, which means every source the table lists answers as
    // existing.
    explicit KeySetProbe(const qv::FileTable& table) {
        for (int row = 0; row < table.rowCount(); ++row) {
            qv::MovedFileId file;
            file.index = static_cast<uint64_t>(row) + 1;
            names_.tryEmplace(qv::pathKey(table.sourceFile(row)), file);
        }
    }
    bool exists(const std::string& path) const override {
        return names_.contains(qv::pathKey(path));
    }
    std::optional<qv::MovedFileId> identity(const std::string& path) const override {
        return identityByKey(path, qv::pathKey(path));
    }
    // The key versions ignore the path and look only at the key, so callers that already hold a
    // key skip computing pathKey again.
    bool existsByKey(const std::string&, std::string_view key) const override {
        return names_.contains(key);
    }
    std::optional<qv::MovedFileId> identityByKey(const std::string&,
                                                 std::string_view key) const override {
        const qv::MovedFileId* file = names_.find(key);
        if (!file) return std::nullopt;
        return *file;
    }

  private:
    qv::KeyTable<qv::MovedFileId> names_;
};

class FixedDates : public qv::RowDates {
  public:
    // Every row gets the same date and hour, and only the seconds follow the row: row 61 gives
    // 14:30:01.
    std::optional<qv::DateTimeParts> date(int row, qv::TemplateDate) override {
        return qv::DateTimeParts{2025, 4, 1, 14, 30, row % 60};
    }
};

std::vector<uint8_t> jpegWithDate(size_t size) {
    // SOI, APP1 Exif (II, IFD0 with the Exif pointer, Exif IFD with the date), padding.
    std::vector<uint8_t> tiff{'I', 'I', 42, 0,  8, 0, 0,  0, 1, 0, 0x69, 0x87, 4, 0,    1,
                              0,   0,   0,  26, 0, 0, 0,  0, 0, 0, 0,    1,    0, 0x03, 0x90,
                              2,   0,   20, 0,  0, 0, 44, 0, 0, 0, 0,    0,    0, 0};
    const std::string date = "2025:04:01 14:30:12";
    // The date follows the two directories it is pointed to from, and the zero byte after it ends
    // the text, 20 bytes in all.
    tiff.insert(tiff.end(), date.begin(), date.end());
    tiff.push_back(0);
    // Only the low byte of the segment length is filled in: 44 table bytes plus the 20 date bytes
    // make 64, so the length is 72. The tiff bytes must stay under 248 for the high byte of zero
    // to hold.
    std::vector<uint8_t> b{0xFF, 0xD8, 0xFF, 0xE1, 0, static_cast<uint8_t>(8 + tiff.size()),
                           'E',  'x',  'i',  'f',  0, 0};
    b.insert(b.end(), tiff.begin(), tiff.end());
    b.insert(b.end(), {0xFF, 0xDA, 0, 2});
    // Pads the file with 0x55 bytes up to `size`; a size smaller than the bytes built would cut
    // them off.
    b.resize(size, 0x55);
    return b;
}

}  // namespace

// The photo folder is optional; without it, `photos` is empty and the JPEG section is skipped.
int main(int argc, char** argv) {
    const std::string photos = argc > 1 ? argv[1] : "";
    qv::FileTable table = tableOf100000();
    std::printf("rows: %d\n", table.rowCount());

    timed("letter case: upper", [&] { qv::letterCaseRule(table, qv::LetterCase::kUpper); });
    timed("letter case: lower", [&] { qv::letterCaseRule(table, qv::LetterCase::kLower); });
    timed("letter case: word starts",
          [&] { qv::letterCaseRule(table, qv::LetterCase::kWordStart); });
    // Clears the new names the letter-case steps left, so the regex steps begin from the names the
    // table was built with.
    qv::resetNewNames(table);
    timed("regex: IMG_([0-9a-f]+) -> $1_photo", [&] {
        // Aborting when the rule did not apply keeps a pattern that matched nothing from being
        // timed as a fast success.
        if (!qv::regexReplaceRule(table, "IMG_([0-9a-f]+)", "$1_photo", false).applied)
            std::abort();
    });
    // Works on the first replace's output: IMG_0000abcd became 0000abcd_photo, and here it becomes
    // 000abcd-0, with ignore case letting _PHOTO match _photo.
    timed("regex, ignore case: ^(.)(.*)_PHOTO$ -> $2-$1", [&] {
        if (!qv::regexReplaceRule(table, "^(.)(.*)_PHOTO$", "$2-$1", true).applied) std::abort();
    });
    // Patterns that backtrack without end in sight, on one name each: the
    // time to the answer or to the refusal at the engine's limits.
    std::string nested20 = std::string(20, '(') + "a";
    for (int i = 0; i < 20; ++i) nested20 += ")*";
    const struct {
        const char* what;
        std::string text, pattern;
    } hard[] = {
        {"regex, one name: ^(\\w+\\s?)*$ on 59 characters",
         "Family reunion photos from summer holiday 2023 final (copy)", "^(\\w+\\s?)*$"},
        {"regex, one name: ^(.*)*x$ on 18 characters", std::string(16, 'a') + "xb", "^(.*)*x$"},
        {"regex, one name: ^(a|aa)*$ on 41 characters", std::string(40, 'a') + "b", "^(a|aa)*$"},
        {"regex, one name: 20 nested groups on 250 characters", std::string(250, 'a') + "b",
         nested20 + "$"},
        {"regex, one name: (.)* on 4,096 characters", std::string(4096, 'a'), "(.)*"},
    };
    // Each pattern runs on a one-name list with the replacement x, and the result says whether the
    // engine answered or refused the pattern as too complex.
    for (const auto& h : hard) {
        qv::RegexReplaceResult result;
        timed(h.what, [&] {
            std::vector<std::string> texts{h.text};
            result = qv::regexReplaceTexts(texts, h.pattern, "x", false);
        });
        std::printf("  (%s)\n", result.tooComplex ? "refused: too complex" : "answered");
    }
    timed("template: photo date and number (20250401_143012_000001)", [&] {
        FixedDates dates;
        const qv::TemplateParse parse =
            qv::parseNameTemplate("{拍摄日期:yyyyMMdd_HHmmss}_{序号:1,6}");
        qv::nameTemplateRule(table, *parse.parsed, dates);
    });
    timed("template: name cell - new name cell", [&] {
        FixedDates dates;
        const qv::TemplateParse parse = qv::parseNameTemplate("{文件名}-{新文件名}");
        qv::nameTemplateRule(table, *parse.parsed, dates);
    });
    // The probe is built from the table's own sources, so the planning below finds every source
    // file present.
    const KeySetProbe probe(table);
    std::vector<qv::MoveRequest> requests;
    for (int row = 0; row < table.rowCount(); ++row) {
        const qv::RenameRow r = qv::renameRowOf(table, row);
        requests.emplace_back(r.folder + r.oldName, r.folder + r.newName);
    }
    timed("  of which planMoves alone (the run's whole plan)",
          [&] { qv::planMoves(requests, probe, qv::TemporaryNames::kCyclesOnly, "1"); });
    timed("  of which the marking's refusals alone", [&] { qv::refusedMoves(requests, probe); });
    timed("  of which the names alone", [&] {
        for (int row = 0; row < table.rowCount(); ++row) {
            const qv::RenameRow r = qv::renameRowOf(table, row);
            if (qv::nameFaultOf(r.folder, r.newName) != qv::NameFault::kNone) std::abort();
        }
    });
    // All three runs read the rows again from the unchanged table, check them to the depth of
    // marks, and print how many rows were marked and how many moves were planned.
    for (const char* what :
         {"conflict marking: rows read, names checked, moves planned",
          "conflict marking again (a second change)", "conflict marking again (a third change)"}) {
        timed(what, [&] {
            std::vector<qv::RenameRow> rows;
            rows.reserve(static_cast<size_t>(table.rowCount()));
            for (int row = 0; row < table.rowCount(); ++row)
                rows.push_back(qv::renameRowOf(table, row));
            const qv::RenameCheck check =
                qv::checkRenameRows(rows, probe, "1", qv::RenameCheckDepth::kMarks);
            std::printf("  (%zu marked, %zu moves)\n", check.markedCount, check.plan.moves.size());
        });
    }

    if (!photos.empty()) {
        const int kFiles = 10000;
        const std::vector<uint8_t> jpeg = jpegWithDate(20000);
        // Writes p0.jpg to p9999.jpg, 20,000 bytes each, over any files of those names already in
        // the folder.
        for (int k = 0; k < kFiles; ++k) {
            std::ofstream out(photos + "/p" + std::to_string(k) + ".jpg", std::ios::binary);
            out.write(reinterpret_cast<const char*>(jpeg.data()),
                      static_cast<std::streamsize>(jpeg.size()));
        }
        // readHead returns gcount, so when the buffer is longer than a 20,000-byte file, each read
        // counts 20,000 bytes and 10,000 complete reads add up to 200,000,000.
        std::vector<char> buffer(qv::kExifHeadBytes);
        auto readHead = [&](int k) {
            std::ifstream in(photos + "/p" + std::to_string(k) + ".jpg", std::ios::binary);
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            return static_cast<size_t>(in.gcount());
        };
        size_t bytes = 0, dated = 0;
        timed("10,000 JPEGs: first 64 KiB read", [&] {
            for (int k = 0; k < kFiles; ++k) bytes += readHead(k);
        });
        timed("10,000 JPEGs: the photo date found (reads where the offsets point)", [&] {
            for (int k = 0; k < kFiles; ++k) {
                std::FILE* f = std::fopen((photos + "/p" + std::to_string(k) + ".jpg").c_str(), "rb");
                if (f == nullptr) continue;
                // This local `bytes` hides the outer byte counter only inside the loop body; the
                // outer one still holds the first step's total for the line printed at the end.
                FileBytes bytes(f);
                dated += qv::photoTakenDate(bytes).has_value();
                std::fclose(f);
            }
        });
        std::printf("  (%zu bytes, %zu dated)\n", bytes, dated);
    }
    return 0;
}
