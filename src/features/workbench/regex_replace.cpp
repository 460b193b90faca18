#include "features/workbench/regex_replace.h"

#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/text_codec.h"

namespace qv {

namespace {

using Units = std::u16string;

// The bounds of one match. The steps are the engine's own count of the
// points it may backtrack to: a pattern that needs more on a name of at most
// 4,096 characters repeats what it repeats without end in sight (nested
// repetition, as "(\w+\s?)*"), and a million of them take a few hundredths of
// a second. The depth and the memory bound the backtracking's frames, which
// the engine keeps on the heap, never on the thread's stack.
constexpr uint32_t kMatchSteps = 1000000;
constexpr uint32_t kBacktrackDepth = 100000;
constexpr uint32_t kHeapKiB = 32 * 1024;
// The compiler recurses once per level of parentheses: so many, at most.
constexpr uint32_t kDeepestNesting = 64;
constexpr size_t kLongestPattern = 1024;

PCRE2_SPTR16 unitsOf(const Units& text) { return reinterpret_cast<PCRE2_SPTR16>(text.data()); }

struct CodeFree {
    void operator()(pcre2_code_16* p) const { pcre2_code_free_16(p); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data_16* p) const { pcre2_match_data_free_16(p); }
};
struct CompileContextFree {
    void operator()(pcre2_compile_context_16* p) const { pcre2_compile_context_free_16(p); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context_16* p) const { pcre2_match_context_free_16(p); }
};

RegexReplaceResult failed(std::string reason) {
    RegexReplaceResult result;
    result.reason = std::move(reason);
    return result;
}

// The pattern's text around a unit, for a message that names what is written
// there: from `from` up to `to` (at most a few characters), as the user typed it.
std::string excerpt(const Units& pattern, size_t from, size_t to) {
    from = std::min(from, pattern.size());
    to = std::min(std::max(to, from), pattern.size());
    if (to < pattern.size() && to > from && pattern[to - 1] >= 0xD800 && pattern[to - 1] <= 0xDBFF)
        ++to;  // not half a character
    std::string text;
    if (!utf16ToText(pattern.data() + from, to - from, text)) return std::string();
    return text;
}

// The "(?" construct that begins at or before the unit the compiler stopped at.
std::string groupOpeningAt(const Units& pattern, size_t offset) {
    size_t start = std::min(offset, pattern.size());
    while (start > 0 && !(pattern[start - 1] == u'(' && start < pattern.size() &&
                          pattern[start] == u'?'))
        --start;
    if (start == 0) return std::string();
    return excerpt(pattern, start - 1, std::max(offset + 1, start + 2));
}

// What is wrong with a pattern the engine refused, in the program's words.
std::string reasonOf(int code, const Units& pattern, size_t offset) {
    switch (code) {
        case PCRE2_ERROR_END_BACKSLASH:
        case PCRE2_ERROR_END_BACKSLASH_C:
        case PCRE2_ERROR_UNKNOWN_ESCAPE:
        case PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS:
        case PCRE2_ERROR_UNSUPPORTED_ESCAPE_SEQUENCE:
        case PCRE2_ERROR_BACKSLASH_C_SYNTAX:
        case PCRE2_ERROR_BACKSLASH_N_IN_CLASS:
        case PCRE2_ERROR_MISSING_OCTAL_OR_HEX_DIGITS:
        case PCRE2_ERROR_INVALID_HEXADECIMAL:
        case PCRE2_ERROR_INVALID_OCTAL:
        case PCRE2_ERROR_BACKSLASH_O_MISSING_BRACE:
            return "无效的转义字符，或末尾多了一个反斜杠";
        case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
        case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
            return "花括号 { } 中的重复次数无效";
        case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
            return "方括号 [ ] 不成对";
        case PCRE2_ERROR_CLASS_RANGE_ORDER:
        case PCRE2_ERROR_CLASS_INVALID_RANGE:
            return "无效的字符范围";
        case PCRE2_ERROR_QUANTIFIER_INVALID:
        case PCRE2_ERROR_INTERNAL_UNEXPECTED_REPEAT:
            return "重复符号 * + ? { 前面没有可重复的内容";
        case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
        case PCRE2_ERROR_MISSING_COMMENT_CLOSING:
        case PCRE2_ERROR_MISSING_CONDITION_CLOSING:
            return "圆括号 ( ) 不成对";
        case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
        case PCRE2_ERROR_ZERO_RELATIVE_REFERENCE:
        case PCRE2_ERROR_BAD_RELATIVE_REFERENCE:
        case PCRE2_ERROR_BACKSLASH_G_SYNTAX:
        case PCRE2_ERROR_BACKSLASH_K_SYNTAX:
        case PCRE2_ERROR_SUBPATTERN_NUMBER_TOO_BIG:
            return "无效的反向引用（没有这个分组）";
        case PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS:
        case PCRE2_ERROR_POSIX_NO_SUPPORT_COLLATING:
        case PCRE2_ERROR_UNKNOWN_POSIX_CLASS:
            return "无效的字符类名";
        case PCRE2_ERROR_MALFORMED_UNICODE_PROPERTY:
        case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY:
            return "无效的 Unicode 属性名（\\p{…} 或 \\P{…}）";
        case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
        case PCRE2_ERROR_PARENTHESES_STACK_CHECK:
        case PCRE2_ERROR_QUERY_BARJX_NEST_TOO_DEEP:
            return "表达式的括号嵌套太深";
        case PCRE2_ERROR_PATTERN_TOO_LARGE:
        case PCRE2_ERROR_PATTERN_STRING_TOO_LONG:
        case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
        case PCRE2_ERROR_TOO_MANY_CAPTURES:
        case PCRE2_ERROR_TOO_MANY_NAMED_SUBPATTERNS:
            return "表达式太长";
        case PCRE2_ERROR_HEAP_FAILED:
            return "内存不足";
        case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH:
        case PCRE2_ERROR_LOOKBEHIND_TOO_COMPLICATED:
        case PCRE2_ERROR_LOOKBEHIND_TOO_LONG:
            return "不支持长度不定的向后查找：(?<=…) 和 (?<!…) 的每个分支须是固定的长度";
        case PCRE2_ERROR_MISSING_NAME_TERMINATOR:
        case PCRE2_ERROR_INVALID_SUBPATTERN_NAME:
        case PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED:
        case PCRE2_ERROR_SUBPATTERN_NAME_TOO_LONG:
            return "分组名的写法有误，应为 (?<名称>…)，名称由字母、数字和 _ 组成，不以数字开头";
        case PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME:
        case PCRE2_ERROR_SUBPATTERN_NAMES_MISMATCH:
            return "两个分组用了同一个名称";
        case PCRE2_ERROR_CODE_POINT_TOO_BIG:
        case PCRE2_ERROR_BACKSLASH_U_CODE_POINT_TOO_BIG:
        case PCRE2_ERROR_UNICODE_DISALLOWED_CODE_POINT:
            return "\\u 或 \\x 写出的字符编码无效";
        case PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED:
        case PCRE2_ERROR_LOOKBEHIND_INVALID_BACKSLASH_C:
            return "不支持 \\C（单个编码单元）";
        case PCRE2_ERROR_BACKSLASH_K_IN_LOOKAROUND:
            return "不支持在查找 (?=…) (?!…) (?<=…) (?<!…) 中使用 \\K";
        case PCRE2_ERROR_VERB_UNKNOWN:
        case PCRE2_ERROR_VERB_ARGUMENT_NOT_ALLOWED:
        case PCRE2_ERROR_MARK_MISSING_ARGUMENT:
        case PCRE2_ERROR_VERB_NAME_TOO_LONG:
        case PCRE2_ERROR_ESCAPE_INVALID_IN_VERB:
        case PCRE2_ERROR_ALPHA_ASSERTION_UNKNOWN:
            return "不支持的写法 (*…)";
        case PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY:
        case PCRE2_ERROR_UNRECOGNIZED_AFTER_QUERY_P:
        case PCRE2_ERROR_INVALID_HYPHEN_IN_OPTIONS:
        case PCRE2_ERROR_PARENS_QUERY_R_MISSING_CLOSING:
        case PCRE2_ERROR_CALLOUT_NUMBER_TOO_BIG:
        case PCRE2_ERROR_MISSING_CALLOUT_CLOSING:
        case PCRE2_ERROR_CALLOUT_NO_STRING_DELIMITER:
        case PCRE2_ERROR_CALLOUT_BAD_STRING_DELIMITER:
        case PCRE2_ERROR_CALLOUT_STRING_TOO_LONG: {
            const std::string written = groupOpeningAt(pattern, offset);
            return written.empty() ? std::string("不支持的写法 (?…)")
                                   : "不支持的写法：" + written;
        }
        case PCRE2_ERROR_TOO_MANY_CONDITION_BRANCHES:
        case PCRE2_ERROR_CONDITION_ASSERTION_EXPECTED:
        case PCRE2_ERROR_CONDITION_ATOMIC_ASSERTION_EXPECTED:
        case PCRE2_ERROR_VERSION_CONDITION_SYNTAX:
        case PCRE2_ERROR_DEFINE_TOO_MANY_BRANCHES:
            return "条件分组 (?(…)…|…) 的写法有误";
        default:
            break;
    }
    return "表达式有误";
}

// A brace that does not begin a repetition ({n}, {n,}, {n,m}) is refused, as
// JavaScript refuses it in Unicode mode (PCRE2 would take it as a literal
// brace, where a user more likely mistyped a repetition): escape it as \{ \}.
bool hasLoneBrace(const Units& pattern) {
    const size_t n = pattern.size();
    bool inClass = false;
    for (size_t i = 0; i < n; ++i) {
        const char16_t c = pattern[i];
        if (c == u'\\') {
            if (i + 1 < n && pattern[i + 1] == u'Q') {  // \Q…\E: literal text
                i += 2;
                while (i + 1 < n && !(pattern[i] == u'\\' && pattern[i + 1] == u'E')) ++i;
            } else if (i + 2 < n && pattern[i + 2] == u'{' &&
                       ((pattern[i + 1] >= u'a' && pattern[i + 1] <= u'z') ||
                        (pattern[i + 1] >= u'A' && pattern[i + 1] <= u'Z'))) {  // \u{…} \p{…} \x{…} and the like
                const size_t close = pattern.find(u'}', i + 3);
                if (close == Units::npos) return false;  // the engine says what is wrong
                i = close;
                continue;
            }
            ++i;
        } else if (inClass) {
            if (c == u']') inClass = false;
            if (c == u'[' && i + 1 < n && pattern[i + 1] == u':') {  // [:alpha:]
                const size_t close = pattern.find(u":]", i + 2);
                if (close != Units::npos) i = close + 1;
            }
        } else if (c == u'[') {
            inClass = true;
            // A "]" first (after an optional "^") closes an empty class.
            if (i + 1 < n && pattern[i + 1] == u'^') ++i;
            if (i + 1 < n && pattern[i + 1] == u']') {
                ++i;
                inClass = false;
            }
        } else if (c == u'}') {
            return true;
        } else if (c == u'{') {
            size_t j = i + 1;
            const size_t firstDigits = j;
            while (j < n && pattern[j] >= u'0' && pattern[j] <= u'9') ++j;
            if (j == firstDigits) return true;
            if (j < n && pattern[j] == u',') {
                ++j;
                while (j < n && pattern[j] >= u'0' && pattern[j] <= u'9') ++j;
            }
            if (j >= n || pattern[j] != u'}') return true;
            i = j;
        }
    }
    return false;
}

// The replacement's parts: text as it is, or what a match gives.
struct Piece {
    enum Kind { kText, kGroup, kBefore, kAfter } kind;
    uint32_t group = 0;  // kGroup: the group's number (0 the whole match)
    Units text;          // kText
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The replacement read with the pattern's groups known.
std::vector<Piece> piecesOf(const Units& replacement, const pcre2_code_16* code) {
    uint32_t groups = 0;
    pcre2_pattern_info_16(code, PCRE2_INFO_CAPTURECOUNT, &groups);
    std::vector<Piece> pieces;
    auto text = [&](const char16_t* from, size_t count) {
        if (pieces.empty() || pieces.back().kind != Piece::kText)
            pieces.push_back({Piece::kText, 0, Units()});
        pieces.back().text.append(from, count);
    };
    const size_t n = replacement.size();
    for (size_t i = 0; i < n;) {
        const char16_t c = replacement[i];
        if (c != u'$' || i + 1 >= n) {
            text(&replacement[i], 1);
            ++i;
            continue;
        }
        const char16_t next = replacement[i + 1];
        if (next == u'$') {
            text(&replacement[i], 1);
            i += 2;
        } else if (next == u'&') {
            pieces.push_back({Piece::kGroup, 0, Units()});
            i += 2;
        } else if (next == u'`') {
            pieces.push_back({Piece::kBefore, 0, Units()});
            i += 2;
        } else if (next == u'\'') {
            pieces.push_back({Piece::kAfter, 0, Units()});
            i += 2;
        } else if (isDigit(next)) {
            // Two digits when that group exists, else one and the next
            // character as it is; group 0 and groups the pattern does not
            // have stay as written.
            uint32_t number = static_cast<uint32_t>(next - u'0');
            size_t length = 2;
            if (i + 2 < n && isDigit(replacement[i + 2])) {
                const uint32_t two = number * 10 + static_cast<uint32_t>(replacement[i + 2] - u'0');
                if (two <= groups) {
                    number = two;
                    length = 3;
                }
            }
            if (number >= 1 && number <= groups) {
                pieces.push_back({Piece::kGroup, number, Units()});
            } else {
                text(&replacement[i], length);
            }
            i += length;
        } else if (next == u'<') {
            const size_t close = replacement.find(u'>', i + 2);
            int number = PCRE2_ERROR_NOSUBSTRING;
            if (close != Units::npos) {
                const Units name = replacement.substr(i + 2, close - i - 2) + u'\0';
                number = pcre2_substring_number_from_name_16(code, unitsOf(name));
            }
            if (number > 0) {
                pieces.push_back({Piece::kGroup, static_cast<uint32_t>(number), Units()});
                i = close + 1;
            } else {  // no such name (or no closing ">"): as written
                text(&replacement[i], 2);
                i += 2;
            }
        } else {
            text(&replacement[i], 1);
            ++i;
        }
    }
    return pieces;
}

bool reachedLimits(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
           rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

// The compiled pattern and what a match needs, for one run.
class Matcher {
  public:
    // Empty `reason` when the pattern compiled.
    Matcher(const Units& pattern, const Units& replacement, bool ignoreCase, std::string& reason) {
        compileContext_.reset(pcre2_compile_context_create_16(nullptr));
        matchContext_.reset(pcre2_match_context_create_16(nullptr));
        if (!compileContext_ || !matchContext_) {
            reason = "内存不足";
            return;
        }
        pcre2_set_parens_nest_limit_16(compileContext_.get(), kDeepestNesting);
        pcre2_set_max_pattern_length_16(compileContext_.get(), kLongestPattern);
        // \u{…} as JavaScript writes it, beside \uXXXX.
        pcre2_set_compile_extra_options_16(compileContext_.get(), PCRE2_EXTRA_ALT_BSUX);
        pcre2_set_match_limit_16(matchContext_.get(), kMatchSteps);
        pcre2_set_depth_limit_16(matchContext_.get(), kBacktrackDepth);
        pcre2_set_heap_limit_16(matchContext_.get(), kHeapKiB);

        // Unicode's classes and case folding; "$" only at the very end; \u,
        // [] and [^], and a back reference to a group that took no part, as
        // in JavaScript; no \C (half a character).
        uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_ALT_BSUX |
                           PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF |
                           PCRE2_NEVER_BACKSLASH_C;
        if (ignoreCase) options |= PCRE2_CASELESS;
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_.reset(pcre2_compile_16(unitsOf(pattern), pattern.size(), options, &error, &offset,
                                     compileContext_.get()));
        if (!code_) {
            reason = reasonOf(error, pattern, offset);
            return;
        }
        matchData_.reset(pcre2_match_data_create_from_pattern_16(code_.get(), nullptr));
        if (!matchData_) {
            reason = "内存不足";
            return;
        }
        pieces_ = piecesOf(replacement, code_.get());
    }

    enum class Outcome { kSame, kChanged, kTooComplex };

    // The subject with its matches replaced into `out`.
    Outcome replace(const Units& subject, Units& out) {
        out.clear();
        const size_t length = subject.size();
        const PCRE2_SPTR16 units = unitsOf(subject);
        size_t searchFrom = 0, copied = 0;
        size_t previousEnd = PCRE2_UNSET;
        bool replaced = false;
        // The first search checks the subject's UTF-16 (a converted text is
        // always whole); the next ones start where the last one left off.
        uint32_t options = 0;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_16(matchData_.get());
        while (searchFrom <= length) {
            const int rc = pcre2_match_16(code_.get(), units, length, searchFrom, options,
                                          matchData_.get(), matchContext_.get());
            options = PCRE2_NO_UTF_CHECK;
            if (rc == PCRE2_ERROR_NOMATCH) break;
            if (rc < 0) return reachedLimits(rc) ? Outcome::kTooComplex : Outcome::kSame;
            const size_t start = ovector[0], end = ovector[1];
            if (start > end || start < copied) return Outcome::kTooComplex;  // \K: not here
            // An empty match where the previous match ended is no match of its own.
            if (!(start == end && start == previousEnd)) {
                out.append(subject, copied, start - copied);
                expand(subject, ovector, static_cast<uint32_t>(rc), out);
                copied = end;
                replaced = true;
            }
            previousEnd = end;
            if (start == end) {  // on by one character, as JavaScript goes on
                if (end >= length) break;
                searchFrom = end + 1;
                if (subject[end] >= 0xD800 && subject[end] <= 0xDBFF && searchFrom < length &&
                    subject[searchFrom] >= 0xDC00 && subject[searchFrom] <= 0xDFFF)
                    ++searchFrom;
            } else {
                searchFrom = end;
            }
        }
        if (!replaced) return Outcome::kSame;
        out.append(subject, copied, Units::npos);
        return Outcome::kChanged;
    }

  private:
    void expand(const Units& subject, const PCRE2_SIZE* ovector, uint32_t pairs,
                Units& out) const {
        for (const Piece& piece : pieces_) {
            switch (piece.kind) {
                case Piece::kText:
                    out += piece.text;
                    break;
                case Piece::kGroup:
                    // A group that took no part gives nothing.
                    if (piece.group < pairs && ovector[2 * piece.group] != PCRE2_UNSET)
                        out.append(subject, ovector[2 * piece.group],
                                   ovector[2 * piece.group + 1] - ovector[2 * piece.group]);
                    break;
                case Piece::kBefore:
                    out.append(subject, 0, ovector[0]);
                    break;
                case Piece::kAfter:
                    out.append(subject, ovector[1], Units::npos);
                    break;
            }
        }
    }

    std::unique_ptr<pcre2_compile_context_16, CompileContextFree> compileContext_;
    std::unique_ptr<pcre2_match_context_16, MatchContextFree> matchContext_;
    std::unique_ptr<pcre2_code_16, CodeFree> code_;
    std::unique_ptr<pcre2_match_data_16, MatchDataFree> matchData_;
    std::vector<Piece> pieces_;
};

}  // namespace

RegexReplaceResult regexReplaceTexts(std::vector<std::string>& texts, std::string_view pattern,
                                     std::string_view replacement, bool ignoreCase) {
    Units patternUnits, replacementUnits;
    if (!textToUtf16(pattern, patternUnits)) return failed("表达式含有被截断的字符");
    if (!textToUtf16(replacement, replacementUnits)) return failed("替换文本含有被截断的字符");
    if (patternUnits.size() > kLongestPattern) return failed("表达式太长");
    if (hasLoneBrace(patternUnits)) return failed("花括号 { } 不成对");
    std::string reason;
    Matcher matcher(patternUnits, replacementUnits, ignoreCase, reason);
    if (!reason.empty()) return failed(std::move(reason));

    // Every text first, so that a text that reaches the limits changes none.
    std::vector<std::string> results(texts.size());
    std::vector<bool> changed(texts.size(), false);
    Units subject, replaced;
    for (size_t k = 0; k < texts.size(); ++k) {
        if (!textToUtf16(texts[k], subject) || subject.size() > kRegexLongestText) continue;
        const Matcher::Outcome outcome = matcher.replace(subject, replaced);
        if (outcome == Matcher::Outcome::kTooComplex) {
            RegexReplaceResult result;
            result.tooComplex = true;
            result.reason = texts[k];
            return result;
        }
        if (outcome != Matcher::Outcome::kChanged || replaced == subject ||
            !utf16ToText(replaced.data(), replaced.size(), results[k]))
            continue;
        changed[k] = true;
    }
    RegexReplaceResult result;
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
