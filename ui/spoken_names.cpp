/*
 * Finds a key's caption in one small table and translates the words beside it on each call, so the
 * answer follows the translators installed at that moment. A caption that the table lacks serves
 * as its own name and gets no description.
 */
#include "spoken_names.h"

#include <QCoreApplication>

namespace {

// The keys that are not digits, by caption (UTF-8).
struct KeyWords {
  // Must equal the key's caption exactly: "×" is the multiplication sign, and a letter x would not
  // be found.
  const char* caption;
  const char* name;
  const char* description;
};

// clang-format off
constexpr KeyWords kKeyWords[] = {
  {"+",  QT_TRANSLATE_NOOP("SpokenNames", "Plus"),          QT_TRANSLATE_NOOP("SpokenNames", "Adds the next number")},
  {"-",  QT_TRANSLATE_NOOP("SpokenNames", "Minus"),         QT_TRANSLATE_NOOP("SpokenNames", "Subtracts the next number")},
  {"×",  QT_TRANSLATE_NOOP("SpokenNames", "Times"),         QT_TRANSLATE_NOOP("SpokenNames", "Multiplies by the next number")},
  {"÷",  QT_TRANSLATE_NOOP("SpokenNames", "Divided by"),    QT_TRANSLATE_NOOP("SpokenNames", "Divides by the next number")},
  {"=",  QT_TRANSLATE_NOOP("SpokenNames", "Equals"),        QT_TRANSLATE_NOOP("SpokenNames", "Shows the result")},
  {"AC", QT_TRANSLATE_NOOP("SpokenNames", "All clear"),     QT_TRANSLATE_NOOP("SpokenNames", "Clears the display and the calculation")},
  {".",  QT_TRANSLATE_NOOP("SpokenNames", "Decimal point"), ""},
};
// clang-format on

const KeyWords* WordsFor(const QString& caption) {
  for (const KeyWords& words : kKeyWords)
    if (caption == QString::fromUtf8(words.caption)) return &words;
  return nullptr;
}

// The context must be the one in the table's QT_TRANSLATE_NOOP marks, or the lookup finds no
// translation and gives back the English text. Empty text never reaches the catalogue.
QString Translated(const char* text) {
  return *text == '\0' ? QString() : QCoreApplication::translate("SpokenNames", text);
}

}  // namespace

QString SpokenKeyName(const QString& caption) {
  const KeyWords* words = WordsFor(caption);
  // "+" gives the translation of "Plus", while "7" is not in the table and comes back as "7".
  return words != nullptr ? Translated(words->name) : caption;
}

QString SpokenKeyDescription(const QString& caption) {
  const KeyWords* words = WordsFor(caption);
  return words != nullptr ? Translated(words->description) : QString();
}

QString SpokenDisplayName() {
  return QCoreApplication::translate("SpokenNames", "Display");
}

QString SpokenDisplayDescription() {
  return QCoreApplication::translate("SpokenNames", "The number being entered, or the result");
}
