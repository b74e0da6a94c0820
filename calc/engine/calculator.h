#pragma once

#include "calc/engine/keys.h"
#include "calc/runtime/ansi_string.h"

namespace calc {

// Codes held by PendingOp, a double like the other registers: the operation
// that waits for its right operand.
inline constexpr double opNone = 0;
inline constexpr double opAdd = 1;
inline constexpr double opMultiply = 2;
inline constexpr double opSubtract = 3;
inline constexpr double opDivide = 4;

// The most the display takes from the user, in bytes of code page 932: typing
// and pasting stop there. The keys are not bound by it and append past it.
inline constexpr int kDisplayMaxBytes = 13;

// What the keys need of the window: the display's text, read and replaced
// whole; the keyboard focus for the display; and the modal notice box, which
// returns once the user has closed it.
class Window {
 public:
  virtual ~Window() = default;
  virtual AnsiString DisplayText() const = 0;
  virtual void SetDisplayText(const AnsiString& text) = 0;
  virtual void FocusDisplay() = 0;
  virtual void ShowNotice(const AnsiString& text) = 0;
};

// The calculator's registers and the handlers of its keys. A handler never
// catches: an error (EConvertError, EOverflow) ends it at the failing step and
// leaves done whatever it did before, for the window to report.
class Calculator {
 public:
  explicit Calculator(Window& window) : window_(window) {}

  // The registers, all doubles; every test of one is an exact equality.
  double Accumulator = 0.0;
  double PendingOp = 0.0;
  double EntryValue = 0.0;  // 0 while no number has been started
  double PointState = 0.0;  // 1 once the number being keyed has a point

  void Plus();      // "+"
  void Equals();    // "="
  void Times();     // "×"
  void Minus();     // "-"
  void Divide();    // "÷"
  void AllClear();  // "AC"
  void Digit(int digit);  // "1" to "9"
  void Zero();      // "0"
  void Point();     // "."

  // The display lost the focus to a key: an empty display becomes "0".
  void DisplayExit();

  // A click on `key`, for callers that hold keys as values.
  void Press(Key key);

 private:
  void OperatorKey(double code, const AnsiString& notice);
  void ApplyPendingOp(const AnsiString& notice);
  double DisplayValue() const;
  void ClearRegisters();

  Window& window_;
};

}  // namespace calc
