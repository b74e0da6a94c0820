// The display's text between Qt strings and code page 932 bytes.
#include <QtTest>

#include "class_library/cp932_text.h"

// Checks the conversion between Qt strings and code page 932 bytes both ways, the byte count of a
// string, and the longest prefix that fits a given number of bytes. Characters that the code page
// lacks get a test of their own, because they become ? and cannot make the round trip.
class TestCp932Text : public QObject {
  Q_OBJECT

 private slots:
  void roundTrip_data();
  void roundTrip();
  void unconvertibleCharactersBecomeQuestionMarks();
  void fittingPrefix_data();
  void fittingPrefix();
};

void TestCp932Text::roundTrip_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("bytes");
  QTest::newRow("empty") << "" << QByteArray();
  QTest::newRow("number") << "-1.5E-3" << QByteArray("-1.5E-3");
  QTest::newRow("times and divide") << "×÷" << QByteArray("\x81~\x81\x80");
  QTest::newRow("full-width space and minus") << "　－" << QByteArray("\x81\x40\x81\x7C");
  // The second byte of a double-byte character can look like ASCII: ー ends in [, 計 in v and 算 in
  // Z.
  QTest::newRow("kana and kanji") << "だめー計算" << QByteArray("\x82\xBE\x82\xDF\x81[\x8Cv\x8EZ");
}

void TestCp932Text::roundTrip() {
  QFETCH(QString, text);
  QFETCH(QByteArray, bytes);
  QCOMPARE(QByteArray::fromStdString(AnsiFromQString(text).bytes()), bytes);
  QCOMPARE(QStringFromAnsi(calc::AnsiString(bytes.toStdString())), text);
  QCOMPARE(Cp932Length(text), bytes.size());
}

void TestCp932Text::unconvertibleCharactersBecomeQuestionMarks() {
  QCOMPARE(QByteArray::fromStdString(AnsiFromQString(QStringLiteral("1€2")).bytes()),
           QByteArray("1?2"));
  QCOMPARE(QByteArray::fromStdString(AnsiFromQString(QStringLiteral("a😀b")).bytes()),
           QByteArray("a?b"));
  QCOMPARE(Cp932Length(QStringLiteral("😀")), 1);
}

void TestCp932Text::fittingPrefix_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("room");
  QTest::addColumn<QString>("prefix");
  QTest::newRow("all fits") << "123" << 3 << "123";
  QTest::newRow("cut") << "12345" << 3 << "123";
  // The 1 takes one of the two bytes and ２ needs two, so the prefix ends there; the 3 is not
  // pulled forward into the free byte.
  QTest::newRow("double-byte does not split") << "1２3" << 2 << "1";
  QTest::newRow("double-byte fits exactly") << "1２3" << 3 << "1２";
  QTest::newRow("no room") << "1" << 0 << "";
  QTest::newRow("less than no room") << "1" << -4 << "";
  // The prefix keeps the original character, both halves of it, though it is counted as the single
  // byte of its question mark.
  QTest::newRow("surrogate pair counts one byte") << "😀1" << 1 << "😀";
}

void TestCp932Text::fittingPrefix() {
  QFETCH(QString, text);
  QFETCH(int, room);
  QFETCH(QString, prefix);
  QCOMPARE(Cp932FittingPrefix(text, room), prefix);
}

QTEST_APPLESS_MAIN(TestCp932Text)
#include "tst_cp932_text.moc"
