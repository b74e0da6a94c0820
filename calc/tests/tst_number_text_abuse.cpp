// Any byte string at all: a value, EConvertError or EOverflow, and nothing
// else. The sanitizer build runs these too.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "calc/runtime/exceptions.h"
#include "calc/runtime/number_text.h"

namespace calc {
namespace {

enum class Result { Value, ConvertError, Overflow };

Result Read(const std::string& text, double* value = nullptr) {
  try {
    const double v = StrToFloat(text);
    EXPECT_TRUE(std::isfinite(v)) << "a non-finite value came back";
    if (value) *value = v;
    return Result::Value;
  } catch (const EConvertError&) {
    return Result::ConvertError;
  } catch (const EOverflow&) {
    return Result::Overflow;
  }
}

TEST(StrToFloatAbuse, HugeTexts) {
  const std::string megabyte_of_digits(1 << 20, '7');
  EXPECT_EQ(Read(megabyte_of_digits), Result::ConvertError);  // beyond the extended range
  double v = 1;
  EXPECT_EQ(Read(std::string(1 << 20, '0'), &v), Result::Value);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(Read("0." + std::string(1 << 20, '0') + "1", &v), Result::Value);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(Read(std::string(1 << 20, ' ') + "5" + std::string(1 << 20, ' '), &v), Result::Value);
  EXPECT_EQ(v, 5.0);
  EXPECT_EQ(Read(std::string(1 << 20, ' ')), Result::ConvertError);
  EXPECT_EQ(Read(std::string(1 << 20, '.')), Result::ConvertError);
}

TEST(StrToFloatAbuse, LongDigitStrings) {
  double v = 0;
  // 5000 digits: far beyond any double, and beyond the extended range.
  EXPECT_EQ(Read("1" + std::string(4999, '0')), Result::ConvertError);
  // 400 digits: beyond double only.
  EXPECT_EQ(Read("1" + std::string(399, '0')), Result::Overflow);
  // Scaled back into range by the exponent.
  EXPECT_EQ(Read("1" + std::string(4000, '0') + "e-4000", &v), Result::Value);
  EXPECT_EQ(v, 1.0);
  EXPECT_EQ(Read("0." + std::string(4000, '0') + "1e4001", &v), Result::Value);
  EXPECT_EQ(v, 1.0);
  // A point followed by so many zeros that the integer overflows.
  EXPECT_EQ(Read("1." + std::string(5000, '0')), Result::ConvertError);
  // Many significant digits accumulate with rounding but stay close.
  EXPECT_EQ(Read(std::string(300, '3') + "e-300", &v), Result::Value);
  EXPECT_NEAR(v, 1.0 / 3.0, 1e-15);
}

TEST(StrToFloatAbuse, HugeExponents) {
  double v = 1;
  EXPECT_EQ(Read("1e99999999999"), Result::ConvertError);  // digits left over
  EXPECT_EQ(Read("1e-99999999999"), Result::ConvertError);
  EXPECT_EQ(Read("1e4932"), Result::Overflow);
  EXPECT_EQ(Read("1e4933"), Result::ConvertError);
  EXPECT_EQ(Read("1e-4999", &v), Result::Value);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(Read("0e4999", &v), Result::Value);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(Read("1e" + std::string(100000, '0') + "1", &v), Result::Value);
  EXPECT_EQ(v, 10.0);
}

TEST(StrToFloatAbuse, BytesThatAreNoNumber) {
  EXPECT_EQ(Read(std::string("1\0", 2)), Result::ConvertError);
  EXPECT_EQ(Read(std::string("\0" "1", 2)), Result::ConvertError);
  EXPECT_EQ(Read(std::string(1000, '\0')), Result::ConvertError);
  EXPECT_EQ(Read("\xFF\xFE"), Result::ConvertError);
  EXPECT_EQ(Read("1\x82"), Result::ConvertError);  // a lead byte with no trail
  EXPECT_EQ(Read("\x80" "1"), Result::ConvertError);
}

TEST(StrToFloatAbuse, RandomBytesAroundNumberCharacters) {
  std::mt19937 rng(3);
  const std::string alphabet = "0123456789+-.eE ,\t\x82\x50";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int length = static_cast<int>(rng() % 24);
    for (int k = 0; k < length; ++k) text.push_back(alphabet[rng() % alphabet.size()]);
    double v = 0;
    if (Read(text, &v) == Result::Value) {
      // An accepted text reads the same after a round through the display form.
      ASSERT_EQ(FloatToStr(StrToFloat(FloatToStr(v))), FloatToStr(v)) << text;
    }
  }
}

}  // namespace
}  // namespace calc
