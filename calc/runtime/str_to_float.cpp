#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "calc/runtime/big_unsigned.h"
#include "calc/runtime/exceptions.h"
#include "calc/runtime/extended.h"
#include "calc/runtime/format_settings.h"
#include "calc/runtime/number_text.h"
#include "calc/runtime/powers.h"

namespace calc {
namespace {

// 10^4932 is the largest power of ten in the 80-bit extended range; a larger
// one overflows there before it is applied.
constexpr int64_t kLargestExtendedPowerOfTen = 4932;

// The exponent's digits are read until its magnitude reaches this bound.
constexpr int kExponentStop = 500;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digit string read as one integer, times ten plus the digit for each
// digit: exact while it fits 64 bits, then in extended precision with both
// steps rounded, as the unit accumulates it.
class DigitAccumulator {
 public:
  void Push(int digit) {
    if (overflowed_) return;
    if (!extended_) {
      if (exact_ <= (std::numeric_limits<uint64_t>::max() - digit) / 10) {
        exact_ = exact_ * 10 + digit;
        return;
      }
      extended_ = true;
      value_ = RoundToExtended(false, exact_, 0);
    }
    value_ = RoundToExtended(false, u128{value_.significand} * 10, value_.exponent);
    // Past 2^64 the value's exponent is at least 1; once it reaches 64 a
    // digit is below half a step and changes nothing.
    if (digit != 0 && value_.exponent < 64)
      value_ = RoundToExtended(false, (u128{value_.significand} << value_.exponent) + digit, 0);
    overflowed_ = value_.Top() > kExtendedMaxTop;
  }

  bool overflowed() const { return overflowed_; }
  bool IsZero() const { return !extended_ && exact_ == 0; }
  // The integer as significand * 2^exponent.
  uint64_t significand() const { return extended_ ? value_.significand : exact_; }
  int64_t exponent() const { return extended_ ? value_.exponent : 0; }

