#include "calc/runtime/fpu.h"

#include <bit>
#include <utility>

#include "calc/runtime/exceptions.h"
#include "calc/runtime/extended.h"

namespace calc::fpu {
namespace {

// A finite double as sign, integer significand and exponent.
struct Parts {
  bool negative;
  uint64_t significand;  // up to 53 bits; 0 for zero
  int64_t exponent;
};

Parts Split(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) return {(bits >> 63) != 0, fraction, -1074};
  return {(bits >> 63) != 0, fraction | (uint64_t{1} << 52), biased - 1075};
}

// Shifts a non-zero significand up to exactly 53 bits.
Parts Normalise(Parts p) {
  const int up = std::countl_zero(p.significand) - 11;
  p.significand <<= up;
  p.exponent -= up;
  return p;
}

double Store(const Extended& result) {
  double out;
  if (!StoreDouble(result, &out)) throw EOverflow();
  return out;
}

}  // namespace

double Add(double a, double b) {
  Parts x = Split(a);
  Parts y = Split(b);
  if (x.significand == 0 && y.significand == 0)
    return (x.negative && y.negative) ? -0.0 : 0.0;
  if (x.significand == 0) return b;  // a double plus zero is itself
  if (y.significand == 0) return a;
  if (x.exponent < y.exponent) std::swap(x, y);

  // Both significands 64 bits up; the smaller one then moves down by the
  // exponent difference. Up to 64 places nothing is lost. Beyond that the
  // lost bits only matter as "something below", kept in the lowest bit, and
  // the sum still has over 64 bits above it.
  const int64_t shift = x.exponent - y.exponent;
  const u128 big = u128{x.significand} << 64;
  u128 small = u128{y.significand} << 64;
  if (shift >= 128) {
    small = 1;
  } else if (shift > 0) {
    const bool lost = (small & ((u128{1} << shift) - 1)) != 0;
    small = (small >> shift) | (lost ? 1 : 0);
  }
  const int64_t exponent = x.exponent - 64;
  if (x.negative == y.negative)
    return Store(RoundToExtended(x.negative, big + small, exponent));
  if (big == small) return 0.0;  // an exact zero difference is +0
  if (big > small)
    return Store(RoundToExtended(x.negative, big - small, exponent));
  return Store(RoundToExtended(y.negative, small - big, exponent));
}

double Subtract(double a, double b) { return Add(a, -b); }

double Multiply(double a, double b) {
  const Parts x = Split(a);
  const Parts y = Split(b);
  const bool negative = x.negative != y.negative;
  if (x.significand == 0 || y.significand == 0) return negative ? -0.0 : 0.0;
  return Store(RoundToExtended(negative, u128{x.significand} * y.significand,
                               x.exponent + y.exponent));
}

double Divide(double a, double b) {
  Parts x = Split(a);
  Parts y = Split(b);
  if (y.significand == 0) throw EZeroDivide();
  const bool negative = x.negative != y.negative;
  if (x.significand == 0) return negative ? -0.0 : 0.0;
  x = Normalise(x);
  y = Normalise(y);
  // 53 + 75 bits fill the 128; the quotient has 75 or 76 bits, enough to
  // round to 64 with the remainder as the sticky part.
  const u128 dividend = u128{x.significand} << 75;
  const u128 quotient = dividend / y.significand;
  const bool inexact = dividend % y.significand != 0;
  return Store(RoundToExtended(negative, quotient | (inexact ? 1 : 0),
                               x.exponent - y.exponent - 75));
}

double ScaledSubtract(double a, double b) {
  const double scaled_a = Multiply(a, 1e13);
  const double scaled_b = Multiply(b, 1e13);
  const double difference = Subtract(scaled_a, scaled_b);
  return Multiply(difference, 1e-13);
}

}  // namespace calc::fpu
