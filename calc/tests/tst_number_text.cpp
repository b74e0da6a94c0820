// Reading display texts as numbers and writing numbers as display texts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "calc/runtime/exceptions.h"
#include "calc/runtime/format_settings.h"
#include "calc/runtime/number_text.h"
#include "stored_double.h"

namespace calc {
namespace {

// Table cases and seeded random cases pass texts to StrToFloat and doubles to FloatToStr. Values
// read are mostly compared by bit pattern and texts written byte by byte, so the sign of zero and
// the last bit count. The expected results come from hand-written rows, from strtold narrowed by
// StoredAsDouble, and from ReferenceText, which is built on printf. The tests share the global
// DecimalSeparator: apart from the comma test, everything here expects it to be '.', so a test
// that changes it has to put it back.
std::string Describe(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g (%a)", v, v);
  return buffer;
}

// Sets the decimal separator for one test and puts "." back afterwards.
class SeparatorScope {
 public:
  // The old separator is not remembered, since the destructor writes '.' whatever was set before.
  // Scopes therefore must not be nested: the end of an inner one would also end the effect of the
  // outer one.
  explicit SeparatorScope(char separator) { DecimalSeparator = separator; }
  ~SeparatorScope() { DecimalSeparator = '.'; }
};

// The two errors mark different limits. 1e999 is too large for a double but fits the extended
// format, so it is Overflow, while 1e5000 is beyond the extended format too and counts as
// ConvertError, like text that is no number.
enum class Outcome { Value, ConvertError, Overflow };

struct ReadCase {
  const char* text;
  Outcome outcome;
  double value;  // for Outcome::Value, compared bit for bit
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. The brackets make leading and trailing blanks visible.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << "[" << c.text << "]"; }

class StrToFloatTable : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StrToFloatTable, GivesTheValueOrTheError) {
  const ReadCase& c = GetParam();
  switch (c.outcome) {
    case Outcome::Value: {
      const double got = StrToFloat(c.text);
      // A plain comparison of doubles holds -0.0 and 0.0 equal, so the rows for "-0" and "-1e-999"
      // would pass without their sign.
      EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(c.value))
          << "text [" << c.text << "] gave " << Describe(got) << ", want " << Describe(c.value);
      break;
    }
    case Outcome::ConvertError:
      EXPECT_THROW(StrToFloat(c.text), EConvertError) << "text [" << c.text << "]";
      break;
    case Outcome::Overflow:
      EXPECT_THROW(StrToFloat(c.text), EOverflow) << "text [" << c.text << "]";
      break;
  }
}

constexpr Outcome V = Outcome::Value;
constexpr Outcome C = Outcome::ConvertError;
constexpr Outcome O = Outcome::Overflow;

// Blanks may surround the number, and a lone point is enough for zero. An exponent letter without
// digits is accepted and changes nothing, so "1e+" gives 1. Values too small for a double become
// zero with their sign kept instead of raising an error. 2.4703282292062328e-324 lies just above
// half the smallest subnormal and so rounds up to it.
INSTANTIATE_TEST_SUITE_P(
    Accepted, StrToFloatTable,
    ::testing::Values(
        ReadCase{"12", V, 12}, ReadCase{" 12 ", V, 12}, ReadCase{"+12", V, 12},
        ReadCase{"012", V, 12}, ReadCase{"   12", V, 12}, ReadCase{"5.", V, 5},
        ReadCase{".5", V, 0.5}, ReadCase{".", V, 0.0}, ReadCase{".e5", V, 0.0},
        ReadCase{"-.", V, -0.0}, ReadCase{"-0", V, -0.0}, ReadCase{"1e5", V, 1e5},
        ReadCase{"1E+5", V, 1e5}, ReadCase{"1e5 ", V, 1e5}, ReadCase{"1e", V, 1},
        ReadCase{"1E+", V, 1}, ReadCase{"1e-", V, 1}, ReadCase{"1.5e-3", V, 0.0015},
        ReadCase{"1e00000000001", V, 10},
        ReadCase{"12345678901234567890123", V, 1.2345678901234568e22},
        ReadCase{"1e308", V, 1e308}, ReadCase{"1e-320", V, 1e-320},
        ReadCase{"1e-500", V, 0.0}, ReadCase{"1e-999", V, 0.0},
        ReadCase{"-1e-999", V, -0.0}, ReadCase{"0e4999", V, 0.0},
        ReadCase{"4.9406564584124654e-324", V, 4.9406564584124654e-324},
        ReadCase{"2.4703282292062328e-324", V, 4.9406564584124654e-324},
        ReadCase{"1.7976931348623157e308", V, 1.7976931348623157e308},
        ReadCase{"0.1", V, 0.1}, ReadCase{"0.333333333333333", V, 0.333333333333333}));

