#include <bit>
#include <cstdint>
#include <string>

#include "calc/runtime/big_unsigned.h"
#include "calc/runtime/format_settings.h"
#include "calc/runtime/number_text.h"
#include "calc/runtime/powers.h"

namespace calc {
namespace {

constexpr uint64_t kTenTo15 = 1'000'000'000'000'000ull;
constexpr uint64_t kTenTo18 = 1'000'000'000'000'000'000ull;

// floor(top_bit * log10(2)) for the top bit of a double's value: never above
// the decimal exponent, at most one below it.
constexpr int DecimalExponentAtMost(int64_t top_bit) {
  return static_cast<int>((top_bit * 78913) >> 18);
}

// The scale EighteenDigits asks ScaledInteger for is 17 - DecimalExponentAtMost,
// largest for the smallest double (17 + 324): its power of five is in the table.
static_assert(17 - DecimalExponentAtMost(kSmallestDoubleExponent) <
              BigUnsigned::kCachedPowersOfFive);

// A decimal approximation: digits * 10^(exponent - (count - 1)).
struct Decimal {
  uint64_t digits;
  int exponent;  // of the leading digit
};

// Rounds q + (the dropped part) to an integer, ties to even: `half` is the
// first dropped bit, `below` whether any later one is set.
uint64_t RoundHalfEven(uint64_t q, bool half, bool below) {
  return (half && (below || (q & 1) != 0)) ? q + 1 : q;
}

uint64_t ShiftRightRounded(u128 v, int64_t shift) {
  if (shift == 0) return static_cast<uint64_t>(v);
  const bool half = ((v >> (shift - 1)) & 1) != 0;
  const bool below = (v & ((u128{1} << (shift - 1)) - 1)) != 0;
  return RoundHalfEven(static_cast<uint64_t>(v >> shift), half, below);
}

// m * 2^e * 10^s rounded to an integer, ties to even. m * 2^e is a finite
// double's value (m of 53 bits, or e = -1074), and the caller picks s so that
// the result is below 10^19.
uint64_t ScaledInteger(uint64_t m, int64_t e, int64_t s) {
  if (s >= 0) {
    if (e >= 0) return static_cast<uint64_t>((u128{m} << e) * kPowersOfTen[s]);
    if (s <= 22 && -e < 128) return ShiftRightRounded(u128{m} * kPowersOfTen[s], -e);
    // m * 5^s * 2^(s + e), and s + e < 0 here: were s + e >= 0, the result
    // would be at least m * 5^s, which is below 10^19 only for s <= 4 when m
    // has 53 bits (and then the case above took it), and never for a
    // subnormal's e = -1074, which would need s >= 1074.
    BigUnsigned scratch;
    BigUnsigned product = BigUnsigned::PowerOfFive(s, scratch);
    product.MultiplySmall(m);
    const int64_t shift = -(s + e);
    const bool half = ((product.BitsFrom(shift - 1)) & 1) != 0;
    return RoundHalfEven(static_cast<uint64_t>(product.BitsFrom(shift)), half,
                         product.AnyBitBelow(shift - 1));
  }
  // A large integer m * 2^e over 10^t: divide by 10^(t-1), keeping whether
  // anything was cut, then by 10 for the deciding digit.
  BigUnsigned value(m);
  value.ShiftLeft(e);
  bool below = false;
  for (int64_t t = -s - 1; t > 0;) {
    const int64_t step = t < 19 ? t : 19;
    below |= value.DivideSmall(static_cast<uint64_t>(kPowersOfTen[step])) != 0;
    t -= step;
  }
  const uint64_t last = value.DivideSmall(10);
  const uint64_t q = value.Low64();
  if (last > 5 || (last == 5 && (below || (q & 1) != 0))) return q + 1;
  return q;
}

// The value m * 2^e rounded to 18 significant digits, ties to even.
Decimal EighteenDigits(uint64_t m, int64_t e) {
  const int64_t top_bit = e + (64 - std::countl_zero(m)) - 1;
  int exponent = DecimalExponentAtMost(top_bit);
  uint64_t digits = ScaledInteger(m, e, 17 - exponent);
  if (digits >= kTenTo18) {
    ++exponent;
    digits = ScaledInteger(m, e, 17 - exponent);
  }
  return {digits, exponent};
}

void AppendDigits(std::string& out, uint64_t digits, int count) {
  char buffer[20];
  for (int i = count - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  out.append(buffer, static_cast<size_t>(count));
}

}  // namespace

AnsiString FloatToStr(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    if (fraction != 0) return "NAN";
    return negative ? "-INF" : "INF";
  }
  if (biased == 0 && fraction == 0) return "0";
  int64_t e = kSmallestDoubleExponent;
  if (biased != 0) {
    fraction |= uint64_t{1} << 52;
    e = biased - 1075;
  }

  // The 18 digits are cut to 15 by their 16th digit alone.
  Decimal d = EighteenDigits(fraction, e);
  uint64_t digits = d.digits / 1000;
  if (d.digits % 1000 >= 500) ++digits;
  if (digits == kTenTo15) {
    digits /= 10;
    ++d.exponent;
  }
  int count = 15;
  while (digits % 10 == 0) {
    digits /= 10;
    --count;
  }

  std::string out;
  out.reserve(24);
  if (negative) out.push_back('-');
  const int x = d.exponent;
  if (x >= 15 || x <= -5) {
    AppendDigits(out, digits / static_cast<uint64_t>(kPowersOfTen[count - 1]), 1);
    if (count > 1) {
      out.push_back(DecimalSeparator);
      AppendDigits(out, digits % static_cast<uint64_t>(kPowersOfTen[count - 1]), count - 1);
    }
    out.push_back('E');
    if (x < 0) out.push_back('-');
    out += std::to_string(x < 0 ? -x : x);
  } else if (x >= 0) {
    if (count <= x + 1) {
      AppendDigits(out, digits, count);
      out.append(static_cast<size_t>(x + 1 - count), '0');
    } else {
      const uint64_t scale = static_cast<uint64_t>(kPowersOfTen[count - x - 1]);
      AppendDigits(out, digits / scale, x + 1);
      out.push_back(DecimalSeparator);
      AppendDigits(out, digits % scale, count - x - 1);
    }
  } else {
    out.push_back('0');
    out.push_back(DecimalSeparator);
    out.append(static_cast<size_t>(-x - 1), '0');
    AppendDigits(out, digits, count);
  }
  return AnsiString(std::move(out));
}

}  // namespace calc
