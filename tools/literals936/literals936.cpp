// literals936 <source> <output>: writes a copy of a UTF-8 C or C++ source in
// which every character outside ASCII inside a narrow string or character
// literal is spelled as the octal escapes of its code-page-936 (GBK) bytes,
// "年" becoming "\304\352". Everything else is copied unchanged, line for line,
// after a #line directive naming the source, so that diagnostics and sanitizer
// reports still point at the source.
//
// This is what g++ does with -fexec-charset=GBK, for compilers that cannot
// (clang knows UTF-8 only): the fuzz build compiles the portable core from such
// copies, so that its literals hold the same bytes as in every other build.
// Octal escapes are used because they end after three digits: a hex escape
// would run on into a following letter or digit.
//
// Wide, UTF-8, UTF-16 and UTF-32 literals (L, u8, u, U prefixes) are not
// narrow and are copied unchanged. A raw narrow literal cannot hold an escape,
// so one with a character outside ASCII is refused. A character the code page
// lacks is refused too, as g++ refuses it. Exit status 1 with a message then.
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fail(const std::string& source, int line, const std::string& what) {
    std::cerr << source << ":" << line << ": literals936: " << what << "\n";
    std::exit(1);
}

bool isIdentifierChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

class Converter {
  public:
    Converter(std::string source, std::string text)
        : source_(std::move(source)), s_(std::move(text)) {
        cd_ = iconv_open("GBK", "UTF-8");
        if (cd_ == reinterpret_cast<iconv_t>(-1)) fail(source_, 0, "iconv cannot convert to GBK");
    }
    ~Converter() { iconv_close(cd_); }

    std::string run() {
        out_ = "#line 1 \"" + escapedPath() + "\"\n";
        while (i_ < s_.size()) {
            const unsigned char c = s_[i_];
            if (c == '/' && next() == '/') {
                copyUntil("\n", false);
            } else if (c == '/' && next() == '*') {
                copy(2);
                copyUntil("*/", true);
            } else if (c == '"' || c == '\'') {
                literal("", c);
            } else if ((c >= '0' && c <= '9') || (c == '.' && next() >= '0' && next() <= '9')) {
                number();
            } else if (isIdentifierChar(c)) {
                identifier();
            } else {
                copy(1);
            }
        }
        return out_;
    }

  private:
    unsigned char next() const { return i_ + 1 < s_.size() ? s_[i_ + 1] : 0; }

    void copy(std::size_t n) {
        for (std::size_t k = 0; k < n && i_ < s_.size(); ++k) {
            if (s_[i_] == '\n') ++line_;
            out_ += s_[i_++];
        }
    }

    // Copies up to and including `end` (or to the end of the text).
    void copyUntil(const char* end, bool including) {
        const std::size_t at = s_.find(end, i_);
        const std::size_t stop =
            at == std::string::npos ? s_.size() : at + (including ? std::string(end).size() : 0);
        copy(stop - i_);
    }

    // A preprocessing number: digits, letters, '.', digit separators and
    // exponent signs, so that 1'000 is not taken for a character literal.
    void number() {
        copy(1);
        while (i_ < s_.size()) {
            const unsigned char c = s_[i_];
            const unsigned char prev = out_.back();
            if ((c == '+' || c == '-') &&
                (prev == 'e' || prev == 'E' || prev == 'p' || prev == 'P')) {
                copy(1);
            } else if (c == '\'' && isIdentifierChar(next())) {
                copy(2);
            } else if (isIdentifierChar(c) || c == '.') {
                copy(1);
            } else {
                break;
            }
        }
    }

    // An identifier, or the encoding prefix of a literal that follows it.
    void identifier() {
        const std::size_t start = i_;
        while (i_ < s_.size() && isIdentifierChar(s_[i_])) ++i_;
        const std::string word = s_.substr(start, i_ - start);
        out_ += word;
        if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) return;
        static const char* const prefixes[] = {"L", "u", "U", "u8", "R", "LR", "uR", "UR", "u8R"};
        for (const char* p : prefixes) {
            if (word == p) {
                literal(word, s_[i_]);
                return;
            }
        }
    }

    // The literal at i_ (its opening quote), after the prefix already copied.
    void literal(const std::string& prefix, unsigned char quote) {
        const bool raw = !prefix.empty() && prefix.back() == 'R';
        const bool narrow = prefix.empty() || prefix == "R";
        if (raw) {
            rawLiteral(narrow);
            return;
        }
        const int startLine = line_;
        copy(1);
        while (true) {
            if (i_ >= s_.size() || s_[i_] == '\n') fail(source_, startLine, "unterminated literal");
            const unsigned char c = s_[i_];
            if (c == '\\') {
                copy(2);
            } else if (c == quote) {
                copy(1);
                return;
            } else if (c >= 0x80 && narrow) {
                character();
            } else {
                copy(1);
            }
        }
    }

    void rawLiteral(bool narrow) {
        const int startLine = line_;
        const std::size_t open = s_.find('(', i_);
        if (open == std::string::npos) fail(source_, startLine, "malformed raw literal");
        const std::string end = ")" + s_.substr(i_ + 1, open - i_ - 1) + "\"";
        const std::size_t close = s_.find(end, open);
        if (close == std::string::npos) fail(source_, startLine, "unterminated raw literal");
        const std::size_t stop = close + end.size();
        if (narrow) {
            for (std::size_t k = i_; k < stop; ++k) {
                if (static_cast<unsigned char>(s_[k]) >= 0x80) {
                    fail(source_, startLine,
                         "a raw narrow literal holds a character outside ASCII; write it as an "
                         "ordinary literal");
                }
            }
        }
        copy(stop - i_);
    }

    // One UTF-8 character inside a narrow literal, written as the octal
    // escapes of its GBK bytes.
    void character() {
        const unsigned char lead = s_[i_];
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i_ + length > s_.size()) fail(source_, line_, "malformed UTF-8");
        std::string in = s_.substr(i_, length);
        char buffer[8];
        char* inPtr = in.data();
        std::size_t inLeft = in.size();
        char* outPtr = buffer;
        std::size_t outLeft = sizeof(buffer);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            inLeft != 0) {
            fail(source_, line_, "\"" + in + "\" is not in code page 936 (or not UTF-8)");
        }
        for (const char* p = buffer; p < outPtr; ++p) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\%03o", static_cast<unsigned char>(*p));
            out_ += escape;
        }
        i_ += length;
    }

    std::string escapedPath() const {
        std::string e;
        for (char c : source_) {
            if (c == '\\' || c == '"') e += '\\';
            e += c;
        }
        return e;
    }

    std::string source_;
    std::string s_;
    std::string out_;
    std::size_t i_ = 0;
    int line_ = 1;
    iconv_t cd_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: literals936 <source> <output>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string converted = Converter(argv[1], text).run();
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << converted;
    return out.good() ? 0 : 1;
}