 private:
  uint64_t exact_ = 0;
  Extended value_;
  bool extended_ = false;
  bool overflowed_ = false;
};

// floor(2^(n+127) / 5^q) for a 5^q of n bits: 128 bits with the top one set.
struct Reciprocal {
  u128 value;
};

// A double's value m * 2^e, e >= -1074, is an integer times 10^e: its exact
// decimal text ends at or above 10^-1074 and divides by at most 5^1074. The
// table of powers, and so this one of reciprocals, reach that far.
static_assert(-kSmallestDoubleExponent < BigUnsigned::kCachedPowersOfFive);

// The reciprocals for the powers the table of powers holds, built once.
const Reciprocal* ReciprocalOfPowerOfFive(int64_t q) {
  static const std::vector<Reciprocal> table = [] {
    std::vector<Reciprocal> t(BigUnsigned::kCachedPowersOfFive);
    for (int64_t i = 1; i < BigUnsigned::kCachedPowersOfFive; ++i) {
      BigUnsigned scratch;
      const BigUnsigned& power = BigUnsigned::PowerOfFive(i, scratch);
      BigUnsigned numerator(1);
      numerator.ShiftLeft(power.BitLength() + 127);
      t[static_cast<size_t>(i)].value = numerator.DivideInto(power).BitsFrom(0);
    }
    return t;
  }();
  return q < BigUnsigned::kCachedPowersOfFive ? &table[static_cast<size_t>(q)] : nullptr;
}

// m * 2^e * 10^p (m non-zero), rounded once to a 64-bit significand. The
// integer and the power of ten are exact, so this is the value the unit gets
// whenever both fit its 64 bits, and within one step of it otherwise.
Extended ScaleByPowerOfTen(uint64_t m, int64_t e, int64_t p) {
  if (p >= 0) {
    if (p < static_cast<int64_t>(kPowersOfFive.size()))
      return RoundToExtended(false, u128{m} * kPowersOfFive[p], e + p);
    BigUnsigned scratch;
    BigUnsigned product = BigUnsigned::PowerOfFive(p, scratch);
    product.MultiplySmall(m);
    const int64_t from = std::max<int64_t>(0, product.BitLength() - 128);
    return RoundToExtended(false, product.BitsFrom(from), e + p + from,
                           product.AnyBitBelow(from));
  }
  const int64_t q = -p;
  const int up = std::countl_zero(m);
  m <<= up;
  e -= up;
  if (q < static_cast<int64_t>(kPowersOfFive.size())) {
    // A 128-bit dividend over a divisor below 2^63 leaves at least 65
    // quotient bits; the remainder tells whether anything lies below them.
    const u128 dividend = u128{m} << 64;
    const uint64_t divisor = kPowersOfFive[q];
    return RoundToExtended(false, dividend / divisor, e - 64 - q,
                           dividend % divisor != 0);
  }
  // 5^q exceeds 2^64 here, so it never divides m: the quotient is never exact
  // and lies strictly between two midpoints or not, never on one.
  BigUnsigned scratch;
  const BigUnsigned& divisor = BigUnsigned::PowerOfFive(q, scratch);
  const int64_t n = divisor.BitLength();
  if (const Reciprocal* r = ReciprocalOfPowerOfFive(q)) {
    // m * r falls short of m * 2^(n+127) / 5^q by less than m < 2^64. Unless
    // that shortfall could carry into the bit that decides the rounding, the
    // product rounds as the exact quotient does.
    const u128 low = u128{m} * static_cast<uint64_t>(r->value);
    const u128 high = u128{m} * static_cast<uint64_t>(r->value >> 64);
    const u128 middle = (low >> 64) + static_cast<uint64_t>(high);
    const uint64_t top = static_cast<uint64_t>(high >> 64) + static_cast<uint64_t>(middle >> 64);
    const u128 upper = (u128{top} << 64) | static_cast<uint64_t>(middle);  // product >> 64
    const u128 below = (u128{static_cast<uint64_t>(middle)} << 64) | static_cast<uint64_t>(low);
    const int decider = (top >> 63) != 0 ? 127 : 126;  // first dropped bit of the 64
    const u128 under = below & ((u128{1} << decider) - 1);
    if (under + m < (u128{1} << decider))
      return RoundToExtended(false, upper, e - q - n - 127 + 64, true);
  }
  BigUnsigned rest(m);
  rest.ShiftLeft(n + 2);  // a quotient of 66 or 67 bits
  const BigUnsigned quotient = rest.DivideInto(divisor);
  return RoundToExtended(false, quotient.BitsFrom(0), e - q - n - 2, !rest.IsZero());
}

[[noreturn]] void Reject(const AnsiString& text) {
  throw EConvertError::NotAFloat(text);
}

}  // namespace

double StrToFloat(const AnsiString& text) {
  const std::string& s = text.bytes();
  const size_t size = s.size();
  size_t i = 0;
  while (i < size && s[i] == ' ') ++i;

  bool negative = false;
  if (i < size && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  DigitAccumulator digits;
  bool took_any = false;
  for (; i < size && IsDigit(s[i]); ++i) {
    digits.Push(s[i] - '0');
    took_any = true;
  }
  int64_t fraction_digits = 0;
  if (i < size && s[i] == DecimalSeparator) {
    took_any = true;
    for (++i; i < size && IsDigit(s[i]); ++i) {
      digits.Push(s[i] - '0');
      ++fraction_digits;
    }
  }
  if (!took_any) Reject(text);

  int64_t exponent = 0;
  if (i < size && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < size && (s[i] == '+' || s[i] == '-')) exponent_negative = s[i++] == '-';
    // Reading stops right after the digit that brings the magnitude to the
    // bound; a digit after that is left over and makes the text invalid.
    for (; i < size && IsDigit(s[i]) && exponent < kExponentStop; ++i)
      exponent = exponent * 10 + (s[i] - '0');
    if (exponent_negative) exponent = -exponent;
  }
  while (i < size && s[i] == ' ') ++i;
  if (i != size || digits.overflowed()) Reject(text);

  const double zero = negative ? -0.0 : 0.0;
  if (digits.IsZero()) return zero;
  const int64_t power = exponent - fraction_digits;
  if (power > kLargestExtendedPowerOfTen) Reject(text);
  // Divided by a power of ten that overflowed to infinity.
  if (power < -kLargestExtendedPowerOfTen) return zero;

  Extended value = ScaleByPowerOfTen(digits.significand(), digits.exponent(), power);
  if (value.Top() > kExtendedMaxTop) Reject(text);
  value.negative = negative;
  double result;
  if (!StoreDouble(value, &result)) throw EOverflow();
  return result;
}

}  // namespace calc
