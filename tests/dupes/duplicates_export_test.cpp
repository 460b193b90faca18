// The export of the duplicate groups: every field as a spreadsheet must read
// it, checked by reading the file back with Python's csv module (names in
// several scripts, quotes, commas, line breaks, formula-looking names), and the
// quoting, the formula guard and the conversion to UTF-8 field by field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "features/dupes/duplicate_grouping.h"
#include "features/dupes/duplicates_export.h"
#include "features/dupes/filter_model.h"

using qv::DuplicateTable;
using qv::ListedRow;
using qv::ListedTable;

namespace {

constexpr std::uint32_t kExportRun = 2;

using Records = std::vector<std::vector<std::string>>;

// A temporary file that is removed again.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& suffix) {
        std::string pattern = "/tmp/qv_export_XXXXXX" + suffix;
        const int fd = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
        if (fd >= 0) {
            close(fd);
            path = pattern;
        }
    }
    ~TempFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Reads a CSV file with Python's csv module (as UTF-8 with its byte-order
// mark, the way the module's documentation asks files to be opened) and gives
// back every field's UTF-8 bytes; false when Python failed.
bool readWithPython(const std::string& csvPath, Records& records, std::string& errors) {
    TempFile script(".py");
    const char kScript[] =
        "import csv, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    for record in csv.reader(f):\n"
        "        print(' '.join('x' + field.encode('utf-8').hex() for field in record))\n";
    if (script.path.empty() || !writeFile(script.path, kScript)) return false;
    const std::string command = "python3 '" + script.path + "' '" + csvPath + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    if (pclose(pipe) != 0) {
        errors = output;
        return false;
    }
    records.clear();
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        std::vector<std::string> fields;
        std::size_t p = 0;
        while (p < line.size()) {
            std::size_t q = line.find(' ', p);
            if (q == std::string::npos) q = line.size();
            const std::string hex = line.substr(p + 1, q - p - 1);  // after the "x"
            std::string field;
            for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
                field += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
            fields.push_back(field);
            p = q + 1;
        }
        records.push_back(fields);
    }
    return true;
}

bool pythonAvailable() { return std::system("python3 -c pass >/dev/null 2>&1") == 0; }

struct ExportedFile {
    std::string path;  // the program's text
    char digest;       // files of one letter are one group; 0: not digested
    std::string utf8;  // the path as the file must hold it
};

}  // namespace

TEST(DuplicatesExport, PythonsCsvModuleReadsBackEveryField) {
    if (!pythonAvailable()) GTEST_SKIP() << "python3 is not installed";
    const std::vector<ExportedFile> files = {
        {"D:\\\x83\x36\x84\x33\x82\x37\xF4\x30\x83\x32\xEB\x35.txt", 'a', u8"D:\\한국어.txt"},
        {"D:\\smile\x94\x39\xFC\x36.txt", 'a', u8"D:\\smile😀.txt"},
        {"E:\\\x95\x34\xB2\x35\xD2\xB0\xBC\xD2.txt", 'b', u8"E:\\𠮷野家.txt"},
        {"E:\\\xA6\xB8\xA6\xCC\x81\x30\xCB\x35\xA6\xC3\xA6\xC1.txt", 'b', u8"E:\\Ωμέγα.txt"},
        {"F:\\\xA7\xB1\xA7\xE2\xA7\xDA\xA7\xD3\xA7\xD6\xA7\xE4.txt", 'c', u8"F:\\Привет.txt"},
        {"F:\\\x81\x30\xFB\x30\x81\x30\xF9\x33\x81\x30\xFB\x36\x81\x30\xFA\x31\x81\x30\xFB\x38.txt",
         'c', u8"F:\\עברית.txt"},
        {"D:\\unique.txt", 'z', "D:\\unique.txt"},                // no other copy: not exported
        {"G:\\e\x81\x30\xBC\x37.txt", 'd', u8"G:\\e\u0301.txt"},  // a combining mark
        {"G:\\say \"hi\", \"\".txt", 'd', "G:\\say \"hi\", \"\".txt"},
        {"H:\\\xD6\xD0\xCE\xC4,\xC3\xFB.txt", 'e', u8"H:\\中文,名.txt"},
        {"H:\\line\nbreak\r\nname\r.txt", 'e', "H:\\line\nbreak\r\nname\r.txt"},
        {"D:\\failed.txt", 0, ""},  // not read: in no group
        {"=HYPERLINK(\"http://x\",\"y\")", 'f', "'=HYPERLINK(\"http://x\",\"y\")"},
        {"+1+1", 'f', "'+1+1"},
        {"-2+3", 'g', "'-2+3"},
        {"@SUM(A1:A2)", 'g', "'@SUM(A1:A2)"},
        {"\tcmd", 'h', "'\tcmd"},
        {"\rcmd", 'h', "'\rcmd"},
        {" =not a formula", 'h', " =not a formula"},
    };
    ListedTable listed;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ListedRow row{files[i].path, qv::kStatusFailed, "", kExportRun};
        if (files[i].digest != 0) {
            row.status = qv::kStatusDigested;
            row.digest = std::string(32, files[i].digest);
        }
        row.stamp.id = {true, 9, i + 1};
        row.stamp.size = i == 0 ? 5368709120ull : 1000 + i;  // 5 GiB: beyond 32 bits
        row.stamp.lastWrite = 133500000000000000ull + i;
        listed.push_back(row);
    }
    DuplicateTable table = qv::groupDuplicates(listed, kExportRun, nullptr);
    qv::keepOnePerGroup(table);               // every group's last row is kept
    ASSERT_TRUE(qv::keepSelected(table, 0));  // and 한국어.txt too

    const auto timeText = [](std::uint64_t ticks) {
        return "2024\xC4\xEA" + std::to_string(ticks % 100);  // 2024年<n>
    };
    const std::string csv = qv::duplicatesCsv(listed, kExportRun, table, timeText);
    ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0) << "byte-order mark";
    ASSERT_EQ(csv.substr(csv.size() - 2), "\r\n");

    TempFile file(".csv");
    ASSERT_FALSE(file.path.empty());
    ASSERT_TRUE(writeFile(file.path, csv));
    Records records;
    std::string errors;
    ASSERT_TRUE(readWithPython(file.path, records, errors)) << errors;

    Records expected = {{u8"组号", u8"路径", u8"大小（字节）", u8"修改时间", "MD5", u8"保留"}};
    const std::vector<std::vector<std::size_t>> groups = {
        {0, 1}, {2, 3}, {4, 5}, {7, 8}, {9, 10}, {12, 13}, {14, 15}, {16, 17, 18}};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t i : groups[g]) {
            const bool kept = i == 0 || i == groups[g].back();
            expected.push_back(
                {std::to_string(g + 1), files[i].utf8, std::to_string(listed[i].stamp.size),
                 u8"2024年" + std::to_string(i), listed[i].digest, kept ? u8"是" : u8"否"});
        }
    }
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(records[r], expected[r]) << r;
}

