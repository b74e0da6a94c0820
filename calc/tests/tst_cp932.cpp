// Text between UTF-8 and code page 932, and the error box's period rule.
#include <gtest/gtest.h>

#include "calc/runtime/cp932.h"
#include "calc/runtime/error_texts.h"
#include "calc/runtime/exceptions.h"

namespace calc {
namespace {

TEST(Cp932, RoundTripsJapaneseAndMarksTheRest) {
  EXPECT_EQ(Cp932FromUtf8("出ないよ？"), "\x8Fo\x82\xC8\x82\xA2\x82\xE6\x81H");
  EXPECT_EQ(Utf8FromCp932("\x8Fo\x82\xC8\x82\xA2\x82\xE6\x81H"), "出ないよ？");
  EXPECT_EQ(Cp932FromUtf8("\xC3\x97\xC3\xB7"), "\x81~\x81\x80");  // × ÷
  EXPECT_EQ(Cp932FromUtf8("a\u00E9b\U0001F600c"), "a?b?c");     // no code page 932 form
  EXPECT_EQ(Cp932FromUtf8("a\xFF" "b\xC3"), "a?b?");                // not UTF-8 at all
  EXPECT_EQ(Cp932FromUtf8(std::string("1\0" "2", 3)), std::string("1\0" "2", 3));
  EXPECT_EQ(Utf8FromCp932("1\x82"), "1\xEF\xBF\xBD");
}

TEST(ErrorBoxText, AddsAPeriodUnlessTheLastCharacterIsAtMostAPeriod) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"abc", "abc."},
      {"abc.", "abc."},
      {"abc)", "abc)"},
      {"abc ", "abc "},
      {"a-", "a-"},
      {"a/", "a/."},
      {"\x81[", "\x81[."},        // ends in a double-byte character
      {"\x82.", "\x82.."},        // a lead byte takes the "." as its second byte
      {"a\x82", "a\x82."},        // a lone lead byte at the end counts as one byte
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorBoxText(c.message).bytes(), c.shown) << c.message;
}

TEST(ErrorClasses, FormTheTree) {
  const EOverflow overflow;
  const Exception& as_exception = overflow;
  EXPECT_NE(dynamic_cast<const EMathError*>(&as_exception), nullptr);
  EXPECT_NE(dynamic_cast<const EExternal*>(&as_exception), nullptr);
  EXPECT_EQ(dynamic_cast<const EConvertError*>(&as_exception), nullptr);
  EXPECT_EQ(Utf8FromCp932(EZeroDivide().Message.bytes()), "0 による浮動小数点数除算");
  EXPECT_EQ(Utf8FromCp932(EInvalidOp().Message.bytes()), "不正な浮動小数点数演算命令");
  EXPECT_EQ(Utf8FromCp932(overflow.Message.bytes()), "浮動小数点数のオーバーフロー");
}

}  // namespace
}  // namespace calc
