// Any bytes as a display text, read with "." or "," as the separator: a
// value, EConvertError or EOverflow, and an accepted value writes a text that
// reads back to the same text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "calc/runtime/exceptions.h"
#include "calc/runtime/format_settings.h"
#include "calc/runtime/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  calc::DecimalSeparator = (data[0] & 1) ? ',' : '.';
  const calc::AnsiString text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  double value;
  try {
    value = calc::StrToFloat(text);
  } catch (const calc::EConvertError& e) {
    if (e.Message.bytes().compare(0, 1 + text.bytes().size(), "'" + text.bytes()) != 0) std::abort();
    return 0;
  } catch (const calc::EOverflow&) {
    return 0;
  }
  if (!std::isfinite(value)) std::abort();
  const calc::AnsiString written = calc::FloatToStr(value);
  double again;
  try {
    again = calc::StrToFloat(written);
  } catch (const calc::EOverflow&) {
    // Only the texts of the few largest doubles, rounded up past the top of
    // the range, read back as an overflow.
    if (std::fabs(value) < 1.7976931348623e308) std::abort();
    return 0;
  }
  if (calc::FloatToStr(again) != written) std::abort();
  return 0;
}
