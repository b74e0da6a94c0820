// The portable 128-bit type that stands in for unsigned __int128 on 32-bit
// targets: hand-worked cases at the carries, borrows and shift boundaries,
// then random operands against the compiler's own type where there is one and
// against plain bit-by-bit arithmetic everywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "calc/runtime/uint128.h"

namespace calc {
namespace {

// Uint128 is checked in layers: fixed tables first, then products and quotients against
// one-bit-at-a-time loops, then nearly every operator against the compiler's 128-bit type where
// that exists. Halves stands in for the 128-bit literals that C++ lacks; Make turns it into an
// operand and Hex prints operands when a check fails. Random operands come from OperandSource with
// fixed seeds, so a failure repeats on the next run. Divisors are never zero: the tables hold
// none, and the random tests draw theirs from NonZero.
struct Halves {
  uint64_t high;
  uint64_t low;
};

Uint128 Make(Halves h) { return Uint128::FromHalves(h.high, h.low); }

// Two groups of 16 digits, the colon and the terminator need 34 bytes. The casts are there because
// uint64_t is unsigned long on some platforms, while the format expects unsigned long long.
std::string Hex(Uint128 v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%016llx:%016llx",
                static_cast<unsigned long long>(v.High()),
                static_cast<unsigned long long>(v.Low()));
  return buffer;
}

// The operator is a character so that a table row can both select the operation and name it in the
// failure message.
Uint128 Apply(char op, Uint128 a, Uint128 b) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    case '%': return a % b;
  }
  // An unlisted operator fails the test here instead of running off the end of the function; the
  // zero returned afterwards only completes the call.
  ADD_FAILURE() << "no operation " << op;
  return 0;
}

// Each row can be checked by hand. In {5, 3} - {2, 7} the low half wraps to FFFFFFFFFFFFFFFC and
// borrows one, leaving 5 - 2 - 1 = 2 in the high half. For 2^127 divided by 2^63 + 1, the quotient
// 2^64 - 2 times the divisor is 2^127 - 2, so the matching % row wants 2.
TEST(Uint128, ArithmeticAtTheCarries) {
  struct Case {
    char op;
    // Within each pair the high half comes first, the reverse of the order in memory on
    // little-endian machines.
    Halves a, b, want;
  };
  // Wrapping sums and differences, products whose high half takes every
  // carry of the 32-bit pieces, quotients from both division paths (divisor
  // of one word or two) with and without the corrections of the guess.
  const Case cases[] = {
      {'+', {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000001}, {0x0000000000000001, 0x0000000000000000}},
      {'+', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000001}, {0x0000000000000000, 0x0000000000000000}},
      {'+', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFE}},
      {'+', {0x8000000000000000, 0x8000000000000000}, {0x8000000000000000, 0x8000000000000000}, {0x0000000000000001, 0x0000000000000000}},
      {'-', {0x0000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000001}, {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}},
      {'-', {0x0000000000000001, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000001}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}},
      {'-', {0x0000000000000005, 0x0000000000000003}, {0x0000000000000002, 0x0000000000000007}, {0x0000000000000002, 0xFFFFFFFFFFFFFFFC}},
      {'-', {0x0123456789ABCDEF, 0xFEDCBA9876543210}, {0x0123456789ABCDEF, 0xFEDCBA9876543210}, {0x0000000000000000, 0x0000000000000000}},
      {'*', {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}, {0xFFFFFFFFFFFFFFFE, 0x0000000000000001}},
      {'*', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000001}},
      {'*', {0x0000000000000000, 0x8000000000000000}, {0x0000000000000002, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000000}},
      {'*', {0x0123456789ABCDEF, 0xFEDCBA9876543210}, {0x0000000000000000, 0x0000000000000010}, {0x123456789ABCDEFF, 0xEDCBA98765432100}},
      {'*', {0x0000000000000000, 0x00000000FFFFFFFF}, {0x0000000000000000, 0xFFFFFFFF00000001}, {0x00000000FFFFFFFE, 0x00000001FFFFFFFF}},
      {'*', {0x0000000000000001, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000003}, {0x0000000000000005, 0xFFFFFFFFFFFFFFFD}},
      {'*', {0x0000000000000000, 0x0000000100000001}, {0x0000000000000000, 0xFFFFFFFF00000000}, {0x00000000FFFFFFFF, 0xFFFFFFFF00000000}},
      {'/', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000001}, {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}},
      {'/', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000001, 0x0000000000000001}},
      {'/', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000001, 0x0000000000000000}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}},
      {'/', {0x8000000000000000, 0x0000000000000000}, {0x8000000000000000, 0x0000000000000001}, {0x0000000000000000, 0x0000000000000000}},
      {'/', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x8000000000000000, 0x0000000000000001}, {0x0000000000000000, 0x0000000000000001}},
      {'/', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000003}, {0x5555555555555555, 0x5555555555555555}},
      {'/', {0x0123456789ABCDEF, 0xFEDCBA9876543210}, {0x0000000000000000, 0x000000007FFFFFFF}, {0x0000000002468ACF, 0x17E4B17E2D82D82D}},
      {'/', {0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}},
      {'/', {0x8000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x8000000000000001}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFE}},
      {'/', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000001, 0x0000000000000001}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}},
      {'/', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x00000000FFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000100000000}},
      {'/', {0xFFFFFFFF00000000, 0x0000000000000000}, {0x0000000000000001, 0xFFFFFFFF00000000}, {0x0000000000000000, 0x7FFFFFFFBFFFFFFF}},
      {'%', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000000}},
      {'%', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000000, 0x0000000000000003}, {0x0000000000000000, 0x0000000000000000}},
      {'%', {0x0123456789ABCDEF, 0xFEDCBA9876543210}, {0x0000000000000000, 0x000000007FFFFFFF}, {0x0000000000000000, 0x0000000023D70A3D}},
      {'%', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x8000000000000000, 0x0000000000000001}, {0x7FFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFE}},
      {'%', {0x8000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x8000000000000001}, {0x0000000000000000, 0x0000000000000002}},
      {'%', {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF}, {0x0000000000000001, 0x0000000000000001}, {0x0000000000000000, 0x0000000000000000}},
      {'%', {0xFFFFFFFF00000000, 0x0000000000000000}, {0x0000000000000001, 0xFFFFFFFF00000000}, {0x0000000000000001, 0xBFFFFFFF00000000}},
  };
  for (const Case& c : cases) {
    const Uint128 got = Apply(c.op, Make(c.a), Make(c.b));
    // EXPECT rather than ASSERT lets the remaining rows run, so one broken carry shows its whole
    // pattern of failures.
    EXPECT_EQ(got, Make(c.want)) << Hex(Make(c.a)) << " " << c.op << " " << Hex(Make(c.b))
                                 << " gave " << Hex(got);
  }
}

