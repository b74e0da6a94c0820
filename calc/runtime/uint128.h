#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

namespace calc {

// An unsigned 128-bit integer made of two 64-bit halves, for compilers that
// have no such type of their own (GCC and clang on 32-bit targets). It
// behaves as unsigned __int128 does: arithmetic wraps modulo 2^128, a signed
// value converts by sign extension, a shift by 128 or more is the caller's
// fault (it gives 0 here). Everything is constexpr, for the tables built at
// compile time.
class Uint128 {
 public:
  constexpr Uint128() = default;
  template <std::integral T>
  constexpr Uint128(T value)  // NOLINT: converts implicitly, as the built-in type does
      : low_(static_cast<uint64_t>(value)) {
    if constexpr (std::is_signed_v<T>) high_ = value < 0 ? ~uint64_t{0} : 0;
  }

  static constexpr Uint128 FromHalves(uint64_t high, uint64_t low) {
    Uint128 r;
    r.high_ = high;
    r.low_ = low;
    return r;
  }

  constexpr uint64_t High() const { return high_; }
  constexpr uint64_t Low() const { return low_; }

  template <std::integral T>
    requires(!std::same_as<T, bool>)
  explicit constexpr operator T() const { return static_cast<T>(low_); }
  explicit constexpr operator bool() const { return (high_ | low_) != 0; }

  // The full 128-bit product of two 64-bit numbers, from 32-bit pieces so
  // that no step needs more than 64 bits.
  static constexpr Uint128 Product(uint64_t a, uint64_t b) {
    constexpr uint64_t kLow32 = 0xFFFFFFFFu;
    const uint64_t a0 = a & kLow32, a1 = a >> 32;
    const uint64_t b0 = b & kLow32, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    // Below 3 * 2^32: no overflow.
    const uint64_t middle = (p00 >> 32) + (p01 & kLow32) + (p10 & kLow32);
    return FromHalves(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
                      (middle << 32) | (p00 & kLow32));
  }

  friend constexpr Uint128 operator+(Uint128 a, Uint128 b) {
    const uint64_t low = a.low_ + b.low_;
    return FromHalves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
  }
  friend constexpr Uint128 operator-(Uint128 a, Uint128 b) {
    return FromHalves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  friend constexpr Uint128 operator*(Uint128 a, Uint128 b) {
    Uint128 r = Product(a.low_, b.low_);
    r.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return r;
  }
  friend constexpr Uint128 operator/(Uint128 a, Uint128 b) {
    Uint128 remainder;
    return DivideWithRemainder(a, b, &remainder);
  }
  friend constexpr Uint128 operator%(Uint128 a, Uint128 b) {
    Uint128 remainder;
    DivideWithRemainder(a, b, &remainder);
    return remainder;
  }
  friend constexpr Uint128 operator&(Uint128 a, Uint128 b) {
    return FromHalves(a.high_ & b.high_, a.low_ & b.low_);
  }
  friend constexpr Uint128 operator|(Uint128 a, Uint128 b) {
    return FromHalves(a.high_ | b.high_, a.low_ | b.low_);
  }
  friend constexpr Uint128 operator^(Uint128 a, Uint128 b) {
    return FromHalves(a.high_ ^ b.high_, a.low_ ^ b.low_);
  }
  friend constexpr Uint128 operator~(Uint128 a) { return FromHalves(~a.high_, ~a.low_); }

  friend constexpr Uint128 operator<<(Uint128 a, std::integral auto shift) {
    const auto n = static_cast<unsigned>(shift);
    if (n == 0) return a;
    if (n >= 128) return {};
    if (n >= 64) return FromHalves(a.low_ << (n - 64), 0);
    return FromHalves((a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n);
  }
  friend constexpr Uint128 operator>>(Uint128 a, std::integral auto shift) {
    const auto n = static_cast<unsigned>(shift);
    if (n == 0) return a;
    if (n >= 128) return {};
    if (n >= 64) return FromHalves(0, a.high_ >> (n - 64));
    return FromHalves(a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n)));
  }

  friend constexpr bool operator==(Uint128 a, Uint128 b) = default;
  friend constexpr std::strong_ordering operator<=>(Uint128 a, Uint128 b) {
    if (a.high_ != b.high_) return a.high_ <=> b.high_;
    return a.low_ <=> b.low_;
  }

