/*
 * Arithmetic on non-negative integers of any size, held as 64-bit limbs with the least significant
 * first. Zero is the empty vector and the top limb is never zero; Trim restores this after steps
 * that may clear it, and BitLength and Compare rely on it. The operations work in place, with u128
 * holding the products and carries between limbs.
 */
#include "big_unsigned.h"

#include <bit>
#include <cstddef>

namespace calc {

BigUnsigned::BigUnsigned(uint64_t value) {
  if (value != 0) limbs_.push_back(value);
}

void BigUnsigned::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

// Multiplies in steps of 5^27 and then once by the rest: exponent 60 takes two big steps and a
// last factor of 5^6 = 15625. Exponent 0 gives 1.
BigUnsigned BigUnsigned::PowerOfFive(int64_t exponent) {
  constexpr uint64_t kFiveTo27 = 7450580596923828125ull;  // 5^27 < 2^64
  BigUnsigned result(1);
  for (; exponent >= 27; exponent -= 27) result.MultiplySmall(kFiveTo27);
  uint64_t rest = 1;
  for (; exponent > 0; --exponent) rest *= 5;
  result.MultiplySmall(rest);
  return result;
}

// The value 5 has one limb with 61 leading zeros, so its length is 64 - 61 = 3. Zero has length 0.
int64_t BigUnsigned::BitLength() const {
  if (limbs_.empty()) return 0;
  return static_cast<int64_t>(limbs_.size()) * 64 -
         std::countl_zero(limbs_.back());
}

void BigUnsigned::MultiplySmall(uint64_t factor) {
  uint64_t carry = 0;
  for (uint64_t& limb : limbs_) {
    const u128 product = u128{limb} * factor + carry;
    limb = static_cast<uint64_t>(product);
    carry = static_cast<uint64_t>(product >> 64);
  }
  if (carry != 0) limbs_.push_back(carry);
  Trim();
}

// Long multiplication into a separate vector, so the operands stay intact until the end and a
// number can be multiplied by itself.
void BigUnsigned::Multiply(const BigUnsigned& other) {
  std::vector<uint64_t> result(limbs_.size() + other.limbs_.size(), 0);
  for (size_t i = 0; i < limbs_.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < other.limbs_.size(); ++j) {
      // Cannot overflow: (2^64-1)^2 + 2(2^64-1) is exactly 2^128 - 1.
      const u128 t = u128{limbs_[i]} * other.limbs_[j] + result[i + j] + carry;
      result[i + j] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    result[i + other.limbs_.size()] = carry;
  }
  limbs_ = std::move(result);
  Trim();
}

void BigUnsigned::ShiftLeft(int64_t bits) {
  if (limbs_.empty() || bits == 0) return;
  const size_t whole = static_cast<size_t>(bits / 64);
  const int part = static_cast<int>(bits % 64);
  // Skipped for whole-limb shifts, because shifting a limb right by 64 is undefined. A shift by 70
  // has whole = 1 and part = 6.
  if (part != 0) {
    uint64_t carry = 0;
    for (uint64_t& limb : limbs_) {
      const uint64_t next = limb >> (64 - part);
      limb = (limb << part) | carry;
      carry = next;
    }
    if (carry != 0) limbs_.push_back(carry);
  }
  limbs_.insert(limbs_.begin(), whole, 0);
}

// Divides from the top limb down and returns the remainder. The remainder stays below the divisor,
// so each quotient limb fits 64 bits. The divisor must not be zero.
uint64_t BigUnsigned::DivideSmall(uint64_t divisor) {
  u128 remainder = 0;
  for (size_t i = limbs_.size(); i-- > 0;) {
    const u128 current = (remainder << 64) | limbs_[i];
    limbs_[i] = static_cast<uint64_t>(current / divisor);
    remainder = current % divisor;
  }
  Trim();
  return static_cast<uint64_t>(remainder);
}

// Needs other <= *this: a borrow out of the top limb is dropped.
void BigUnsigned::Subtract(const BigUnsigned& other) {
  uint64_t borrow = 0;
  for (size_t i = 0; i < limbs_.size(); ++i) {
    const uint64_t subtrahend = i < other.limbs_.size() ? other.limbs_[i] : 0;
    const u128 t = u128{limbs_[i]} - subtrahend - borrow;
    limbs_[i] = static_cast<uint64_t>(t);
    borrow = (t >> 64) != 0 ? 1 : 0;
  }
  Trim();
}

int BigUnsigned::Compare(const BigUnsigned& other) const {
  if (limbs_.size() != other.limbs_.size())
    return limbs_.size() < other.limbs_.size() ? -1 : 1;
  for (size_t i = limbs_.size(); i-- > 0;) {
    if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
  }
  return 0;
}

// Bit `from` becomes bit 0 of the result, and bits past the top read as zero: 13 (binary 1101)
// from bit 2 gives 3.
u128 BigUnsigned::BitsFrom(int64_t from) const {
  u128 result = 0;
  for (int k = 0; k < 128; ++k) {
    const int64_t bit = from + k;
    const size_t limb = static_cast<size_t>(bit / 64);
    if (limb >= limbs_.size()) break;
    if ((limbs_[limb] >> (bit % 64)) & 1) result |= u128{1} << k;
  }
  return result;
}

// For position 70 this tests all of limb 0, then the low 6 bits of limb 1.
bool BigUnsigned::AnyBitBelow(int64_t position) const {
  const size_t whole = static_cast<size_t>(position / 64);
  for (size_t i = 0; i < whole && i < limbs_.size(); ++i)
    if (limbs_[i] != 0) return true;
  const int part = static_cast<int>(position % 64);
  if (part == 0 || whole >= limbs_.size()) return false;
  return (limbs_[whole] & ((uint64_t{1} << part) - 1)) != 0;
}

}  // namespace calc
