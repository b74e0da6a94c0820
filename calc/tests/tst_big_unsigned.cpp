// The long division behind the rare exact conversions: q * d + r == n and
// r < d for random sizes, including the corrections of the quotient digit.
#include <gtest/gtest.h>

#include <random>

#include "calc/runtime/big_unsigned.h"

namespace calc {
namespace {

// A product of random 64-bit factors, some of them small, so that limbs of
// every size and top limbs far from normalised come up.
BigUnsigned Random(std::mt19937_64& rng, int factors) {
  BigUnsigned n(rng() | 1);
  for (int i = 1; i < factors; ++i) n.MultiplySmall(rng() % 3 == 0 ? (rng() >> 40) | 1 : rng() | 1);
  if (rng() % 4 == 0) n.ShiftLeft(static_cast<int64_t>(rng() % 200));
  return n;
}

TEST(BigUnsigned, LongDivisionReassembles) {
  std::mt19937_64 rng(5);
  for (int i = 0; i < 20000; ++i) {
    const BigUnsigned n = Random(rng, 1 + static_cast<int>(rng() % 12));
    BigUnsigned d = Random(rng, 1 + static_cast<int>(rng() % 6));
    if (rng() % 3 == 0) d = BigUnsigned::PowerOfFive(static_cast<int64_t>(rng() % 400));
    BigUnsigned r = n;
    BigUnsigned q = r.DivideInto(d);
    ASSERT_LT(r.Compare(d), 0);
    q.Multiply(d);
    BigUnsigned n_minus_r = n;
    n_minus_r.Subtract(r);
    ASSERT_EQ(q.Compare(n_minus_r), 0);
  }
}

}  // namespace
}  // namespace calc
