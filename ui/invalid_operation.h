#pragma once

#include "calc/exceptions.h"

// Raised when the focus is asked for in a window that is hidden or disabled.
class EInvalidOperation : public calc::Exception {
 public:
  EInvalidOperation();
};
