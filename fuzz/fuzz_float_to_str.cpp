// Any 64-bit pattern as a double: a text of at most 22 characters, of the
// display's alphabet, that a finite value reads back from.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "calc/runtime/exceptions.h"
#include "calc/runtime/format_settings.h"
#include "calc/runtime/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  uint64_t bits;
  std::memcpy(&bits, data, 8);
  calc::DecimalSeparator = (size > 8 && (data[8] & 1)) ? ',' : '.';
  const double value = std::bit_cast<double>(bits);
  const std::string text = calc::FloatToStr(value).bytes();
  if (text.empty() || text.size() > 22) std::abort();
  if (std::isnan(value)) {
    if (text != "NAN") std::abort();
    return 0;
  }
  if (std::isinf(value)) {
    if (text != (value < 0 ? "-INF" : "INF")) std::abort();
    return 0;
  }
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != '-' && c != 'E' && c != calc::DecimalSeparator) std::abort();
  try {
    if (calc::FloatToStr(calc::StrToFloat(text)).bytes() != text) std::abort();
  } catch (const calc::EOverflow&) {
    if (std::fabs(value) < 1.7976931348623e308) std::abort();
  }
  return 0;
}
