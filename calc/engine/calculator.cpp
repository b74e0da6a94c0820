#include "calc/engine/calculator.h"

#include "calc/engine/notices.h"
#include "calc/runtime/fpu.h"
#include "calc/runtime/number_text.h"

namespace calc {

double Calculator::DisplayValue() const {
  return StrToFloat(window_.DisplayText());
}

// Folds the display into Accumulator by the pending operation. Sum and product
// take the display as their first operand; difference and quotient take
// Accumulator as the left one.
void Calculator::ApplyPendingOp(const AnsiString& notice) {
  if (PendingOp == opNone) {
    Accumulator = DisplayValue();
  } else if (PendingOp == opAdd) {
    Accumulator = fpu::Add(DisplayValue(), Accumulator);
  } else if (PendingOp == opMultiply) {
    Accumulator = fpu::Multiply(DisplayValue(), Accumulator);
  } else if (PendingOp == opSubtract) {
    Accumulator = fpu::ScaledSubtract(Accumulator, DisplayValue());
  } else if (PendingOp == opDivide) {
    // The divisor is tested before dividing, then read a second time.
    if (DisplayValue() == 0.0) {
      window_.ShowNotice(notice);
      return;
    }
    Accumulator = fpu::Divide(Accumulator, DisplayValue());
  }
}

void Calculator::OperatorKey(double code, const AnsiString& notice) {
  ApplyPendingOp(notice);
  PendingOp = code;
  EntryValue = 0.0;
  PointState = 0.0;
  window_.FocusDisplay();
}

void Calculator::ClearRegisters() {
  Accumulator = 0.0;
  PendingOp = 0.0;
  EntryValue = 0.0;
  PointState = 0.0;
}

void Calculator::Plus() { OperatorKey(opAdd, DivisionNoticeFor(Key::Plus)); }
void Calculator::Times() { OperatorKey(opMultiply, DivisionNoticeFor(Key::Times)); }
void Calculator::Minus() { OperatorKey(opSubtract, DivisionNoticeFor(Key::Minus)); }
void Calculator::Divide() { OperatorKey(opDivide, DivisionNoticeFor(Key::Divide)); }

// "=" leaves the focus where it is: on the key.
void Calculator::Equals() {
  ApplyPendingOp(DivisionNoticeFor(Key::Equals));
  window_.SetDisplayText(FloatToStr(Accumulator));
  ClearRegisters();
}

void Calculator::AllClear() {
  window_.SetDisplayText(AnsiString());
  window_.FocusDisplay();
  ClearRegisters();
}

void Calculator::Digit(int digit) {
  const AnsiString text(std::string(1, static_cast<char>('0' + digit)));
  if (EntryValue == 0.0)
    window_.SetDisplayText(text);
  else
    window_.SetDisplayText(window_.DisplayText() + text);
  EntryValue = DisplayValue();
}

// A zero does not start a number: leading zeros collapse into one "0".
void Calculator::Zero() {
  if (EntryValue == 0.0)
    window_.SetDisplayText("0");
  else
    window_.SetDisplayText(window_.DisplayText() + "0");
}

// The point key looks at PointState only, never at the display text, and
// always inserts ".", whatever separator the conversions expect.
void Calculator::Point() {
  if (EntryValue == 0.0)
    window_.SetDisplayText("0.");
  else if (PointState != 1.0)
    window_.SetDisplayText(window_.DisplayText() + ".");
  PointState = 1.0;
  EntryValue = 1.0;
}

void Calculator::DisplayExit() {
  if (window_.DisplayText() == AnsiString()) window_.SetDisplayText(IntToStr(0));
}

void Calculator::Press(Key key) {
  switch (key) {
    case Key::Plus: return Plus();
    case Key::Equals: return Equals();
    case Key::Times: return Times();
    case Key::Minus: return Minus();
    case Key::Divide: return Divide();
    case Key::AllClear: return AllClear();
    case Key::Digit0: return Zero();
    case Key::Point: return Point();
    default: return Digit(static_cast<int>(key) - static_cast<int>(Key::Digit0));
  }
}

}  // namespace calc
