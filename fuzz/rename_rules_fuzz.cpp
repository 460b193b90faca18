// Drives the rename rules that read a text character by character with
// arbitrary bytes: letter case, the template's parser and builder, and the
// name checks of the conflict marking. Each text comes from a buffer of
// exactly its size. Checks that texts which spell characters still do after
// a rule, that letter case keeps the number of characters and settles after
// one pass, and that a name the checks pass holds no character a file name
// cannot.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/text_codec.h"
#include "features/workbench/conflict_marking.h"
#include "features/workbench/letter_case.h"
#include "features/workbench/name_template.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

size_t charactersOf(std::string_view text) {
    std::u16string wide;
    if (!qv::textToUtf16(text, wide)) return 0;
    size_t count = 0;
    for (char16_t c : wide) count += !(c >= 0xDC00 && c <= 0xDFFF);
    return count;
}

// A text held in a buffer of exactly its size.
struct Exact {
    explicit Exact(const std::string& text) : bytes(new char[text.size() + 1]), size(text.size()) {
        std::memcpy(bytes.get(), text.data(), text.size());
    }
    std::string_view view() const { return std::string_view(bytes.get(), size); }
    std::unique_ptr<char[]> bytes;
    size_t size;
};

void letterCase(std::string_view text) {
    const bool spells = qv::spellsCharacters(text);
    for (qv::LetterCase to :
         {qv::LetterCase::kUpper, qv::LetterCase::kLower, qv::LetterCase::kWordStart}) {
        const std::string once = qv::withLetterCase(text, to);
        if (!spells) continue;
        check(qv::spellsCharacters(once), "letter case keeps the text spelled");
        check(charactersOf(once) == charactersOf(text), "letter case keeps every character");
        if (to != qv::LetterCase::kWordStart)
            check(qv::withLetterCase(once, to) == once, "letter case settles after one pass");
    }
}

void nameTemplate(std::string_view text, FuzzedDataProvider& in) {
    const qv::TemplateParse parse = qv::parseNameTemplate(text);
    check(parse.parsed.has_value() == parse.reason.empty(), "a template parses or says why not");
    // The reason quotes the template, so it is a text when the template is.
    if (qv::spellsCharacters(text))
        check(qv::spellsCharacters(parse.reason), "the reason is a text");
    if (!parse.parsed) return;
    qv::TemplateRow row;
    const std::string name = in.ConsumeRandomLengthString(40);
    const std::string newName = in.ConsumeRandomLengthString(40);
    row.name = name;
    row.newName = newName;
    row.index = in.ConsumeIntegral<uint32_t>();
    const qv::DateTimeParts date{
        in.ConsumeIntegralInRange(1, 9999), in.ConsumeIntegralInRange(1, 12),
        in.ConsumeIntegralInRange(1, 31),   in.ConsumeIntegralInRange(0, 23),
        in.ConsumeIntegralInRange(0, 59),   in.ConsumeIntegralInRange(0, 59)};
    row.modified = row.created = date;
    if (in.ConsumeBool()) row.taken = date;
    const qv::BuiltName built = qv::buildTemplateName(*parse.parsed, row);
    if (built.outcome == qv::TemplateOutcome::kNoPhotoDate)
        check(!row.taken && parse.parsed->uses(qv::TemplateDate::kTaken), "no photo date");
    check(built.outcome != qv::TemplateOutcome::kNoFileDate, "file dates were given");
    if (built.outcome == qv::TemplateOutcome::kBuilt && qv::spellsCharacters(text) &&
        qv::spellsCharacters(name) && qv::spellsCharacters(newName))
        check(qv::spellsCharacters(built.name), "a template of texts builds a text");
}

void nameChecks(std::string_view folder, std::string_view name) {
    const qv::NameFault fault = qv::nameFaultOf(folder, name);
    check(qv::spellsCharacters(qv::nameFaultText(fault)), "the reason is a text");
    if (fault != qv::NameFault::kNone) return;
    std::u16string wide;
    check(qv::textToUtf16(name, wide), "a name that passes spells characters");
    check(!wide.empty() && wide.size() <= qv::kLongestNameUnits, "a name that passes has a length");
    for (char16_t c : wide)
        check(c >= 0x20 && std::u16string_view(u"<>:\"/\\|?*").find(c) == std::u16string_view::npos,
              "a name that passes holds no forbidden character");
    check(wide.back() != u'.' && wide.back() != u' ', "a name that passes ends in neither");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const Exact text(in.ConsumeRandomLengthString(200));
    const Exact folder(in.ConsumeBool() ? std::string("D:\\p\\")
                                        : in.ConsumeRandomLengthString(40));
    letterCase(text.view());
    nameChecks(folder.view(), text.view());
    nameTemplate(text.view(), in);
    return 0;
}
