#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "calc/runtime/extended.h"

namespace calc {

// Powers of five and ten that fit 64 and 128 bits, built at compile time.
inline constexpr std::array<uint64_t, 28> kPowersOfFive = [] {
  std::array<uint64_t, 28> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

inline constexpr std::array<u128, 39> kPowersOfTen = [] {
  std::array<u128, 39> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The exponent of the smallest double, 2^-1074.
inline constexpr int64_t kSmallestDoubleExponent =
    std::numeric_limits<double>::min_exponent - std::numeric_limits<double>::digits;

}  // namespace calc