// The value field is unused in these rows. Only the space counts as a blank, so a tab is refused
// on either side, and so is a space inside the number. The literal for the full-width space is
// split before "1" because a hex escape would otherwise take that digit as its own.
INSTANTIATE_TEST_SUITE_P(
    Rejected, StrToFloatTable,
    ::testing::Values(
        ReadCase{"1e500", O, 0}, ReadCase{"1e0500", O, 0}, ReadCase{"1e999", O, 0},
        ReadCase{"1.8e308", O, 0}, ReadCase{"-1.8e308", O, 0},
        ReadCase{"1.7976931348623159e308", O, 0},  // rounds up to 2^1024
        ReadCase{"1e4999", C, 0}, ReadCase{"1e5000", C, 0}, ReadCase{"", C, 0},
        ReadCase{" ", C, 0}, ReadCase{"+", C, 0}, ReadCase{"-", C, 0}, ReadCase{"e5", C, 0},
        ReadCase{"-e5", C, 0}, ReadCase{"1,5", C, 0}, ReadCase{"1 000", C, 0},
        ReadCase{"1 e5", C, 0}, ReadCase{"1.5.2", C, 0}, ReadCase{"+-5", C, 0},
        ReadCase{"--5", C, 0}, ReadCase{"0x10", C, 0}, ReadCase{"INF", C, 0},
        ReadCase{"NAN", C, 0}, ReadCase{"\t1", C, 0}, ReadCase{"1\t", C, 0},
        ReadCase{"\x82\x50", C, 0},            // full-width digit one
        ReadCase{"\x81\x40" "1", C, 0},        // full-width space
        ReadCase{"\x81|1", C, 0},              // full-width minus sign
        ReadCase{"1e5e5", C, 0}, ReadCase{"1e+-5", C, 0}));

TEST(StrToFloat, ConvertErrorQuotesTheWholeText) {
  // The message is held as escaped bytes and compared as bytes, so the encoding of the source file
  // plays no part.
  const std::string suffix =
      "' \x82\xCD\x95\x82\x93\xAE\x8F\xAC\x90\x94\x93_\x90\x94\x82\xC5\x82\xCD\x82\xA0\x82\xE8"
      "\x82\xDC\x82\xB9\x82\xF1";
  // " abc " shows that the quoted text keeps its blanks, and "1+2" that a text failing after a
  // valid start is still quoted in full.
  for (const char* text : {"", " abc ", "1+2"}) {
    try {
      StrToFloat(text);
      ADD_FAILURE() << "no error for [" << text << "]";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message.bytes(), "'" + std::string(text) + suffix);
    }
  }
}

TEST(StrToFloat, OverflowCarriesTheOverflowText) {
  try {
    StrToFloat("1e400");
    ADD_FAILURE() << "no error";
  } catch (const EMathError& e) {  // EOverflow sits under EMathError and EExternal
    EXPECT_EQ(e.Message.bytes(),
              "\x95\x82\x93\xAE\x8F\xAC\x90\x94\x93_\x90\x94\x82\xCC\x83I\x81[\x83o\x81[\x83t"
              "\x83\x8D\x81[");
    // Catching the base class by reference keeps the dynamic type, so one throw shows both the
    // place in the hierarchy and the exact kind of error.
    EXPECT_NE(dynamic_cast<const EOverflow*>(&e), nullptr);
  }
}

TEST(StrToFloat, CommaSeparator) {
  // The scope has to outlive every call below, because reading and writing both depend on the
  // global separator.
  SeparatorScope comma(',');
  EXPECT_EQ(StrToFloat("1,5"), 1.5);
  EXPECT_EQ(StrToFloat("0,25e1"), 2.5);
  // The point is not kept as a second separator once the comma is set.
  EXPECT_THROW(StrToFloat("1.5"), EConvertError);
  EXPECT_THROW(StrToFloat("0.5"), EConvertError);
  EXPECT_EQ(FloatToStr(12.5).bytes(), "12,5");
  EXPECT_EQ(FloatToStr(1.2345e-5).bytes(), "1,2345E-5");
}

