#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace calc {

// Text between the outside world (UTF-8) and the calculator (code page 932),
// through the C library's iconv. A character that code page 932 cannot hold,
// or a byte that is not UTF-8, becomes "?", as the platform's edit box makes
// it. Bytes that are not code page 932 come out as U+FFFD.
std::string Cp932FromUtf8(std::string_view utf8);
std::string Utf8FromCp932(std::string_view cp932);

// Bytes taken by the code page 932 character that starts at s[i]: 2 for a
// lead byte followed by another byte, else 1.
size_t Cp932CharLength(std::string_view s, size_t i);

}  // namespace calc