TEST(DuplicatesExport, EveryFieldIsQuotedAndNoneBeginsAFormula) {
    const struct {
        std::string field;
        std::string written;
    } cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"12", "\"12\""},
        {"a\"b", "\"a\"\"b\""},
        {"\"", "\"\"\"\""},
        {"a,b", "\"a,b\""},
        {"a\r\nb", "\"a\r\nb\""},
        {"=1+1", "\"'=1+1\""},
        {"+1", "\"'+1\""},
        {"-1", "\"'-1\""},
        {"@A1", "\"'@A1\""},
        {"\t=1", "\"'\t=1\""},
        {"\r=1", "\"'\r=1\""},
        {"=\"x\"", "\"'=\"\"x\"\"\""},
        {"\n=1", "\"\n=1\""},    // a spreadsheet starts no formula at a line feed
        {"a=1", "\"a=1\""},      // only the first character counts
        {"'=1", "\"'=1\""},      // already marked as text
        {u8"＝1", u8"\"＝1\""},  // the full-width sign is no formula
    };
    for (const auto& c : cases) EXPECT_EQ(qv::csvField(c.field), c.written) << c.field;
}

TEST(DuplicatesExport, TextsBecomeUtf8AndBytesThatSpellNothingAReplacementCharacter) {
    const struct {
        std::string text;
        std::string utf8;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\xD6\xD0\xCE\xC4", u8"中文"},
        {"\x80", u8"€"},                     // code page 936's single byte 0x80
        {"\xFF", "\xEF\xA3\xB5"},            // and 0xFF, U+F8F5
        {"\x94\x39\xFC\x36", u8"😀"},         // beyond the BMP
        {"\x81\x5C", u8"乗"},                // a trail byte 0x5C
        {"a\x81", u8"a\uFFFD"},              // a lead byte at the end
        {"\x81\x30\x81", u8"\uFFFD\uFFFD"},  // a four-byte character cut short
        {"\xFE\x39\xFE\x39"
         "b",
         u8"\uFFFDb"},  // beyond GB18030's ranges
    };
    for (const auto& c : cases) EXPECT_EQ(qv::utf8OfText(c.text), c.utf8) << c.text;
}

