#pragma once

#include <cstddef>
#include <cstdint>

#include "calc/runtime/uint128.h"

namespace calc {

// A value as the floating-point unit holds it between an operation and the
// store: a 64-bit significand and an exponent. The exponent is not bounded
// here; the callers check the ranges that matter to them.
struct Extended {
  bool negative = false;
  uint64_t significand = 0;  // top bit set, or 0 for zero
  int64_t exponent = 0;      // the value is significand * 2^exponent

  bool IsZero() const { return significand == 0; }
  // Position of the leading bit: the value lies in [2^Top(), 2^(Top()+1)).
  int64_t Top() const { return exponent + 63; }
};

// Largest Top() of a finite 80-bit extended value.
inline constexpr int64_t kExtendedMaxTop = 16383;

// Rounds magnitude * 2^exponent to a 64-bit significand, to nearest with ties
// to even. `sticky` says that non-zero bits below magnitude's last bit were
// dropped; the caller keeps at least two bits below the 64 that stay, so a
// dropped tail can never look like an exact tie.
Extended RoundToExtended(bool negative, u128 magnitude, int64_t exponent,
                         bool sticky = false);

// Stores an Extended into a double: rounds to 53 bits, or fewer below the
// normal range, to nearest with ties to even. Returns false, storing nothing,
// when the rounded value is too large for a double.
bool StoreDouble(const Extended& value, double* out);

}  // namespace calc
