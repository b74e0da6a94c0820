#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "calc/runtime/extended.h"

namespace calc {

// A plain arbitrary-size unsigned integer: only the few operations the exact
// number conversions need, for the rare texts and values that do not fit in
// 128 bits.
class BigUnsigned {
 public:
  explicit BigUnsigned(uint64_t value = 0);

  static BigUnsigned PowerOfFive(int64_t exponent);
  // The table below holds 5^0 .. 5^(kCachedPowersOfFive - 1): the powers that
  // writing any double and reading its exact decimal text back need, and a
  // margin. Their users check at compile time that it reaches far enough.
  static constexpr int64_t kCachedPowersOfFive = 1200;
  // 5^exponent from the table, or null past its end.
  static const BigUnsigned* CachedPowerOfFive(int64_t exponent);
  // From the table where it has the power, else computed afresh into
  // `scratch`.
  static const BigUnsigned& PowerOfFive(int64_t exponent, BigUnsigned& scratch);

  bool IsZero() const { return limbs_.empty(); }
  int64_t BitLength() const;

  void MultiplySmall(uint64_t factor);
  void Multiply(const BigUnsigned& other);
  void ShiftLeft(int64_t bits);
  // Divides in place; returns the remainder.
  uint64_t DivideSmall(uint64_t divisor);
  // Divides in place by a divisor of any size (long division with 64-bit
  // digits); returns the quotient, leaves the remainder in *this.
  BigUnsigned DivideInto(const BigUnsigned& divisor);
  // this -= other; requires this >= other.
  void Subtract(const BigUnsigned& other);
  int Compare(const BigUnsigned& other) const;

  // The bits from `from` upwards (at most 128 of them), and whether any bit
  // below `from` is set.
  u128 BitsFrom(int64_t from) const;
  bool AnyBitBelow(int64_t position) const;

  uint64_t Low64() const { return limbs_.empty() ? 0 : limbs_[0]; }

 private:
  void Trim();
  std::vector<uint64_t> limbs_;  // least significant first, no leading zeros
};

}  // namespace calc