  constexpr Uint128& operator+=(Uint128 b) { return *this = *this + b; }
  constexpr Uint128& operator-=(Uint128 b) { return *this = *this - b; }
  constexpr Uint128& operator*=(Uint128 b) { return *this = *this * b; }
  constexpr Uint128& operator/=(Uint128 b) { return *this = *this / b; }
  constexpr Uint128& operator%=(Uint128 b) { return *this = *this % b; }
  constexpr Uint128& operator&=(Uint128 b) { return *this = *this & b; }
  constexpr Uint128& operator|=(Uint128 b) { return *this = *this | b; }
  constexpr Uint128& operator^=(Uint128 b) { return *this = *this ^ b; }
  constexpr Uint128& operator<<=(std::integral auto n) { return *this = *this << n; }
  constexpr Uint128& operator>>=(std::integral auto n) { return *this = *this >> n; }
  constexpr Uint128& operator++() { return *this += 1; }
  constexpr Uint128& operator--() { return *this -= 1; }
  constexpr Uint128 operator++(int) {
    const Uint128 before = *this;
    ++*this;
    return before;
  }
  constexpr Uint128 operator--(int) {
    const Uint128 before = *this;
    --*this;
    return before;
  }

  // a / b and a % b; b must not be zero.
  static constexpr Uint128 DivideWithRemainder(Uint128 a, Uint128 b, Uint128* remainder) {
    if (b.high_ == 0) {
      // Two steps of 128 by 64 bits, each with a quotient that fits 64.
      const uint64_t high = a.high_ / b.low_;
      uint64_t rest = 0;
      const uint64_t low = DivideHalves(a.high_ % b.low_, a.low_, b.low_, &rest);
      *remainder = rest;
      return FromHalves(high, low);
    }
    if (a < b) {
      *remainder = a;
      return 0;
    }
    // The quotient fits 64 bits. With the divisor's top word normalised, one
    // 128-by-64 division of a / 2 gives it, or one more than it.
    const int n = std::countl_zero(b.high_);
    const uint64_t top = (b << n).high_;
    const Uint128 half = a >> 1;
    uint64_t ignored = 0;
    const uint64_t estimate = DivideHalves(half.high_, half.low_, top, &ignored);
    uint64_t q = static_cast<uint64_t>((Uint128(estimate) << n) >> 63);
    if (q != 0) --q;
    Uint128 rest = a - b * q;
    if (rest >= b) {
      ++q;
      rest -= b;
    }
    *remainder = rest;
    return q;
  }

 private:
  // (high * 2^64 + low) / divisor for high < divisor, so that the quotient
  // fits 64 bits: long division in 32-bit digits on the normalised divisor,
  // each digit guessed from the top digits and corrected at most twice.
  static constexpr uint64_t DivideHalves(uint64_t high, uint64_t low, uint64_t divisor,
                                         uint64_t* remainder) {
    constexpr uint64_t kBase = uint64_t{1} << 32;
    constexpr uint64_t kLow32 = kBase - 1;
    const int s = std::countl_zero(divisor);
    divisor <<= s;
    const uint64_t d1 = divisor >> 32, d0 = divisor & kLow32;
    const uint64_t u32 = s == 0 ? high : (high << s) | (low >> (64 - s));
    const uint64_t u10 = low << s;
    const uint64_t u1 = u10 >> 32, u0 = u10 & kLow32;

    uint64_t q1 = u32 / d1;
    uint64_t r = u32 - q1 * d1;
    while (q1 >= kBase || q1 * d0 > ((r << 32) | u1)) {
      --q1;
      r += d1;
      if (r >= kBase) break;
    }
    const uint64_t u21 = (u32 << 32) + u1 - q1 * divisor;  // modulo 2^64: exact

    uint64_t q0 = u21 / d1;
    r = u21 - q0 * d1;
    while (q0 >= kBase || q0 * d0 > ((r << 32) | u0)) {
      --q0;
      r += d1;
      if (r >= kBase) break;
    }
    *remainder = ((u21 << 32) + u0 - q0 * divisor) >> s;
    return (q1 << 32) + q0;
  }

  uint64_t high_ = 0;
  uint64_t low_ = 0;
};

// The type the number conversions compute in: the compiler's own where it
// has one (it is faster), the portable one elsewhere or when asked for.
#if defined(__SIZEOF_INT128__) && !defined(DENTAKU_PORTABLE_UINT128)
using u128 = unsigned __int128;
#else
using u128 = Uint128;
#endif

}  // namespace calc