TEST(Uint128, ShiftsAcrossTheHalves) {
  // Top and bottom bits set, so that every boundary shows what crossed it.
  const Uint128 x = Uint128::FromHalves(0x8123456789ABCDEF, 0xFEDCBA9876543211);
  struct Case {
    // Counts stay within 0 to 127, the range for which a 128-bit shift is defined.
    int by;
    Halves left, right;
  };
  // Counts 0 and 64 matter most: code that moves bits between halves with a shift by 64 - n or n -
  // 64 needs care there, since shifting a 64-bit word by 64 is undefined. At count 1 the top bit
  // of the low half moves into the high half, so its last digit becomes F instead of E.
  const Case cases[] = {
      {0, {0x8123456789ABCDEF, 0xFEDCBA9876543211}, {0x8123456789ABCDEF, 0xFEDCBA9876543211}},
      {1, {0x02468ACF13579BDF, 0xFDB97530ECA86422}, {0x4091A2B3C4D5E6F7, 0xFF6E5D4C3B2A1908}},
      {31, {0xC4D5E6F7FF6E5D4C, 0x3B2A190880000000}, {0x0000000102468ACF, 0x13579BDFFDB97530}},
      {32, {0x89ABCDEFFEDCBA98, 0x7654321100000000}, {0x0000000081234567, 0x89ABCDEFFEDCBA98}},
      {63, {0xFF6E5D4C3B2A1908, 0x8000000000000000}, {0x0000000000000001, 0x02468ACF13579BDF}},
      {64, {0xFEDCBA9876543211, 0x0000000000000000}, {0x0000000000000000, 0x8123456789ABCDEF}},
      {65, {0xFDB97530ECA86422, 0x0000000000000000}, {0x0000000000000000, 0x4091A2B3C4D5E6F7}},
      {127, {0x8000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000001}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(x << c.by, Make(c.left)) << "<< " << c.by << " gave " << Hex(x << c.by);
    EXPECT_EQ(x >> c.by, Make(c.right)) << ">> " << c.by << " gave " << Hex(x >> c.by);
    // The same counts are given as int64_t, so that the wider count type is shown to compile and
    // to give the same result.
    EXPECT_EQ(x << static_cast<int64_t>(c.by), Make(c.left)) << "64-bit count " << c.by;
  }
}

TEST(Uint128, ConvertsAsTheBuiltInTypeDoes) {
  EXPECT_EQ(Uint128(-1), Uint128::FromHalves(~uint64_t{0}, ~uint64_t{0}));  // sign extension
  EXPECT_EQ(Uint128(int64_t{-2}).High(), ~uint64_t{0});
  // An unsigned source must not be sign-extended even though its top bit is set.
  EXPECT_EQ(Uint128(~uint64_t{0}).High(), 0u);
  EXPECT_EQ(static_cast<uint64_t>(Uint128::FromHalves(7, 9)), 9u);
  // Narrowing keeps the lowest bits: 0x1234567890 loses its leading 12 in 32 bits, and the high
  // half plays no part.
  EXPECT_EQ(static_cast<uint32_t>(Uint128::FromHalves(7, 0x1234567890)), 0x34567890u);
  EXPECT_TRUE(static_cast<bool>(Uint128::FromHalves(1, 0)));  // not just the low half
  EXPECT_FALSE(static_cast<bool>(Uint128(0)));
  // The low halves here and in the next line point the other way, so a comparison that let them
  // outweigh the high halves would fail.
  EXPECT_LT(Uint128::FromHalves(0, ~uint64_t{0}), Uint128::FromHalves(1, 0));
  EXPECT_GT(Uint128::FromHalves(2, 0), Uint128::FromHalves(1, ~uint64_t{0}));
  Uint128 v = Uint128::FromHalves(1, 0);
  // Taking one from 2^64 has to borrow from the high half, which leaves the low half all ones.
  EXPECT_EQ(--v, Uint128(~uint64_t{0}));
  // The postfix form returns the value from before the step; the next line shows that the carry
  // went back into the high half.
  EXPECT_EQ(v++, Uint128(~uint64_t{0}));
  EXPECT_EQ(v, Uint128::FromHalves(1, 0));
}

// Operands that reach the carries: halves of zeros, of ones, single bits,
// small numbers and random bits, in every mix.
class OperandSource {
 public:
  explicit OperandSource(uint64_t seed) : rng_(seed) {}
  Uint128 Next() {
    // The high half is drawn in a statement of its own because the order in which arguments are
    // evaluated is unspecified. Two draws inside the call could swap halves between compilers, and
    // a seed would no longer give the same operands everywhere.
    const uint64_t high = Half();
    return Uint128::FromHalves(high, Half());
  }
  Uint128 NonZero() {
    Uint128 v = Next();
    // Both halves come out zero in roughly one draw of 49. Setting the lowest bit makes the
    // replacement non-zero whatever the generator returns.
    return v == 0 ? Uint128(rng_() | 1) : v;
  }
  // Stays below 128, since a shift of the built-in type by its full width or more is undefined.
  int Shift() { return static_cast<int>(rng_() % 128); }

 private:
  // Evenly random words would almost never be zero, all ones or a single bit, yet those are the
  // values that make carries run through a whole half. Six of the seven choices are therefore
  // shaped and only one is plain random.
  uint64_t Half() {
    switch (rng_() % 7) {
      case 0: return 0;
      case 1: return ~uint64_t{0};
      case 2: return uint64_t{1} << (rng_() % 64);
      case 3: return rng_() >> 32;
      // A run of ones from the top bit down to a random position.
      case 4: return ~uint64_t{0} << (rng_() % 64);
      // The highest set bit is forced to position 63, 62 or 61, which gives large divisors with at
      // most two leading zeros.
      case 5: return (rng_() | (uint64_t{1} << 63)) >> (rng_() % 3);
      default: return rng_();
    }
  }
  std::mt19937_64 rng_;
};

// Plain shift-and-add and restoring division, one bit at a time: slow, but
// built only from the shifts, sums and comparisons checked above.
Uint128 BitwiseProduct(Uint128 a, Uint128 b) {
  // The sum wraps modulo 2^128 just as the operator's product does, so no overflow needs handling.
  // For b = 5, bits 0 and 2 are set and the sum is a + (a << 2).
  Uint128 sum = 0;
  for (int i = 0; i < 128; ++i)
    if (((b >> i) & 1) != 0) sum += a << i;
  return sum;
}

// Requires b != 0. Before each step r < b holds, so after the shift r is at most 2b - 1 and one
// subtraction is enough. For 7 / 2 the remainders after the three low bits are 1, 1, 1 and the
// quotient bits 0, 1, 1, giving 3 remainder 1.
Uint128 BitwiseQuotient(Uint128 a, Uint128 b, Uint128* remainder) {
  Uint128 q = 0, r = 0;
  for (int i = 127; i >= 0; --i) {
    const bool carry = (r >> 127) != 0;  // r << 1 would lose a bit
    r = (r << 1) | ((a >> i) & 1);
    // With the carry set, the true value is 2^128 + r, which exceeds any b although r itself may
    // look smaller. The subtraction then wraps to the right remainder.
    if (carry || r >= b) {
      r -= b;
      q |= Uint128(1) << i;
    }
  }
  *remainder = r;
  return q;
}

TEST(Uint128, ProductsAndQuotientsAgreeWithBitByBitArithmetic) {
  OperandSource source(1214);
  for (int i = 0; i < 20000; ++i) {
    // Only the divisor has to be non-zero; a may be zero, and the product is checked with the same
    // pair.
    const Uint128 a = source.Next(), b = source.NonZero();
    // ASSERT stops at the first mismatch, as a broken operator would otherwise report thousands of
    // rounds.
    ASSERT_EQ(a * b, BitwiseProduct(a, b)) << Hex(a) << " * " << Hex(b);
    Uint128 remainder;
    const Uint128 q = BitwiseQuotient(a, b, &remainder);
    ASSERT_EQ(a / b, q) << Hex(a) << " / " << Hex(b);
    ASSERT_EQ(a % b, remainder) << Hex(a) << " % " << Hex(b);
  }
}

#ifdef __SIZEOF_INT128__
using Builtin = unsigned __int128;

// The high half is widened before the shift, because shifting a 64-bit value by 64 is undefined.
Builtin ToBuiltin(Uint128 v) { return (Builtin{v.High()} << 64) | v.Low(); }
Uint128 FromBuiltin(Builtin v) {
  return Uint128::FromHalves(static_cast<uint64_t>(v >> 64), static_cast<uint64_t>(v));
}

TEST(Uint128, MatchesTheBuiltInTypeOnRandomOperands) {
  OperandSource source(20261214);
  for (int i = 0; i < 300000; ++i) {
    const Uint128 a = source.Next(), b = source.NonZero();
    const Builtin x = ToBuiltin(a), y = ToBuiltin(b);
    const int n = source.Shift();
    // A non-zero b has at least one non-zero half, so d is never zero. For b = 2^64 the low half
    // is empty and d becomes 1.
    const uint64_t d = b.Low() != 0 ? b.Low() : b.High();  // a one-word divisor
    const std::string operands = Hex(a) + " and " + Hex(b);
    ASSERT_EQ(a + b, FromBuiltin(x + y)) << operands;
    ASSERT_EQ(a - b, FromBuiltin(x - y)) << operands;
    ASSERT_EQ(a * b, FromBuiltin(x * y)) << operands;
    ASSERT_EQ(a / b, FromBuiltin(x / y)) << operands;
    ASSERT_EQ(a % b, FromBuiltin(x % y)) << operands;
    // Only about one b in seven has an empty high half, so dividing by d makes sure that every
    // round also uses a one-word divisor.
    ASSERT_EQ(a / d, FromBuiltin(x / d)) << operands << " (one word)";
    ASSERT_EQ(a % d, FromBuiltin(x % d)) << operands << " (one word)";
    // One factor is widened first; a product of two 64-bit values would lose its upper half before
    // the comparison.
    ASSERT_EQ(Uint128::Product(a.Low(), b.Low()), FromBuiltin(Builtin{a.Low()} * b.Low())) << operands;
    ASSERT_EQ(a << n, FromBuiltin(x << n)) << operands << " shift " << n;
    ASSERT_EQ(a >> n, FromBuiltin(x >> n)) << operands << " shift " << n;
    ASSERT_EQ(a < b, x < y) << operands;
    ASSERT_EQ(a == b, x == y) << operands;
  }
}
#endif

}  // namespace
}  // namespace calc
