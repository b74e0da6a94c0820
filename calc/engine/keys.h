#pragma once

#include <optional>
#include <string_view>

namespace calc {

// The seventeen keys of the calculator.
enum class Key {
  Plus,
  Equals,
  Times,
  Minus,
  Divide,
  AllClear,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  Point,
};

struct KeyCaption {
  Key key;
  const char* utf8;  // as scripts and Qt spell it
};

// One row a key, in the order of the keys' controls Button1 .. Button17.
inline constexpr KeyCaption kKeyCaptions[] = {
    {Key::Plus, "+"},
    {Key::Equals, "="},
    {Key::Times, "\xC3\x97"},
    {Key::Minus, "-"},
    {Key::Divide, "\xC3\xB7"},
    {Key::AllClear, "AC"},
    {Key::Digit7, "7"},
    {Key::Digit8, "8"},
    {Key::Digit9, "9"},
    {Key::Digit4, "4"},
    {Key::Digit5, "5"},
    {Key::Digit6, "6"},
    {Key::Digit1, "1"},
    {Key::Digit2, "2"},
    {Key::Digit3, "3"},
    {Key::Digit0, "0"},
    {Key::Point, "."},
};

// The key whose UTF-8 caption is `caption`, if any.
std::optional<Key> KeyFromCaption(std::string_view utf8_caption);

// The UTF-8 caption of `key`.
constexpr const char* CaptionOfKey(Key key) {
  for (const KeyCaption& row : kKeyCaptions)
    if (row.key == key) return row.utf8;
  return "";
}

}  // namespace calc
