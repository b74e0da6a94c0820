#include "calc/runtime/extended.h"

#include <bit>
#include <cassert>

namespace calc {
namespace {

int BitLength(u128 v) {
  const uint64_t high = static_cast<uint64_t>(v >> 64);
  if (high != 0) return 128 - std::countl_zero(high);
  return 64 - std::countl_zero(static_cast<uint64_t>(v));
}

}  // namespace

Extended RoundToExtended(bool negative, u128 magnitude, int64_t exponent,
                         bool sticky) {
  Extended r;
  r.negative = negative;
  if (magnitude == 0) {
    assert(!sticky);
    return r;
  }
  const int length = BitLength(magnitude);
  if (length <= 64) {
    assert(!sticky);
    const int up = 64 - length;
    r.significand = static_cast<uint64_t>(magnitude) << up;
    r.exponent = exponent - up;
    return r;
  }
  const int drop = length - 64;
  uint64_t kept = static_cast<uint64_t>(magnitude >> drop);
  const u128 rest = magnitude & ((u128{1} << drop) - 1);
  const u128 half = u128{1} << (drop - 1);
  const bool up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
  r.exponent = exponent + drop;
  if (up && ++kept == 0) {  // carried out of the 64 bits
    kept = uint64_t{1} << 63;
    ++r.exponent;
  }
  r.significand = kept;
  return r;
}

bool StoreDouble(const Extended& value, double* out) {
  const uint64_t sign = value.negative ? uint64_t{1} << 63 : 0;
  if (value.IsZero()) {
    *out = std::bit_cast<double>(sign);
    return true;
  }
  // The last bit that stays: 53 bits below the leading one for a normal
  // result, the bit of 2^-1074 below the normal range.
  int64_t lsb = value.Top() - 52;
  if (lsb < -1074) lsb = -1074;
  const int64_t drop = lsb - value.exponent;
  // drop is at least 11: a 64-bit significand never fits 53 bits unrounded.
  if (drop > 127) {
    *out = std::bit_cast<double>(sign);  // far below half the smallest step
    return true;
  }
  const u128 m = value.significand;
  uint64_t kept = static_cast<uint64_t>(m >> drop);
  const u128 rest = m & ((u128{1} << drop) - 1);
  const u128 half = u128{1} << (drop - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  if (kept == uint64_t{1} << 53) {
    kept >>= 1;
    ++lsb;
  }
  if (kept < (uint64_t{1} << 52)) {  // subnormal (lsb is -1074) or zero
    *out = std::bit_cast<double>(sign | kept);
    return true;
  }
  const int64_t biased = lsb + 52 + 1023;
  if (biased >= 2047) return false;
  const uint64_t fraction = kept & ((uint64_t{1} << 52) - 1);
  *out = std::bit_cast<double>(sign | (static_cast<uint64_t>(biased) << 52) |
                               fraction);
  return true;
}

}  // namespace calc
