// Key sequences through the engine and a window without a screen: what the
// display shows, which boxes come up, and what the registers hold.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "calc/engine/calculator.h"
#include "calc/engine/headless_window.h"
#include "calc/runtime/cp932.h"
#include "calc/runtime/exceptions.h"
#include "calc/runtime/format_settings.h"

namespace calc {
namespace {

// Runs a sequence such as "1 ÷ 0 + 2 =". Tokens are key captions ("*" and
// "/" also stand for × and ÷), "type:TEXT", which types TEXT into the
// display, or "erase", which empties the display with Backspace. Boxes are
// recorded as "notice:TEXT" and "error:TEXT" in UTF-8.
class Session {
 public:
  // The callback captures this, so a Session has to stay where it was built: the window goes on
  // appending to the boxes_ of that one object.
  Session()
      : window_([this](BoxKind kind, const AnsiString& text) {
          boxes_.push_back((kind == BoxKind::Notice ? "notice:" : "error:") +
                           Utf8FromCp932(text.bytes()));
        }) {}

  // Splits at white space, so a type: token cannot carry an ASCII blank; a test that needs one
  // calls window().Type itself. State carries over from call to call, and the returned reference
  // lets calls be chained.
  Session& Run(const std::string& keys) {
    std::istringstream in(keys);
    std::string token;
    while (in >> token) {
      // Matches at position 0 only. A bare "type:" is valid and passes an empty string on.
      if (token.rfind("type:", 0) == 0) {
        window_.Type(Cp932FromUtf8(token.substr(5)));
        continue;
      }
      if (token == "erase") {
        window_.EmptyDisplay();
        continue;
      }
      if (token == "*") token = "\xC3\x97";
      if (token == "/") token = "\xC3\xB7";
      const auto key = KeyFromCaption(token);
      // A misspelt caption throws, which fails the test, instead of being skipped and leaving a
      // shorter sequence to pass.
      if (!key) throw std::invalid_argument("no key " + token);
      window_.Click(*key);
    }
    return *this;
  }

  std::string display() const { return Utf8FromCp932(window_.DisplayText().bytes()); }
  const std::vector<std::string>& boxes() const { return boxes_; }
  const Calculator& registers() const { return window_.calculator(); }
  HeadlessWindow& window() { return window_; }

