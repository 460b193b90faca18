// Drives the regular-expression replace with arbitrary patterns, replacements
// and names (bytes, so also texts that spell no character). Checks that the
// rule either applies, or says why not and changes nothing; that a refusal
// for complexity names one of the texts; that every result still spells
// characters; and that a pattern without special characters and a
// replacement without "$" replace as plain text does.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text_codec.h"
#include "features/workbench/regex_replace.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

bool isPlain(const std::string& text) {
    for (const char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 0x80 || std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool ignoreCase = in.ConsumeBool();
    const std::string pattern = in.ConsumeRandomLengthString(64);
    const std::string replacement = in.ConsumeRandomLengthString(32);
    std::vector<std::string> texts;
    while (in.remaining_bytes() > 0 && texts.size() < 8)
        texts.push_back(in.ConsumeRandomLengthString(128));
    const std::vector<std::string> before = texts;

    const qv::RegexReplaceResult result =
        qv::regexReplaceTexts(texts, pattern, replacement, ignoreCase);
    if (!result.applied) {
        check(texts == before, "a refused rule changes nothing");
        check(!result.reason.empty() || result.tooComplex, "a refusal says why");
        if (result.tooComplex) {
            bool named = false;
            for (const std::string& t : before) named = named || t == result.reason;
            check(named, "a refusal for complexity names a text");
        } else {
            check(qv::spellsCharacters(result.reason), "the reason is a text");
        }
        return 0;
    }
    size_t changed = 0;
    for (size_t k = 0; k < texts.size(); ++k) {
        if (texts[k] != before[k]) ++changed;
        if (qv::spellsCharacters(before[k]))
            check(qv::spellsCharacters(texts[k]), "a result spells characters");
        else
            check(texts[k] == before[k], "a text that spells no character stays as it is");
    }
    check(changed == result.changed, "the count of changed texts");

    // Plain text: every occurrence replaced, left to right.
    if (!pattern.empty() && isPlain(pattern) && !ignoreCase &&
        replacement.find('$') == std::string::npos && isPlain(replacement)) {
        for (size_t k = 0; k < texts.size(); ++k) {
            if (!isPlain(before[k]) || before[k].size() > qv::kRegexLongestText) continue;
            std::string expected;
            size_t at = 0;
            for (size_t found; (found = before[k].find(pattern, at)) != std::string::npos;
                 at = found + pattern.size())
                expected += before[k].substr(at, found - at) + replacement;
            expected += before[k].substr(at);
            check(texts[k] == expected, "a plain pattern replaces as plain text does");
        }
    }
    return 0;
}
