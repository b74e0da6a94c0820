/*
 * Gives each error its fixed text; only the conversion error also quotes the rejected input.
 */
#include "calc/runtime/exceptions.h"

#include "calc/runtime/error_texts.h"

namespace calc {

EConvertError EConvertError::NotAFloat(const AnsiString& text) {
  // The closing quote is the first character of kNotAFloatText.
  return EConvertError(AnsiString("'") + text + AnsiString(kNotAFloatText.text));
}

EOverflow::EOverflow() : EMathError(kOverflowText.text) {}
EZeroDivide::EZeroDivide() : EMathError(kZeroDivideText.text) {}
EInvalidOp::EInvalidOp() : EMathError(kInvalidOpText.text) {}

}  // namespace calc
