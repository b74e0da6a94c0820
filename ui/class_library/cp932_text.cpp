/*
 * Converts between Qt's text and code page 932 by way of UTF-8, and measures and cuts text by its
 * bytes in that code page.
 */
#include "class_library/cp932_text.h"

#include <QList>

#include "calc/runtime/cp932.h"

calc::AnsiString AnsiFromQString(const QString& text) {
  return calc::AnsiString(calc::Cp932FromUtf8(text.toStdString()));
}

QString QStringFromAnsi(const calc::AnsiString& text) {
  return QString::fromStdString(calc::Utf8FromCp932(text.bytes()));
}

int Cp932Length(const QString& text) { return AnsiFromQString(text).Length(); }

QString Cp932FittingPrefix(const QString& text, int room) {
  QString prefix;
  int used = 0;
  // Going by code points keeps surrogate pairs whole. With room 3, "1あ2" reaches 1, 3, then 4
  // bytes, so "1あ" is returned.
  for (const uint code_point : text.toUcs4()) {
    const char32_t ucs4 = code_point;
    const QString character = QString::fromUcs4(&ucs4, 1);
    used += Cp932Length(character);
    if (used > room) break;
    prefix += character;
  }
  return prefix;
}