// With at most 19 significant digits the digit string is exact in 64 bits,
// and reading the text is one rounding to the unit's 64-bit significand
// followed by the store to double: what the x87 does with strtold's result.
TEST(StrToFloat, MatchesTheExtendedReadingThenTheStore) {
#if defined(__x86_64__) || defined(__i386__)
  // The comparison rests on strtold rounding to a 64-bit significand; with another long double the
  // expected values would be rounded differently.
  static_assert(std::numeric_limits<long double>::digits == 64);
  std::mt19937_64 rng(20261214);
  for (int i = 0; i < 200000; ++i) {
    // Between 1 and 19 digits. Nineteen nines are still below 2^64, which is about 1.8e19.
    const int digits = 1 + static_cast<int>(rng() % 19);
    std::string text;
    for (int d = 0; d < digits; ++d) text.push_back(static_cast<char>('0' + rng() % 10));
    // The position runs from 0 to the full length, so the point may also lead or trail, as in
    // ".12" or "12.".
    if (rng() % 2) text.insert(rng() % (text.size() + 1), 1, '.');
    // Mostly the double range; every eighth text reaches across the whole
    // extended range, where texts beyond it are rejected.
    const int exponent = i % 8 == 0 ? static_cast<int>(rng() % 9999) - 4999
                                    : static_cast<int>(rng() % 700) - 350;
    // The exponent runs from -4999 to 4999 in every eighth text and from -350 to 349 in the
    // others. A negative one brings its own minus sign.
    text += "e" + std::to_string(exponent);
    const long double extended = std::strtold(text.c_str(), nullptr);
    const double want = StoredAsDouble(extended);
    // This test must come before the one on want: an infinite extended value is infinite as a
    // double too, and would then be expected to raise EOverflow.
    if (std::isinf(extended)) {
      EXPECT_THROW(StrToFloat(text), EConvertError) << text;
      continue;
    }
    // Here the extended value is finite and only the store to double went out of range.
    if (std::isinf(want)) {
      EXPECT_THROW(StrToFloat(text), EOverflow) << text;
      continue;
    }
    const double got = StrToFloat(text);
    ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want))
        << text << ": got " << Describe(got) << ", want " << Describe(want);
  }
#else
  GTEST_SKIP() << "long double is not the x87 extended format here";
#endif
}

TEST(StrToFloat, RoundsTwiceLikeTheUnit) {
  // Rounded once to 64 bits, this value lands exactly between two doubles
  // and goes to the even one; a single rounding would give
  // 8.6524203236882844.
  EXPECT_EQ(StrToFloat("8.652420323688283510"), 8.6524203236882826);
  EXPECT_EQ(StrToFloat("6147.677354573075263"), 6147.6773545730757);
  // Exact ties of the store go to even.
  EXPECT_EQ(StrToFloat("9007199254740993"), 9007199254740992.0);
  // 9007199254740995 is 2^53 + 3, halfway between the doubles 2^53 + 2 and 2^53 + 4. The second
  // has the even significand, so this tie goes up where the one above goes down.
  EXPECT_EQ(StrToFloat("9007199254740995"), 9007199254740996.0);
}

struct WriteCase {
  double value;
  const char* text;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.text; }

class FloatToStrTable : public ::testing::TestWithParam<WriteCase> {};

TEST_P(FloatToStrTable, WritesTheDisplayText) {
  EXPECT_EQ(FloatToStr(GetParam().value).bytes(), GetParam().text) << Describe(GetParam().value);
}

// The rows fix 15 significant digits with trailing zeros dropped, and plain notation for decimal
// exponents from -4 to 14: 0.0001 stays plain, 0.00001 becomes 1E-5. The exponent is judged after
// rounding, so 999999999999999.9 becomes 1E15. Zero and NAN lose their sign.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrTable,
    ::testing::Values(
        WriteCase{0.0, "0"}, WriteCase{-0.0, "0"}, WriteCase{100, "100"},
        WriteCase{1200, "1200"}, WriteCase{12.5, "12.5"}, WriteCase{-2.5, "-2.5"},
        WriteCase{0.5, "0.5"}, WriteCase{-0.05, "-0.05"}, WriteCase{0.1 + 0.2, "0.3"},
        WriteCase{1.0 / 3, "0.333333333333333"}, WriteCase{2.0 / 3, "0.666666666666667"},
        WriteCase{100.0 / 7, "14.2857142857143"}, WriteCase{1.1 * 1.1, "1.21"},
        WriteCase{0.0001, "0.0001"}, WriteCase{0.00012345, "0.00012345"},
        WriteCase{0.00001, "1E-5"}, WriteCase{0.000012345, "1.2345E-5"},
        WriteCase{123456789012345.0, "123456789012345"},
        WriteCase{999999999999999.0, "999999999999999"},
        WriteCase{150000000000000.0, "150000000000000"},
        WriteCase{999999999999999.9, "1E15"}, WriteCase{1e15, "1E15"},
        WriteCase{1234567890123456.0, "1.23456789012346E15"},
        WriteCase{1234567890123445.0, "1.23456789012345E15"},
        WriteCase{123456789012345678.0, "1.23456789012346E17"},
        WriteCase{9007199254740992.0, "9.00719925474099E15"}, WriteCase{-1e20, "-1E20"},
        WriteCase{1e100, "1E100"},
        WriteCase{std::numeric_limits<double>::max(), "1.79769313486232E308"},
        WriteCase{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
        WriteCase{-std::numeric_limits<double>::denorm_min(), "-4.94065645841247E-324"},
        WriteCase{5909.713320810185, "5909.71332081019"},
        WriteCase{-68844.59923234905, "-68844.5992323491"},
        WriteCase{std::numeric_limits<double>::infinity(), "INF"},
        WriteCase{-std::numeric_limits<double>::infinity(), "-INF"},
        WriteCase{std::numeric_limits<double>::quiet_NaN(), "NAN"},
        WriteCase{-std::numeric_limits<double>::quiet_NaN(), "NAN"},
        WriteCase{-1.2345678901234567e-300, "-1.23456789012346E-300"},
        WriteCase{1e21, "1E21"}, WriteCase{0.001, "0.001"}));

