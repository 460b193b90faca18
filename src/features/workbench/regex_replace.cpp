#include "features/workbench/regex_replace.h"

// GCC 12 takes the std::function members of <regex>'s compiled states, moved
// while the automaton is built, for uninitialized (a known false alarm of the
// optimizer in the library's own code).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <iterator>
#include <regex>
#include <type_traits>

#include "base/case_table.h"
#include "base/text_codec.h"

namespace qv {

namespace {

using Units = std::wstring;

constexpr char32_t kFirstOwnUnit = 0xD800;
constexpr size_t kOwnUnits = 0x800;

// Texts to wide units and back, one unit per character: the supplementary
// characters of the run numbered in code-point order from 0xD800.
class UnitCoder {
  public:
    void collect(std::string_view text) {
        for (size_t i = 0; i < text.size();) {
            if (static_cast<unsigned char>(text[i]) < 0x80) {
                ++i;
                continue;
            }
            const DecodedChar c = decodeCharAt(text, i);
            if (c.length == 0) return;  // a text that does not convert is not matched
            if (c.codePoint >= 0x10000) {
                supplementary_.push_back(c.codePoint);
                // Its lower case gets a unit too, for matching that ignores case.
                const char32_t lower = lowerCaseOf(c.codePoint);
                if (lower != c.codePoint) supplementary_.push_back(lower);
            }
            i += c.length;
        }
    }
    void finish() {
        std::sort(supplementary_.begin(), supplementary_.end());
        supplementary_.erase(std::unique(supplementary_.begin(), supplementary_.end()),
                             supplementary_.end());
        own_ = supplementary_.size() <= kOwnUnits;
    }

    bool toUnits(std::string_view text, Units& out) const {
        out.clear();
        for (size_t i = 0; i < text.size();) {
            const unsigned char b = static_cast<unsigned char>(text[i]);
            if (b < 0x80) {
                out.push_back(static_cast<wchar_t>(b));
                ++i;
                continue;
            }
            const DecodedChar c = decodeCharAt(text, i);
            if (c.length == 0) return false;
            i += c.length;
            if (c.codePoint < 0x10000) {
                out.push_back(static_cast<wchar_t>(c.codePoint));
            } else if (own_) {
                const auto at =
                    std::lower_bound(supplementary_.begin(), supplementary_.end(), c.codePoint);
                out.push_back(static_cast<wchar_t>(
                    kFirstOwnUnit + static_cast<char32_t>(at - supplementary_.begin())));
            } else if (sizeof(wchar_t) >= 4) {
                out.push_back(static_cast<wchar_t>(c.codePoint));
            } else {
                out.push_back(static_cast<wchar_t>(0xD800 + ((c.codePoint - 0x10000) >> 10)));
                out.push_back(static_cast<wchar_t>(0xDC00 + ((c.codePoint - 0x10000) & 0x3FF)));
            }
        }
        return true;
    }

    bool toText(const Units& units, std::string& out) const {
        out.clear();
        for (size_t i = 0; i < units.size(); ++i) {
            char32_t c =
                static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(units[i]));
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
                continue;
            }
            if (own_ && c >= kFirstOwnUnit && c < kFirstOwnUnit + supplementary_.size()) {
                c = supplementary_[c - kFirstOwnUnit];
            } else if (!own_ && c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size()) {
                const char32_t low =
                    static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(units[i + 1]));
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            char bytes[4];
            const size_t n = encodeChar(c, bytes);
            if (n == 0) return false;
            out.append(bytes, n);
        }
        return true;
    }

    // The unit of a character beyond the BMP in lower case.
    wchar_t lowerUnit(wchar_t unit) const {
        const char32_t u = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(unit));
        if (own_ && u >= kFirstOwnUnit && u < kFirstOwnUnit + supplementary_.size()) {
            const char32_t lower = lowerCaseOf(supplementary_[u - kFirstOwnUnit]);
            const auto at = std::lower_bound(supplementary_.begin(), supplementary_.end(), lower);
            if (at == supplementary_.end() || *at != lower) return unit;
            return static_cast<wchar_t>(kFirstOwnUnit +
                                        static_cast<char32_t>(at - supplementary_.begin()));
        }
        if (u >= 0x10000) return static_cast<wchar_t>(lowerCaseOf(u));
        return unit;  // half of a surrogate pair: no case
    }

  private:
    std::vector<char32_t> supplementary_;
    bool own_ = true;
};

// The coder of the run under way on this thread, for the traits below (the
// regular-expression library makes its traits itself).
thread_local const UnitCoder* tRunCoder = nullptr;

struct RunCoder {
    explicit RunCoder(const UnitCoder& coder) { tRunCoder = &coder; }
    ~RunCoder() { tRunCoder = nullptr; }
    RunCoder(const RunCoder&) = delete;
    RunCoder& operator=(const RunCoder&) = delete;
};

