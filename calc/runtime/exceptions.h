#pragma once

#include <exception>

#include "calc/runtime/ansi_string.h"

namespace calc {

// The error classes the calculator meets. Each carries its text in Message,
// in code page 932; what() gives the same bytes for generic handlers.
class Exception : public std::exception {
 public:
  explicit Exception(AnsiString message) : Message(std::move(message)) {}
  const char* what() const noexcept override { return Message.c_str(); }

  AnsiString Message;
};

// A text that StrToFloat does not accept as a number.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
  static EConvertError NotAFloat(const AnsiString& text);
};

// Errors that the floating-point unit signals.
class EExternal : public Exception {
 public:
  using Exception::Exception;
};

class EMathError : public EExternal {
 public:
  using EExternal::EExternal;
};

class EOverflow : public EMathError {
 public:
  EOverflow();
};

class EZeroDivide : public EMathError {
 public:
  EZeroDivide();
};

class EInvalidOp : public EMathError {
 public:
  EInvalidOp();
};

}  // namespace calc
