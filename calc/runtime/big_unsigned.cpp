/*
 * Does exact arithmetic on unsigned integers of any size, held as 64-bit limbs with zero as the
 * empty vector. Carries, borrows and partial products pass through 128-bit intermediates, whose
 * upper half feeds the next limb. Comparison, bit length and division rely on a non-zero top limb,
 * so operations that can leave zeros there end by trimming them. Powers of five come from a shared
 * table or are built by repeated multiplication.
 */
#include "calc/runtime/big_unsigned.h"

#include <bit>
#include <cstddef>
#include <utility>

namespace calc {

BigUnsigned::BigUnsigned(uint64_t value) {
  if (value != 0) limbs_.push_back(value);
}

void BigUnsigned::Trim() {
  while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
}

// Takes 27 factors of five at a time, the most that fit one limb, and gathers the others in a
// second factor: for 60, two steps leave 6, so rest is 15625.
BigUnsigned BigUnsigned::PowerOfFive(int64_t exponent) {
  constexpr uint64_t kFiveTo27 = 7450580596923828125ull;  // 5^27 < 2^64
  BigUnsigned result(1);
  for (; exponent >= 27; exponent -= 27) result.MultiplySmall(kFiveTo27);
  uint64_t rest = 1;
  for (; exponent > 0; --exponent) rest *= 5;
  result.MultiplySmall(rest);
  return result;
}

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

void BigUnsigned::Multiply(const BigUnsigned& other) {
  std::vector<uint64_t> result(limbs_.size() + other.limbs_.size(), 0);
  for (size_t i = 0; i < limbs_.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < other.limbs_.size(); ++j) {
      // Cannot overflow: the largest product plus two full limbs is (2^64-1)^2 + 2(2^64-1) =
      // 2^128-1.
      const u128 t = u128{limbs_[i]} * other.limbs_[j] + result[i + j] + carry;
      result[i + j] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    // Earlier rows stop at least one limb lower, so this place is still zero and plain assignment
    // loses nothing.
    result[i + other.limbs_.size()] = carry;
  }
  limbs_ = std::move(result);
  Trim();
}

void BigUnsigned::ShiftLeft(int64_t bits) {
  if (limbs_.empty() || bits == 0) return;
  const size_t whole = static_cast<size_t>(bits / 64);
  const int part = static_cast<int>(bits % 64);
  // Written into a new vector, whole zero limbs below and room for the carry
  // above. (Inserting the zeros at the front instead made GCC 16 at -O3 warn
  // -Wfree-nonheap-object about a path vector::insert cannot take.)
  std::vector<uint64_t> shifted(whole + limbs_.size() + 1, 0);
  uint64_t carry = 0;
  for (size_t i = 0; i < limbs_.size(); ++i) {
    const uint64_t limb = limbs_[i];
    // A shift of 70 gives whole 1 and part 6. A part of 0 is handled apart because shifting a
    // 64-bit limb by 64 is undefined.
    shifted[whole + i] = part == 0 ? limb : (limb << part) | carry;
    carry = part == 0 ? 0 : limb >> (64 - part);
  }
  shifted.back() = carry;
  limbs_ = std::move(shifted);
  Trim();
}

uint64_t BigUnsigned::DivideSmall(uint64_t divisor) {
  u128 remainder = 0;
  for (size_t i = limbs_.size(); i-- > 0;) {
    // The remainder stays below the divisor, so the quotient of this step fits in one limb; the
    // divisor must not be zero.
    const u128 current = (remainder << 64) | limbs_[i];
    limbs_[i] = static_cast<uint64_t>(current / divisor);
    remainder = current % divisor;
  }
  Trim();
  return static_cast<uint64_t>(remainder);
}

void BigUnsigned::Subtract(const BigUnsigned& other) {
  uint64_t borrow = 0;
  for (size_t i = 0; i < limbs_.size(); ++i) {
    const uint64_t subtrahend = i < other.limbs_.size() ? other.limbs_[i] : 0;
    const u128 t = u128{limbs_[i]} - subtrahend - borrow;
    limbs_[i] = static_cast<uint64_t>(t);
    // A negative difference wraps and fills the upper half: 0 - 1 stores 2^64-1 and borrows 1.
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

u128 BigUnsigned::BitsFrom(int64_t from) const {
  const size_t first = static_cast<size_t>(from / 64);
  const int part = static_cast<int>(from % 64);
  auto limb = [this](size_t i) -> u128 { return i < limbs_.size() ? limbs_[i] : 0; };
  // For from = 70, limb 1 gives its upper 58 bits, limb 2 the next 64 and limb 3 the last 6. With
  // part 0, two limbs already fill the result.
  u128 result = (limb(first) >> part) | (limb(first + 1) << (64 - part));
  if (part != 0) result |= limb(first + 2) << (128 - part);
  return result;
}

const BigUnsigned* BigUnsigned::CachedPowerOfFive(int64_t exponent) {
  // Built once, on first use (a thread-safe static). Larger powers, met only
  // by odd texts, are computed afresh.
  static const std::vector<BigUnsigned> table = [] {
    std::vector<BigUnsigned> t;
    t.reserve(kCachedPowersOfFive);
    t.emplace_back(1);
    for (int64_t i = 1; i < kCachedPowersOfFive; ++i) {
      t.push_back(t.back());
      t.back().MultiplySmall(5);
    }
    return t;
  }();
  // The exponent must not be negative: only the upper end is checked.
  return exponent < kCachedPowersOfFive ? &table[static_cast<size_t>(exponent)] : nullptr;
}

// The result may refer to scratch, which must then outlive it unchanged.
const BigUnsigned& BigUnsigned::PowerOfFive(int64_t exponent, BigUnsigned& scratch) {
  if (const BigUnsigned* cached = CachedPowerOfFive(exponent)) return *cached;
  scratch = PowerOfFive(exponent);
  return scratch;
}

// Knuth's algorithm D: quotient digits estimated from the top two digits of
// the remainder and the top digit of the divisor, corrected at most twice.
BigUnsigned BigUnsigned::DivideInto(const BigUnsigned& divisor) {
  BigUnsigned quotient;
  if (Compare(divisor) < 0) return quotient;
  // The estimate below reads the divisor's two top limbs, so a one-limb divisor goes through
  // DivideSmall.
  if (divisor.limbs_.size() == 1) {
    quotient = *this;
    *this = BigUnsigned(quotient.DivideSmall(divisor.limbs_[0]));
    return quotient;
  }
  // Shifting both numbers until the divisor's top bit is set keeps the estimate close and leaves
  // the quotient unchanged; only the remainder is scaled.
  const int shift = std::countl_zero(divisor.limbs_.back());
  BigUnsigned d = divisor;
  d.ShiftLeft(shift);
  BigUnsigned& u = *this;
  u.ShiftLeft(shift);
  const size_t n = d.limbs_.size();
  u.limbs_.push_back(0);  // room for the first quotient digit's carry
  const size_t m = u.limbs_.size() - n;
  quotient.limbs_.assign(m, 0);
  const uint64_t top = d.limbs_[n - 1];
  const uint64_t second = d.limbs_[n - 2];
  for (size_t j = m; j-- > 0;) {
    const u128 numerator = (u128{u.limbs_[j + n]} << 64) | u.limbs_[j + n - 1];
    u128 qhat = numerator / top;
    u128 rhat = numerator % top;
    // The first test also guards the second: the product is sure to fit 128 bits only when qhat
    // fits 64.
    while ((qhat >> 64) != 0 ||
           qhat * second > ((rhat << 64) | u.limbs_[j + n - 2])) {
      --qhat;
      rhat += top;
      // From here the right side of the test would exceed any product, and rhat << 64 would lose
      // its top bit.
      if ((rhat >> 64) != 0) break;
    }
    // u[j .. j+n] -= qhat * d
    uint64_t borrow = 0;
    uint64_t carry = 0;
    for (size_t i = 0; i < n; ++i) {
      const u128 product = qhat * d.limbs_[i] + carry;
      carry = static_cast<uint64_t>(product >> 64);
      const u128 t = u128{u.limbs_[i + j]} - static_cast<uint64_t>(product) - borrow;
      u.limbs_[i + j] = static_cast<uint64_t>(t);
      borrow = (t >> 64) != 0 ? 1 : 0;
    }
    const u128 t = u128{u.limbs_[j + n]} - carry - borrow;
    u.limbs_[j + n] = static_cast<uint64_t>(t);
    if ((t >> 64) != 0) {  // qhat was one too large: add d back
      --qhat;
      uint64_t c = 0;
      for (size_t i = 0; i < n; ++i) {
        const u128 sum = u128{u.limbs_[i + j]} + d.limbs_[i] + c;
        u.limbs_[i + j] = static_cast<uint64_t>(sum);
        c = static_cast<uint64_t>(sum >> 64);
      }
      // The carry cancels the borrow left in the top limb, which wraps back to zero.
      u.limbs_[j + n] += c;
    }
    quotient.limbs_[j] = static_cast<uint64_t>(qhat);
  }
  u.Trim();
  // Undo the normalising shift on the remainder.
  if (shift != 0) {
    // Goes upwards so that the next limb is read before it is shifted itself.
    for (size_t i = 0; i < u.limbs_.size(); ++i) {
      const uint64_t next = i + 1 < u.limbs_.size() ? u.limbs_[i + 1] : 0;
      u.limbs_[i] = (u.limbs_[i] >> shift) | (next << (64 - shift));
    }
    u.Trim();
  }
  quotient.Trim();
  return quotient;
}

bool BigUnsigned::AnyBitBelow(int64_t position) const {
  const size_t whole = static_cast<size_t>(position / 64);
  for (size_t i = 0; i < whole && i < limbs_.size(); ++i)
    if (limbs_[i] != 0) return true;
  // For position 70, limb 0 has been checked whole and the mask 63 tests the low 6 bits of limb 1.
  const int part = static_cast<int>(position % 64);
  if (part == 0 || whole >= limbs_.size()) return false;
  return (limbs_[whole] & ((uint64_t{1} << part) - 1)) != 0;
}

}  // namespace calc
