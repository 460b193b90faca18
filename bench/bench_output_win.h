// The benchmarks' output. Their texts are code-page-936 bytes, as every narrow
// literal and every path of the program is; a terminal or a log file reads
// UTF-8. print() and printError() format as printf does (widths count bytes,
// and a Chinese character is two bytes and two columns wide, so columns stay
// aligned) and write the text in UTF-8, flushed at once, so that a line shows
// while the benchmark goes on even when the output is a pipe.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace qvbench {

// The UTF-8 form of a code-page-936 text.
inline std::string utf8Of936(const std::string& text) {
    if (text.empty()) return text;
    const int units =
        MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (units <= 0) return text;
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return text;
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &out[0], bytes, nullptr, nullptr);
    return out;
}

inline void printTo(std::FILE* stream, const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (length <= 0) return;
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    const std::string utf8 = utf8Of936(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}

inline void print(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
inline void print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printTo(stdout, format, args);
    va_end(args);
}

inline void printError(const char* format, ...)
    __attribute__((format(__MINGW_PRINTF_FORMAT, 1, 2)));
inline void printError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printTo(stderr, format, args);
    va_end(args);
}

}  // namespace qvbench
