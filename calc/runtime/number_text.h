#pragma once

#include "calc/runtime/ansi_string.h"

namespace calc {

// Reads a display text as a number: spaces around it, an optional sign,
// digits with at most one DecimalSeparator, an optional exponent. The value is
// rounded to a 64-bit significand and then to double. Raises EConvertError for
// a text that is no number or lies beyond the 80-bit extended range, and
// EOverflow for a value beyond the double range.
double StrToFloat(const AnsiString& text);

// Writes a double as the display shows it: general format, 15 significant
// digits taken from an 18-digit rounding, at most 22 characters.
AnsiString FloatToStr(double value);

}  // namespace calc