// The standard traits, with case folded by the program's case table.
struct FoldingTraits : std::regex_traits<wchar_t> {
    wchar_t translate_nocase(wchar_t c) const {
        const char32_t code = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
        if ((code >= 0xD800 && code <= 0xDFFF) || code >= 0x10000)  // beyond the BMP
            return tRunCoder ? tRunCoder->lowerUnit(c) : c;
        return static_cast<wchar_t>(lowerCaseOf(code));
    }
};

using Regex = std::basic_regex<wchar_t, FoldingTraits>;

std::string reasonOf(std::regex_constants::error_type code) {
    namespace rc = std::regex_constants;
    switch (code) {
        case rc::error_collate:
            return "无效的排序元素名";
        case rc::error_ctype:
            return "无效的字符类名";
        case rc::error_escape:
            return "无效的转义字符，或末尾多了一个反斜杠";
        case rc::error_backref:
            return "无效的反向引用";
        case rc::error_brack:
            return "方括号 [ ] 不成对";
        case rc::error_paren:
            return "圆括号 ( ) 不成对";
        case rc::error_brace:
            return "花括号 { } 不成对";
        case rc::error_badbrace:
            return "花括号 { } 中的重复次数无效";
        case rc::error_range:
            return "无效的字符范围";
        case rc::error_space:
            return "内存不足";
        case rc::error_badrepeat:
            return "重复符号 * + ? { 前面没有可重复的内容";
        case rc::error_complexity:
            return "匹配过于复杂";
        case rc::error_stack:
            return "匹配所需的内存不足";
        default:
            break;
    }
    return "表达式有误";
}

// The deepest nesting of groups in a pattern (escapes and brackets skipped);
// the standard library's compiler recurses once per level.
size_t nestingOf(const Units& pattern) {
    size_t depth = 0, deepest = 0;
    bool inClass = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'\\') {
            ++i;
        } else if (inClass) {
            if (c == L']') inClass = false;
        } else if (c == L'[') {
            inClass = true;
        } else if (c == L'(') {
            deepest = std::max(deepest, ++depth);
        } else if (c == L')' && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

constexpr size_t kDeepestNesting = 64;
constexpr size_t kLongestPattern = 1024;

RegexReplaceResult failed(std::string reason) {
    RegexReplaceResult result;
    result.reason = std::move(reason);
    return result;
}

}  // namespace

RegexReplaceResult regexReplaceTexts(std::vector<std::string>& texts, std::string_view pattern,
                                     std::string_view replacement, bool ignoreCase) {
    if (!spellsCharacters(pattern)) return failed("表达式含有被截断的字符");
    if (!spellsCharacters(replacement)) return failed("替换文本含有被截断的字符");
    UnitCoder coder;
    coder.collect(pattern);
    coder.collect(replacement);
    for (const std::string& text : texts) coder.collect(text);
    coder.finish();
    const RunCoder running(coder);

    Units patternUnits, replacementUnits;
    coder.toUnits(pattern, patternUnits);
    coder.toUnits(replacement, replacementUnits);
    if (patternUnits.size() > kLongestPattern) return failed("表达式太长");
    if (nestingOf(patternUnits) > kDeepestNesting) return failed("表达式的括号嵌套太深");

    namespace rc = std::regex_constants;
    std::vector<std::string> results(texts.size());
    std::vector<bool> changed(texts.size(), false);
    RegexReplaceResult result;
    try {
        const Regex regex(patternUnits, ignoreCase ? rc::ECMAScript | rc::icase : rc::ECMAScript);
        Units subject, replaced;
        for (size_t k = 0; k < texts.size(); ++k) {
            if (!coder.toUnits(texts[k], subject) || subject.size() > kRegexLongestText) continue;
            replaced.clear();
            std::regex_replace(std::back_inserter(replaced), subject.begin(), subject.end(), regex,
                               replacementUnits, rc::format_default);
            if (replaced == subject || !coder.toText(replaced, results[k])) continue;
            changed[k] = true;
        }
    } catch (const std::regex_error& e) {
        return failed(reasonOf(e.code()));
    }
    for (size_t k = 0; k < texts.size(); ++k) {
        if (!changed[k]) continue;
        texts[k] = std::move(results[k]);
        ++result.changed;
    }
    result.applied = true;
    return result;
}

RegexReplaceResult regexReplaceRule(FileTable& table, std::string_view pattern,
                                    std::string_view replacement, bool ignoreCase) {
    const int n = table.rowCount();
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(n));
    for (int row = 0; row < n; ++row) texts.push_back(table.cellText(row, kNewNameColumn));
    const std::vector<std::string> before = texts;
    RegexReplaceResult result = regexReplaceTexts(texts, pattern, replacement, ignoreCase);
    if (!result.applied) return result;
    for (int row = 0; row < n; ++row) {
        const size_t k = static_cast<size_t>(row);
        if (texts[k] != before[k]) table.setCellText(row, kNewNameColumn, std::move(texts[k]));
    }
    return result;
}

}  // namespace qv
