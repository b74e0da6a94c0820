#pragma once

#include "calc/runtime/ansi_string.h"

namespace calc {

// The texts of the error kinds, code page 932.
struct ErrorText {
  const char* text;
};

inline constexpr ErrorText kNotAFloatText{
    // "'%s' は浮動小数点数ではありません": the quoted display text goes in front.
    "' \x82\xCD\x95\x82\x93\xAE\x8F\xAC\x90\x94\x93_\x90\x94\x82\xC5\x82\xCD"
    "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1"};
inline constexpr ErrorText kOverflowText{
    // "浮動小数点数のオーバーフロー"
    "\x95\x82\x93\xAE\x8F\xAC\x90\x94\x93_\x90\x94\x82\xCC\x83I\x81[\x83o"
    "\x81[\x83t\x83\x8D\x81["};
inline constexpr ErrorText kZeroDivideText{
    // "0 による浮動小数点数除算"
    "0 \x82\xC9\x82\xE6\x82\xE9\x95\x82\x93\xAE\x8F\xAC\x90\x94\x93_\x90\x94"
    "\x8F\x9C\x8EZ"};
inline constexpr ErrorText kInvalidOpText{
    // "不正な浮動小数点数演算命令"
    "\x95s\x90\xB3\x82\xC8\x95\x82\x93\xAE\x8F\xAC\x90\x94\x93_\x90\x94\x89"
    "\x89\x8EZ\x96\xBD\x97\xDF"};

// The text the error box shows for a message: a period is added unless the
// text is empty or ends in a single-byte character of code 0x2E or below.
AnsiString ErrorBoxText(const AnsiString& message);

}  // namespace calc