 private:
  // Declared before window_, so that it exists before and outlives the window whose callback
  // writes to it.
  std::vector<std::string> boxes_;
  HeadlessWindow window_;
};

struct Row {
  const char* keys;
  const char* display;
  std::vector<std::string> boxes;
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by its keys, not by
// its raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.keys; }

class KeySequences : public ::testing::TestWithParam<Row> {};

// Each row starts from a fresh Session. The whole list of boxes is compared, so a box too many,
// one missing or a changed order fails as well.
TEST_P(KeySequences, DisplayAndBoxes) {
  Session s;
  s.Run(GetParam().keys);
  EXPECT_EQ(s.display(), GetParam().display) << GetParam().keys;
  EXPECT_EQ(s.boxes(), GetParam().boxes) << GetParam().keys;
}

// Starts with the closing quote: a row puts "error:'" and the rejected text in front of it.
const std::string kNotAFloat = "' は浮動小数点数ではありません.";
const std::string kOverflow = "error:浮動小数点数のオーバーフロー.";

// Keys work from left to right without precedence: 2 + 3 * 4 is (2 + 3) * 4 = 20. An operator with
// no new number takes the one on display, so 5 + = gives 10. A division by zero shows a notice and
// keeps the dividend, hence 1 / 0 + 2 = 3. After "=" the next operation reads the 15 digits shown,
// so 1 / 3 = * 3 ends in nines, while 1 / 3 * 3 keeps the full double and gives 1.
INSTANTIATE_TEST_SUITE_P(
    OperatorKeys, KeySequences,
    ::testing::Values(
        Row{"7 - 3 =", "4", {}},
        Row{"2 + 3 * 4 =", "20", {}},
        Row{"1 / 0 =", "1", {"notice:出ないよ？"}},
        Row{"1 / 0 + 2 =", "3", {"notice:だめー"}},
        Row{"8 / 0 / 2 =", "4", {"notice:計算できね"}},
        Row{"8 / 0 * 2 =", "16", {"notice:むりー"}},
        Row{"8 / 0 - 2 =", "6", {"notice:あかん"}},
        Row{"5 + =", "10", {}},
        Row{"5 + * 2 =", "20", {}},
        Row{"7 - 3 = =", "4", {}},
        Row{". 5 0 =", "0.5", {}},
        Row{"1 / 3 =", "0.333333333333333", {}},
        Row{"1 / 3 = * 3 =", "0.999999999999999", {}},
        Row{"1 / 3 * 3 =", "1", {}},
        Row{"1 . 1 - 1 - . 1 =", "0", {}},
        Row{"5 / type:-0 =", "5", {"notice:出ないよ？"}},
        Row{"type:2E295 - 1 =", "1", {kOverflow}},
        Row{"type:1+2 =", "1+2", {"error:'1+2" + kNotAFloat}},
        Row{"AC =", "0", {}},
        Row{"+", "0", {}},
        Row{"type:abc =", "abc", {"error:'abc" + kNotAFloat}},
        Row{"type:1e400 + 2 =", "2", {kOverflow}},
        Row{"9 * 9 * 9 * 9 * 9 * 9 * 9 * 9 * 9 * 9 * 9 * 9 * 9 * 9 * 9 * 9 =", "1.85302018885184E15", {}},
        Row{"0 . 1 + 0 . 2 =", "0.3", {}},
        Row{"1 - 0 . 9 =", "0.1", {}},
        Row{"type:1e300 * type:1e300 * 2 =", "2E300", {kOverflow}},
        Row{"type:-5 - 3 =", "-8", {}},
        Row{"AC type: =", "0", {}}));

// A digit key after an operator or "=" starts a new number, even over typed text: + type:12 3
// shows 3. A second point is ignored. In 1 type:1x 2 the digit is appended before the conversion
// fails, so the display keeps 1x2.
INSTANTIATE_TEST_SUITE_P(
    EntryKeys, KeySequences,
    ::testing::Values(
        Row{"1 2 3", "123", {}}, Row{"0 0 5", "5", {}}, Row{"5 0", "50", {}},
        Row{". 5", "0.5", {}}, Row{". 0 5", "0.05", {}}, Row{"0 . 5", "0.5", {}},
        Row{"1 2 . 5 .", "12.5", {}}, Row{". .", "0.", {}}, Row{"5 . 0", "5.0", {}},
        Row{"1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", "111111111111111", {}},
        Row{"1 1 1 1 1 1 1 1 1 1 1 1 1 1", "11111111111111", {}},
        Row{"7 - 3 = 2", "2", {}}, Row{"7 - 3 = .", "0.", {}}, Row{"7 - 3 = 0", "0", {}},
        Row{"+ type:12 3", "3", {}}, Row{"AC .", "0.", {}},
        Row{"1 type:1x 2", "1x2", {"error:'1x2" + kNotAFloat}},
        Row{"type:\u3000 0", "0", {}}, Row{"type:\u3000 =", "\u3000", {"error:'\u3000" + kNotAFloat}}));

// The display emptied by hand: the next key's click leaves it first, which
// puts 0 there, whether the focus was on the display or on a key before.
INSTANTIATE_TEST_SUITE_P(
    ErasedDisplay, KeySequences,
    ::testing::Values(
        Row{"erase", "", {}}, Row{"5 erase", "", {}}, Row{"1 + erase =", "1", {}},
        Row{"1 + 2 erase =", "1", {}}, Row{"1 2 erase 3", "03", {}},
        Row{". 5 erase .", "0", {}}, Row{". 5 erase . 5", "05", {}},
        Row{"erase . 7", "0.7", {}}, Row{"= erase 0", "0", {}}, Row{"erase erase +", "0", {}},
        Row{"8 / 2 erase =", "8", {"notice:出ないよ？"}},
        Row{"type:abc erase =", "0", {}}));

// Expected registers as doubles. A pending_op of 0 means that no operation waits, and point_state
// is 1 once the point key has been used in the number.
struct RegisterRow {
  const char* keys;
  double accumulator, pending_op, entry_value, point_state;
};

void PrintTo(const RegisterRow& r, std::ostream* os) { *os << r.keys; }

class Registers : public ::testing::TestWithParam<RegisterRow> {};

// Compares exactly, without a tolerance: the registers must hold the very double that the literal
// in the row gives.
TEST_P(Registers, HoldWhatTheKeysLeft) {
  Session s;
  s.Run(GetParam().keys);
  const Calculator& r = s.registers();
  EXPECT_EQ(r.Accumulator, GetParam().accumulator) << GetParam().keys;
  EXPECT_EQ(r.PendingOp, GetParam().pending_op) << GetParam().keys;
  EXPECT_EQ(r.EntryValue, GetParam().entry_value) << GetParam().keys;
  EXPECT_EQ(r.PointState, GetParam().point_state) << GetParam().keys;
}

// entry_value is not always the number shown. The 0 key leaves it alone, so 5 0 shows 50 but holds
// 5, and the point key sets it to 1, so 1 2 . 5 . shows 12.5 but holds 1. After a division by zero
// the new operator still becomes pending: 8 / 0 + holds 8 and opAdd.
INSTANTIATE_TEST_SUITE_P(
    AfterKeys, Registers,
    ::testing::Values(
        RegisterRow{"7 - 3 =", 0, 0, 0, 0}, RegisterRow{"1 2 3", 0, 0, 123, 0},
        RegisterRow{"0 0 5", 0, 0, 5, 0}, RegisterRow{"5 0", 0, 0, 5, 0},
        RegisterRow{". 5", 0, 0, 0.5, 1}, RegisterRow{". 0 5", 0, 0, 0.05, 1},
        RegisterRow{"1 2 . 5 .", 0, 0, 1, 1}, RegisterRow{". .", 0, 0, 1, 1},
        RegisterRow{"5 . 0", 0, 0, 1, 1},
        RegisterRow{"1 1 1 1 1 1 1 1 1 1 1 1 1 1 1", 0, 0, 111111111111111.0, 0},
        RegisterRow{"7 - 3 = 2", 0, 0, 2, 0}, RegisterRow{"7 - 3 = .", 0, 0, 1, 1},
        RegisterRow{"+ type:12 3", 0, opAdd, 3, 0},
        RegisterRow{"1 type:1x 2", 0, 0, 1, 0}, RegisterRow{"AC .", 0, 0, 1, 1},
        RegisterRow{"8 / 0 +", 8, opAdd, 0, 0},
        RegisterRow{"5 / type:-0 +", 5, opAdd, 0, 0},
        // The failing key stops at once: Accumulator keeps 2e295 and the
        // subtraction stays pending.
        RegisterRow{"type:2E295 - 1 +", 2e295, opSubtract, 1, 0},
        RegisterRow{"2 + type:1+2 =", 2, opAdd, 0, 0},
        RegisterRow{"2 + 3 type:1e999 *", 2, opAdd, 3, 0},
        RegisterRow{"4 + 5 . 2 AC", 0, 0, 0, 0},
        // Emptying the display changes no register; leaving it only writes 0.
        RegisterRow{"4 + 5 . 2 erase", 4, opAdd, 5.2, 1},
        RegisterRow{"4 + 5 . 2 erase 3", 4, opAdd, 3, 1},
        RegisterRow{"4 * 5 erase -", 0, opSubtract, 0, 0}));

TEST(Calculator, FocusFollowsTheKeys) {
  Session s;
  EXPECT_TRUE(s.window().DisplayFocused()) << "the display has the focus at start";
  for (const char* key : {"1", "0", ".", "="}) {
    s.Run(key);
    EXPECT_FALSE(s.window().DisplayFocused()) << key << " keeps the focus on itself";
  }
  for (const char* key : {"+", "-", "*", "/", "AC"}) {
    // The 5 first takes the focus off the display, so that finding it there afterwards proves that
    // the operator key moved it.
    s.Run("5").Run(key);
    EXPECT_TRUE(s.window().DisplayFocused()) << key << " gives the focus to the display";
  }
}

TEST(Calculator, ErasingFocusesTheDisplay) {
  Session s;
  s.Run("7 erase");
  EXPECT_TRUE(s.window().DisplayFocused()) << "the click into the display takes the focus";
  s.Run("=");
  EXPECT_FALSE(s.window().DisplayFocused());
  EXPECT_EQ(s.display(), "0");
}

// A successful + would hand the focus to the display; the failed conversion ends the key's work
// before that.
TEST(Calculator, ErrorLeavesTheFocusOnTheKey) {
  Session s;
  s.Run("type:abc +");
  EXPECT_FALSE(s.window().DisplayFocused());
  EXPECT_EQ(s.display(), "abc");
}

// AC leaves the display empty and focused, and the 0 is written only when the next key takes the
// focus. No entry is in progress then, so 5 replaces that 0, unlike 1 2 erase 3, which shows 03.
TEST(Calculator, EmptyDisplayBecomesZeroOnlyWhenLeft) {
  Session s;
  s.Run("AC");
  EXPECT_EQ(s.display(), "");
  s.Run("5");
  EXPECT_EQ(s.display(), "5");
  // A blank is text: the display's exit leaves it alone.
  Session blank;
  blank.window().Type(" ");
  blank.Run("+");
  EXPECT_EQ(blank.display(), " ");
  // Asserted, not expected: the next line indexes the first box.
  ASSERT_EQ(blank.boxes().size(), 1u);
  EXPECT_EQ(blank.boxes()[0], "error:' " + kNotAFloat);
}

// The limit counts code page 932 bytes, not characters: twelve digits and a two-byte kana would
// make 14, so the kana is dropped, and of seven kana six fit in 12 bytes.
TEST(Calculator, TypingStopsAtThirteenBytes) {
  struct Case {
    const char* typed;
    const char* display;
  } cases[] = {
      {"12345678901234", "1234567890123"},
      {"123456789012\u3042", "123456789012"},     // a double-byte character would cross the limit
      {"123456789012\u30421", "1234567890121"},  // a later single byte still fits
      {"\u3042\u3044\u3046\u3048\u304A\u304B\u304D", "\u3042\u3044\u3046\u3048\u304A\u304B"},
      {"\u00E9", "?"},                            // no code page 932 form
      {"1\t2\x7F" "3", "123"},                     // control characters type nothing
  };
  for (const Case& c : cases) {
    HeadlessWindow window;
    window.Type(Cp932FromUtf8(c.typed));
    EXPECT_EQ(Utf8FromCp932(window.DisplayText().bytes()), c.display) << c.typed;
  }
}

// Typing that types nothing (control characters only) leaves the selected
// text in place: it is not an erase.
TEST(Calculator, TypingNothingKeepsTheText) {
  for (const char* typed : {"\t", "\x7F\x01"}) {
    Session s;
    s.Run("1 2 +");
    s.window().Type(typed);
    // The unary plus turns the char into an int, so the message shows a control character's code.
    EXPECT_EQ(s.display(), "12") << "typed " << +typed[0];
    EXPECT_TRUE(s.window().DisplayFocused());
  }
}

// The point key writes "." whatever the separator is, so the 5 that follows makes 1.5, which does
// not convert while "," is set.
TEST(Calculator, CommaLocaleRejectsThePointKey) {
  DecimalSeparator = ',';
  Session s;
  s.Run("1 . 5");
  // Restored before the checks, because a failing ASSERT returns at once and would leave the comma
  // set for later tests.
  DecimalSeparator = '.';
  EXPECT_EQ(s.display(), "1.5");
  ASSERT_EQ(s.boxes().size(), 1u);
  EXPECT_EQ(s.boxes()[0], "error:'1.5" + kNotAFloat);
}

}  // namespace
}  // namespace calc
