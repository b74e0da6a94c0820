/*
 * Puts the calculator's keys, display and messages into words for a screen reader, in the language
 * of the translators installed at the time of the call. Key names and descriptions come from one
 * table, with the caption standing in as the name of a key that has no row. Glosses come from a
 * second table searched by the shown text, and from a pattern for the message that opens with a
 * quoted text. Both tables hold English source texts that are translated at each call.
 */
#include "calculator/spoken_names.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <vector>

#include "calc/engine/notices.h"
#include "calc/runtime/error_texts.h"
#include "class_library/cp932_text.h"
#include "class_library/invalid_operation.h"

namespace {

// The keys that are not digits.
struct KeyWords {
  calc::Key key;
  const char* name;
  const char* description;
};

// clang-format off
constexpr KeyWords kKeyWords[] = {
  {calc::Key::Plus,      QT_TRANSLATE_NOOP("SpokenNames", "Plus"),          QT_TRANSLATE_NOOP("SpokenNames", "Adds the next number")},
  {calc::Key::Minus,     QT_TRANSLATE_NOOP("SpokenNames", "Minus"),         QT_TRANSLATE_NOOP("SpokenNames", "Subtracts the next number")},
  {calc::Key::Times,     QT_TRANSLATE_NOOP("SpokenNames", "Times"),         QT_TRANSLATE_NOOP("SpokenNames", "Multiplies by the next number")},
  {calc::Key::Divide,    QT_TRANSLATE_NOOP("SpokenNames", "Divided by"),    QT_TRANSLATE_NOOP("SpokenNames", "Divides by the next number")},
  {calc::Key::Equals,    QT_TRANSLATE_NOOP("SpokenNames", "Equals"),        QT_TRANSLATE_NOOP("SpokenNames", "Shows the result")},
  {calc::Key::AllClear,  QT_TRANSLATE_NOOP("SpokenNames", "All clear"),     QT_TRANSLATE_NOOP("SpokenNames", "Clears the display and the calculation")},
  {calc::Key::Point,     QT_TRANSLATE_NOOP("SpokenNames", "Decimal point"), ""},
};
// clang-format on

// The notices and the error messages, by text, with what they mean. The
// Japanese catalogue gives each gloss as the text itself.
struct Gloss {
  QString text;
  const char* meaning;
};

QString FromCp932(const char* text) { return QStringFromAnsi(calc::AnsiString(text)); }

// Built on the first call and kept from then on. Only the shown texts are converted at that point;
// the meanings stay untranslated, so a translator installed later still takes effect.
const std::vector<Gloss>& Glosses() {
  using calc::DivisionNoticeFor;
  using calc::Key;
  // clang-format off
  static const std::vector<Gloss> glosses = {
    {FromCp932(DivisionNoticeFor(Key::Plus)),     QT_TRANSLATE_NOOP("SpokenNames", "No good! Cannot divide by zero.")},
    {FromCp932(DivisionNoticeFor(Key::Equals)),   QT_TRANSLATE_NOOP("SpokenNames", "No result comes out? Cannot divide by zero.")},
    {FromCp932(DivisionNoticeFor(Key::Times)),    QT_TRANSLATE_NOOP("SpokenNames", "Impossible! Cannot divide by zero.")},
    {FromCp932(DivisionNoticeFor(Key::Minus)),    QT_TRANSLATE_NOOP("SpokenNames", "No way! Cannot divide by zero.")},
    {FromCp932(DivisionNoticeFor(Key::Divide)),   QT_TRANSLATE_NOOP("SpokenNames", "Cannot calculate that: division by zero.")},
    {FromCp932(calc::kOverflowText.text),         QT_TRANSLATE_NOOP("SpokenNames", "Floating-point overflow.")},
    {FromCp932(calc::kZeroDivideText.text),       QT_TRANSLATE_NOOP("SpokenNames", "Floating-point division by zero.")},
    {FromCp932(calc::kInvalidOpText.text),        QT_TRANSLATE_NOOP("SpokenNames", "Invalid floating-point operation.")},
    {QString::fromUtf8(kFocusRefusedText),        QT_TRANSLATE_NOOP("SpokenNames", "Cannot focus a disabled or invisible window.")},
  };
  // clang-format on
  return glosses;
}

// The text that is not a number comes quoted in front of its message.
constexpr char kNotANumberGloss[] =
    QT_TRANSLATE_NOOP("SpokenNames", "'%1' is not a floating-point number.");

QString WithoutFinalPeriod(QString text) {
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

// Null for a key without a row: SpokenKeyName then falls back to the caption, SpokenKeyDescription
// to an empty string.
const KeyWords* WordsFor(calc::Key key) {
  for (const KeyWords& words : kKeyWords)
    if (words.key == key) return &words;
  return nullptr;
}

// A digit's caption, the digit itself, is its name.
QString CaptionOf(calc::Key key) { return QString::fromUtf8(calc::CaptionOfKey(key)); }

// An empty source text, such as the decimal point's description, is answered without asking a
// translator.
QString Translated(const char* text) {
  return *text == '\0' ? QString() : QCoreApplication::translate("SpokenNames", text);
}

}  // namespace

QString SpokenKeyName(calc::Key key) {
  const KeyWords* words = WordsFor(key);
  return words != nullptr ? Translated(words->name) : CaptionOf(key);
}

QString SpokenKeyDescription(calc::Key key) {
  const KeyWords* words = WordsFor(key);
  return words != nullptr ? Translated(words->description) : QString();
}

QString SpokenDisplayName() {
  return QCoreApplication::translate("SpokenNames", "Display");
}

QString SpokenDisplayDescription() {
  return QCoreApplication::translate("SpokenNames", "The number being entered, or the result");
}

QString SpokenWindowDescription() {
  return QCoreApplication::translate("SpokenNames", "Calculator");
}

QString SpokenGloss(const QString& shown) {
  // The rows are compared as they stand, so a row's text has to be stored without the closing
  // period removed here.
  const QString text = WithoutFinalPeriod(shown);
  QString gloss;
  for (const Gloss& row : Glosses())
    if (text == row.text) gloss = Translated(row.meaning);
  // mid(1) drops the message's first character, in whose place the pattern has its own closing
  // quote. The capture is greedy, so a quoted text may itself hold quotes: '1'2' in front of the
  // message yields 1'2. The option lets it span lines, and the escape keeps the message's
  // punctuation literal.
  static const QRegularExpression not_a_number(
      QStringLiteral("^'(.*)'%1$").arg(QRegularExpression::escape(
          FromCp932(calc::kNotAFloatText.text).mid(1))),
      QRegularExpression::DotMatchesEverythingOption);
  if (const QRegularExpressionMatch match = not_a_number.match(text); match.hasMatch())
    gloss = Translated(kNotANumberGloss).arg(match.captured(1));
  // A catalogue that gives the text itself as its gloss makes both sides equal once the period is
  // gone; the empty result keeps the message from being spoken twice.
  return WithoutFinalPeriod(gloss) == text ? QString() : gloss;
}
