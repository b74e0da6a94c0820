/*
 * Writes an int as decimal text, with a minus sign when negative.
 */
#include "calc/runtime/ansi_string.h"

#include <string>

namespace calc {

AnsiString IntToStr(int value) { return AnsiString(std::to_string(value)); }

}  // namespace calc
