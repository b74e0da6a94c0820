#include "calc/runtime/error_texts.h"

#include <string>

#include "calc/runtime/cp932.h"

namespace calc {

// The last character is taken whole: a double-byte character always compares
// above "." (its lead byte does), a single byte only when its code is above
// 0x2E.
AnsiString ErrorBoxText(const AnsiString& message) {
  const std::string& s = message.bytes();
  if (s.empty()) return message;
  size_t last = 0;
  size_t width = 1;
  for (size_t i = 0; i < s.size(); i += width) {
    last = i;
    width = Cp932CharLength(s, i);
  }
  if (width == 1 && static_cast<unsigned char>(s[last]) <= 0x2E) return message;
  return message + ".";
}

}  // namespace calc
