// Characters of code page 936 that the native tests spell as their bytes
// (the test sources are compiled with GBK as the execution character set, but
// these are named for what they are made of: a trail byte that is also an
// ASCII character is what the path and pattern code must not mistake).
#pragma once

#include <string>

namespace qv {

inline const std::string kZhong = "\xD6\xD0";    // 中
inline const std::string kWen = "\xCE\xC4";      // 文
inline const std::string kZhang = "\xD5\xC5";    // 张 zhang
inline const std::string kTrail5C = "\x81\x5C";  // a character whose trail byte is "\"
inline const std::string kTrail5B = "\x81\x5B";  // a character whose trail byte is "["
inline const std::string kTrail7C = "\x81\x7C";  // a character whose trail byte is "|"

}  // namespace qv
