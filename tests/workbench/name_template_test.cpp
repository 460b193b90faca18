// Names built from a template: every token, date formats, faults with their
// reasons, and rows without the photo date they need.
#include "features/workbench/name_template.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/text_codec.h"

namespace qv {

namespace {

// Arguments go year, month, day, hour, minute, second, the order DateTimeParts is braced in.
DateTimeParts at(int y, int mo, int d, int h, int mi, int s) { return {y, mo, d, h, mi, s}; }

TEST(NameTemplate, BuildsEveryToken) {
    TemplateRow row;
    row.name = "IMG_0007";
    row.newName = "\xD0\xC2";  // 新
    // The index counts from zero, so {序号:1,3} gives 1 + 6 = 7, padded to 007, and a bare {序号} also
    // starts at 1, giving 7.
    row.index = 6;
    row.modified = at(2024, 12, 31, 23, 59, 58);
    row.created = at(2020, 1, 2, 3, 4, 5);
    row.taken = at(2025, 4, 1, 14, 30, 12);
    struct Case {
        std::string tmpl, out;
    } cases[] = {
        {"{拍摄日期:yyyyMMdd_HHmmss}_{序号:1,3}", "20250401_143012_007"},
        {"{文件名}", "IMG_0007"},
        {"{新文件名}-{文件名}", "\xD0\xC2-IMG_0007"},
        {"{序号}", "7"},
        {"{序号:0,4}", "0006"},
        {"{序号：100，2}", "106"},  // full-width colon and comma; never cut
        {"{序号:-10,3}", "-004"},
        {"{序号: 5 , 2 }", "11"},
        {"{修改日期:yyyy-MM-dd HH.mm.ss}", "2024-12-31 23.59.58"},
        {"{创建日期:dd.MM.yyyy}", "02.01.2020"},
        {"照片{拍摄日期:yyyy年MM月dd日}", "照片2025年04月01日"},
        {"{{{文件名}}}", "{IMG_0007}"},
        {"plain", "plain"},
        {"a}}b{{c", "a}b{c"},
    };
    // The number cases pin the rules. Width pads but never cuts (100 + 6 = 106 at width 2). A
    // negative number keeps its sign ahead of the zeros (-10 + 6 = -4 gives -004). Spaces around
    // the arguments are skipped (5 + 6 = 11). Doubled braces stand for one literal brace.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        const TemplateParse parse = parseNameTemplate(c.tmpl);
        // Streaming the reason shows why a case failed to parse before the dereference below.
        ASSERT_TRUE(parse.parsed) << parse.reason;
        const BuiltName built = buildTemplateName(*parse.parsed, row);
        EXPECT_EQ(built.outcome, TemplateOutcome::kBuilt);
        EXPECT_EQ(built.name, c.out);
    }
}

// Each bad template must be refused with a reason containing the listed text; for a bad number
// argument the reason quotes the whole token, and widths of 0 and 19 are both out of range.
TEST(NameTemplate, FaultsAreNamedWithTheirReason) {
    struct Case {
        std::string tmpl, reasonHas;
    } cases[] = {
        {"", "模板为空"},
        {"{日期}", "未知的标记 {日期}"},
        {"{文件名", "没有配对的“}”"},
        {"a}b", "没有配对的“{”"},
        {"{文件名:x}", "不带参数"},
        {"{序号:a,3}", "{序号:a,3}"},
        {"{序号:1,0}", "位数"},
        {"{序号:1,19}", "位数"},
        {"{序号:1,}", "{序号:1,}"},
        {"{修改日期}", "缺少日期格式"},
        {"{修改日期:}", "日期格式为空"},
        {"{拍摄日期:yy}", "无法识别的日期格式“yy”"},
        {"{拍摄日期:YYYY}", "无法识别"},
        {"{拍摄日期:yyyyMMddT}", "无法识别"},
        {"{创建日期:--}", "没有 yyyy MM dd HH mm ss"},
        {"{文件名}{Name}", "未知的标记 {Name}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpl);
        const TemplateParse parse = parseNameTemplate(c.tmpl);
        EXPECT_FALSE(parse.parsed);
        EXPECT_NE(parse.reason.find(c.reasonHas), std::string::npos) << parse.reason;
        // Every reason must also pass spellsCharacters, so none may carry a broken character.
        EXPECT_TRUE(spellsCharacters(parse.reason));
    }
}

TEST(NameTemplate, BracesInsideCharactersAreNotTokens) {
    // Double-byte characters whose trail bytes read as "{" and "}".
    const std::string openTrail = "\x81\x7B", closeTrail = "\x81\x7D";
    // The parser must step over each two-byte character whole; a byte-by-byte scan would take the
    // trail bytes for a stray brace.
    const TemplateParse parse = parseNameTemplate(openTrail + "{序号}" + closeTrail);
    ASSERT_TRUE(parse.parsed) << parse.reason;
    TemplateRow row;
    // A default row numbers as 1 here, so its index starts at zero.
    EXPECT_EQ(buildTemplateName(*parse.parsed, row).name, openTrail + "1" + closeTrail);
}

class FakeDates : public RowDates {
  public:
    std::map<int, DateTimeParts> taken;
    int asked = 0;
    // The modified date carries the row number as its second. A taken date exists only for rows in
    // the map, and every call is counted.
    std::optional<DateTimeParts> date(int row, TemplateDate which) override {
        ++asked;
        if (which == TemplateDate::kModified) return at(2000, 1, 1, 0, 0, row);
        const auto it = taken.find(row);
        if (it == taken.end()) return std::nullopt;
        return it->second;
    }
};

TEST(NameTemplate, RowsWithoutAPhotoDateKeepTheirNewNameAndAreCounted) {
    FileTable table;
    for (const char* entry : {"D:\\c\\IMG_0001.JPG", "D:\\c\\IMG_0002.JPG", "D:\\c\\notes.txt"})
        table.appendRow(rowOfEntry(entry, false, entryNameOf(entry), entryExtensionOf(entry)));
    // Set before the run, so row 2, which has no taken date, shows it is left alone.
    table.setCellText(2, kNewNameColumn, "keep me");
    FakeDates dates;
    dates.taken[0] = at(2025, 4, 1, 14, 30, 12);
    dates.taken[1] = at(2025, 4, 1, 14, 30, 12);
    const TemplateParse parse = parseNameTemplate("{拍摄日期:yyyyMMdd_HHmmss}_{序号:1,3}");
    ASSERT_TRUE(parse.parsed);
    const TemplateRun run = nameTemplateRule(table, *parse.parsed, dates);
    EXPECT_EQ(run.built, 2u);
    // Row 2 is counted as lacking a photo date, not as built, and no file date is missing.
    EXPECT_EQ(run.noPhotoDate, 1u);
    EXPECT_EQ(run.noFileDate, 0u);
    EXPECT_EQ(table.cellText(0, kNewNameColumn), "20250401_143012_001");
    EXPECT_EQ(table.cellText(1, kNewNameColumn), "20250401_143012_002");
    EXPECT_EQ(table.cellText(2, kNewNameColumn), "keep me");
    // One call per row, for the one date the template names.
    EXPECT_EQ(dates.asked, 3);  // only the date the template uses

    const TemplateParse plain = parseNameTemplate("{文件名}_{修改日期:ss}");
    ASSERT_TRUE(plain.parsed);
    dates.asked = 0;
    EXPECT_EQ(nameTemplateRule(table, *plain.parsed, dates).built, 3u);
    // {文件名} drops the extension, and row 2's modified second is 2, padded by ss to 02. Every row
    // builds this time, so the kept text is overwritten.
    EXPECT_EQ(table.cellText(2, kNewNameColumn), "notes_02");
    EXPECT_EQ(dates.asked, 3);
}

}  // namespace
}  // namespace qv