// Files grouped by the byte comparison have no digest: their MD5 field is
// empty, and each mark is a group of its own.
TEST(DuplicatesExport, GroupsFoundByComparingBytesHaveNoDigest) {
    ListedTable listed;
    for (const char* mark : {"=0", "=0", "=2", "=2"}) {
        ListedRow row{"D:\\" + std::to_string(listed.size()), qv::kStatusDigested, "", kExportRun};
        row.stamp.id = {true, 9, listed.size() + 1};
        row.stamp.size = 70000;
        row.mark = mark;
        listed.push_back(row);
    }
    DuplicateTable table = qv::groupDuplicates(listed, kExportRun, nullptr);
    qv::keepOnePerGroup(table);
    const std::string csv = qv::duplicatesCsv(listed, kExportRun, table, nullptr);
    const std::string records =
        u8"\"1\",\"D:\\0\",\"70000\",\"\",\"\",\"否\"\r\n"
        u8"\"1\",\"D:\\1\",\"70000\",\"\",\"\",\"是\"\r\n"
        u8"\"2\",\"D:\\2\",\"70000\",\"\",\"\",\"否\"\r\n"
        u8"\"2\",\"D:\\3\",\"70000\",\"\",\"\",\"是\"\r\n";
    ASSERT_GE(csv.size(), records.size());
    EXPECT_EQ(csv.substr(csv.size() - records.size()), records);
}

TEST(DuplicatesExport, NoGroupsGiveTheTitleRecordOnly) {
    ListedTable listed = {{"D:\\a", qv::kStatusDigested, std::string(32, 'a'), kExportRun},
                          {"D:\\b", qv::kStatusDigested, std::string(32, 'b'), kExportRun}};
    const std::string csv = qv::duplicatesCsv(listed, kExportRun, DuplicateTable(), nullptr);
    EXPECT_EQ(csv, u8"\uFEFF\"组号\",\"路径\",\"大小（字节）\",\"修改时间\",\"MD5\",\"保留\"\r\n");
}

// What an action did with a file is exported for it, read back by Python's csv
// module: a recycled, moved-aside or linked file is never called kept; a row
// still in the table is not kept whatever was noted; a fate noted for another
// file at the same path (hashed anew since) or taken back by an undo is none.
TEST(DuplicatesExport, WhatBecameOfEachFileIsExported) {
    if (!pythonAvailable()) GTEST_SKIP() << "python3 is not installed";
    ListedTable listed;
    for (int i = 0; i < 8; ++i) {
        ListedRow row{"D:\\f" + std::to_string(i) + ".txt", qv::kStatusDigested,
                      std::string(32, i < 4 ? 'a' : 'b'), kExportRun};
        row.stamp.id = {true, 9, static_cast<std::uint64_t>(i + 1)};
        row.stamp.size = 100;
        row.stamp.lastWrite = 133500000000000000ull;
        listed.push_back(row);
    }
    // Group a: f0..f3; group b: f4..f7. The table keeps f3 and f7 out, as
    // "一键保留", and the actions took f0, f1, f2, f5 and f6 out of it.
    DuplicateTable table = qv::groupDuplicates(listed, kExportRun, nullptr);
    qv::keepOnePerGroup(table);
    DuplicateTable left;
    for (const qv::DuplicateRow& row : table)
        if (row.path == "D:\\f4.txt") left.push_back(row);
    qv::FileFates fates;
    fates.note("D:\\f0.txt", listed[0].stamp, qv::FileFate::kRecycled);
    fates.note("d:\\F1.TXT", listed[1].stamp, qv::FileFate::kMovedAside,
               "E:\\\xB4\xA2\xB4\xE6\\D\\f1.txt");  // E:\储存\D\f1.txt
    fates.note("D:\\f2.txt", listed[2].stamp, qv::FileFate::kLinked, "D:\\f3.txt");
    fates.note("D:\\f4.txt", listed[4].stamp, qv::FileFate::kRecycled);  // still listed
    qv::FileStamp other = listed[5].stamp;
    other.lastWrite += 1;  // another file than the one hashed
    fates.note("D:\\f5.txt", other, qv::FileFate::kRecycled);
    fates.note("D:\\f6.txt", listed[6].stamp, qv::FileFate::kMovedAside, "E:\\S\\D\\f6.txt");
    fates.forget("D:\\F6.txt");  // undone

    TempFile file(".csv");
    ASSERT_FALSE(file.path.empty());
    ASSERT_TRUE(writeFile(file.path, qv::duplicatesCsv(listed, kExportRun, left, nullptr, &fates)));
    Records records;
    std::string errors;
    ASSERT_TRUE(readWithPython(file.path, records, errors)) << errors;
    const std::vector<std::string> expected = {
        u8"已放入回收站", u8"已移动到 E:\\储存\\D\\f1.txt", u8"已替换为硬链接，指向 D:\\f3.txt",
        u8"是",          u8"否",                          u8"是",
        u8"是",          u8"是"};
    ASSERT_EQ(records.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(records[i + 1].size(), 6u);
        EXPECT_EQ(records[i + 1][1], "D:\\f" + std::to_string(i) + ".txt");
        EXPECT_EQ(records[i + 1][5], expected[i]) << i;
    }
}