// The slow way: glibc's printf gives the exact 18-digit rounding, ties to
// even; the 16th digit then decides the 15th.
std::string ReferenceText(double value) {
  // -0.0 equals 0 as well, so neither zero gets a sign.
  if (value == 0) return "0";
  char buffer[64];
  // One digit before the point and 17 after it make the 18. The sign is left out here, so that
  // only digits are collected, and is added again below.
  std::snprintf(buffer, sizeof buffer, "%.17e", std::fabs(value));
  std::string digits;
  for (const char* p = buffer; *p && *p != 'e'; ++p)
    if (*p != '.') digits.push_back(*p);
  int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  uint64_t d15 = std::stoull(digits.substr(0, 15));
  // Only the 16th digit is looked at, and a 5 there rounds up whatever follows: 1234567890123445
  // has 15 digits ending in 344 and then a 5, so they become 345.
  if (digits[15] >= '5') ++d15;
  // Rounding up fifteen nines carries into a 16th digit. Dividing by ten and raising the exponent
  // restores the 15-digit form.
  if (d15 == 1000000000000000ull) {
    d15 /= 10;
    ++exponent;
  }
  std::string kept = std::to_string(d15);
  while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
  std::string out = value < 0 ? "-" : "";
  if (exponent >= 15 || exponent <= -5) {
    out += kept.substr(0, 1);
    if (kept.size() > 1) out += "." + kept.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent >= 0) {
    while (kept.size() < static_cast<size_t>(exponent) + 1) kept.push_back('0');
    // The loop above puts back zeros that were stripped but belong to the integer part: 1200 is
    // kept as "12" with exponent 3 and padded to "1200". For 12.5, "125" with exponent 1 splits
    // into "12" and "5".
    out += kept.substr(0, exponent + 1);
    if (kept.size() > static_cast<size_t>(exponent) + 1) out += "." + kept.substr(exponent + 1);
  } else {
    // An exponent of -2 gives one zero after the point, so 0.05 comes out as "0." + "0" + "5".
    out += "0." + std::string(-exponent - 1, '0') + kept;
  }
  return out;
}

TEST(FloatToStr, MatchesTheExactReferenceOnRandomDoubles) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 300000; ++i) {
    double value = std::bit_cast<double>(rng());
    // Random bit patterns spread over all exponents and seldom fall where plain notation applies.
    // Every third value is instead a 53-bit integer scaled by 2^-80 to 2^39, which lands there far
    // more often.
    if (i % 3 == 0) value = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 120) - 80);
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(FloatToStr(value).bytes(), ReferenceText(value)) << Describe(value);
  }
}

TEST(FloatToStr, TextIsShortAndReadsBackToTheSameText) {
  std::mt19937_64 rng(11);
  for (int i = 0; i < 100000; ++i) {
    const double value = std::bit_cast<double>(rng());
    if (!std::isfinite(value)) continue;
    const AnsiString text = FloatToStr(value);
    // The longest form has a sign, 15 digits, a point, E, an exponent sign and three exponent
    // digits, which makes 22.
    ASSERT_LE(text.Length(), 22);
    // The texts are compared, not the doubles, because 15 digits do not always identify a double:
    // the value read back may differ from the original in its last bits.
    ASSERT_EQ(FloatToStr(StrToFloat(text)), text) << Describe(value);
  }
}

TEST(IntToStr, WritesZero) {
  EXPECT_EQ(IntToStr(0).bytes(), "0");
  EXPECT_EQ(IntToStr(-12).bytes(), "-12");
}

TEST(AnsiStringEquality, IsBytewise) {
  EXPECT_TRUE(AnsiString() == AnsiString(""));
  EXPECT_FALSE(AnsiString("0") == AnsiString());
  EXPECT_FALSE(AnsiString("1") == AnsiString(" 1"));
  EXPECT_EQ((AnsiString("12") + AnsiString(".")).bytes(), "12.");
}

}  // namespace
}  // namespace calc
