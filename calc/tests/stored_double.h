#pragma once

// An x87 unit computes in 80-bit registers, and GCC may carry the wider value
// past a cast or an assignment to double. A trip through a volatile double in
// memory rounds it to what a double holds, the same on every target.
inline double StoredAsDouble(long double value) {
  volatile double stored = static_cast<double>(value);
  return stored;
}
