// The calculator's arithmetic against the x87 unit at 64-bit precision: the
// same bits for every operand, the same overflows.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

#include "calc/runtime/exceptions.h"
#include "calc/runtime/fpu.h"
#include "stored_double.h"

namespace calc {
namespace {

std::string Describe(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", v);
  return buffer;
}

TEST(Fpu, SecondRoundingTieGoesToEven) {
  // 1 + (2^-53 + 2^-64) rounds to 1 + 2^-53 in 64 bits, a tie that the store
  // settles on 1; a single rounding would give 1 + 2^-52.
  const double b = std::ldexp(1.0, -53) + std::ldexp(1.0, -64);
  EXPECT_EQ(fpu::Add(1.0, b), 1.0);
  EXPECT_EQ(fpu::Add(b, 1.0), 1.0);
  EXPECT_EQ(fpu::Subtract(1.0, -b), 1.0);
}

TEST(Fpu, OverflowBoundOfTheStore) {
  const double max = std::numeric_limits<double>::max();
  const double half_step = std::ldexp(1.0, 970);  // 2^1024 - 2^970 is the bound
  EXPECT_THROW(fpu::Add(max, half_step), EOverflow);
  EXPECT_EQ(fpu::Add(max, std::ldexp(1.0, 969)), max);
  EXPECT_THROW(fpu::Multiply(max, 2.0), EOverflow);
  EXPECT_THROW(fpu::Divide(max, 0.5), EOverflow);
  EXPECT_THROW(fpu::Subtract(-max, half_step), EOverflow);
  EXPECT_THROW(fpu::Divide(1.0, 0.0), EZeroDivide);
}

TEST(Fpu, UnderflowIsSilent) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(fpu::Multiply(tiny, 0.5), 0.0);   // a tie, to even: zero
  EXPECT_EQ(fpu::Multiply(tiny, 0.75), tiny);
  EXPECT_EQ(fpu::Divide(1e-300, 1e300), 0.0);
  EXPECT_EQ(std::bit_cast<uint64_t>(fpu::Multiply(-tiny, 0.25)), std::bit_cast<uint64_t>(-0.0));
}

TEST(Fpu, ScaledSubtraction) {
  EXPECT_EQ(fpu::ScaledSubtract(1.1, 1.0), 0.1);
  EXPECT_EQ(fpu::Subtract(1.1, 1.0), 0.10000000000000009);
  EXPECT_EQ(fpu::ScaledSubtract(7.0, 3.0), 4.0);
  EXPECT_THROW(fpu::ScaledSubtract(2e295, 1.0), EOverflow);  // 2e295 * 1e13
  EXPECT_THROW(fpu::ScaledSubtract(1.0, -2e295), EOverflow);
}

#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 extended format");

enum class Op { Add, Subtract, Multiply, Divide };

// What the unit gives: the operation in 64-bit precision, then the store.
double Reference(Op op, double a, double b) {
  const long double x = a, y = b;
  long double r = 0;
  switch (op) {
    case Op::Add: r = x + y; break;
    case Op::Subtract: r = x - y; break;
    case Op::Multiply: r = x * y; break;
    case Op::Divide: r = x / y; break;
  }
  return StoredAsDouble(r);
}

double Ours(Op op, double a, double b) {
  switch (op) {
    case Op::Add: return fpu::Add(a, b);
    case Op::Subtract: return fpu::Subtract(a, b);
    case Op::Multiply: return fpu::Multiply(a, b);
    case Op::Divide: return fpu::Divide(a, b);
  }
  return 0;
}

// Operands that reach the interesting corners: any bits, close exponents,
// subnormals, the top of the range, and pairs built to land on ties.
class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : rng_(seed) {}

  std::pair<double, double> Next() {
    const double a = Any();
    switch (rng_() % 6) {
      case 0: return {a, Any()};
      case 1: return {a, Near(a, 70)};
      case 2: return {Subnormal(), rng_() % 2 ? Subnormal() : Any()};
      case 3: return {Huge(), rng_() % 2 ? Huge() : Near(1.0, 4)};
      case 4: return {a, TieFor(a)};
      default: return {Short(), Short()};
    }
  }

 private:
  double Finite(uint64_t bits) {
    double d = std::bit_cast<double>(bits);
    return std::isfinite(d) ? d : 1.0;
  }
  double Any() { return Finite(rng_()); }
  double Near(double a, int spread) {
    const int e = std::ilogb(a == 0 ? 1.0 : a) + static_cast<int>(rng_() % (2 * spread + 1)) - spread;
    const double m = 1.0 + static_cast<double>(rng_() >> 12) * 0x1p-52;
    return (rng_() % 2 ? -1 : 1) * std::ldexp(m, std::max(-1074, std::min(1023, e)));
  }
  double Subnormal() { return Finite((rng_() & 0x800FFFFFFFFFFFFFull)); }
  double Huge() { return Finite((rng_() & 0x800FFFFFFFFFFFFFull) | (uint64_t{0x7FE - rng_() % 3} << 52)); }
  // The quotient is stored before use: left in an x87 register it would
  // give the reference other operands than the engine gets.
  double Short() {
    return StoredAsDouble(static_cast<double>(static_cast<int64_t>(rng_() % 2000000) - 1000000) / 1000);
  }
  // Half a step of a's last bit, plus a bit that only the 64-bit rounding
  // sees, sometimes exact, sometimes just off.
  double TieFor(double a) {
    if (a == 0 || !std::isnormal(a)) return Any();
    const int e = std::ilogb(a);
    double b = std::ldexp(1.0, e - 53);
    if (rng_() % 2) b += std::ldexp(1.0, e - 64);
    if (rng_() % 2) b -= std::ldexp(1.0, e - 65);
    return rng_() % 2 ? b : -b;
  }

  std::mt19937_64 rng_;
};

TEST(Fpu, MatchesTheX87OnARandomSample) {
  OperandSource source(20261214);
  for (int i = 0; i < 1000000; ++i) {
    const auto [a, b] = source.Next();
    for (Op op : {Op::Add, Op::Subtract, Op::Multiply, Op::Divide}) {
      if (op == Op::Divide && b == 0) continue;
      const double want = Reference(op, a, b);
      if (std::isinf(want)) {
        ASSERT_THROW(Ours(op, a, b), EOverflow) << Describe(a) << " op" << static_cast<int>(op) << " " << Describe(b);
        continue;
      }
      const double got = Ours(op, a, b);
      ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
          << Describe(a) << " op" << static_cast<int>(op) << " " << Describe(b) << ": got "
          << Describe(got) << ", the unit gives " << Describe(want);
    }
  }
}
#endif

}  // namespace
}  // namespace calc
