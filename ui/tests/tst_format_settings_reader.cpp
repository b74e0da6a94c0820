// The decimal and thousands separators, taken from the user's locale at
// start-up and again when Qt reports a change of locale.
#include "calc/runtime/format_settings.h"
#include "platform/format_settings_reader.h"
#include "tests/support/form_fixture.h"
#include "tests/support/ui_test_main.h"

// Checks which characters end up in calc::DecimalSeparator and calc::ThousandSeparator, two
// globals shared by the whole process. The fixture starts a form before each test, and
// SwitchLocale() changes LC_ALL and then sends the application object the event that makes it read
// the locale again. The start-up values have to be recorded before the first switch, since later
// tests overwrite both globals. Cleaning up switches back to the recorded locale, so that one
// test's separators do not carry over into the next.
class TestFormatSettingsReader : public FormFixture {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init() { StartForm(); }
  void cleanup();

  void startUpReadsTheUserLocale();
  void localeChangeReadsThemAgain_data();
  void localeChangeReadsThemAgain();
  void onlyASingleAsciiCharacterIsTaken_data();
  void onlyASingleAsciiCharacterIsTaken();
  void theWindowCalculatesWithTheCommaLocale();

 private:
  static void SwitchLocale(const QByteArray& locale);

  QByteArray start_up_separators;
  QByteArray start_up_locale;
};

// Before any test changes them: the separators as the application object
// read them when it was created.
void TestFormatSettingsReader::initTestCase() {
  // The empty QByteArray makes + append characters; the two chars alone would be added as
  // integers.
  start_up_separators = QByteArray() + calc::DecimalSeparator + calc::ThousandSeparator;
  start_up_locale = qgetenv("LC_ALL");
}

void TestFormatSettingsReader::cleanup() {
  SwitchLocale(start_up_locale);
  EndForm();
}

void TestFormatSettingsReader::SwitchLocale(const QByteArray& locale) {
  // The variable must change before the event goes out: sendEvent() runs the receiver's handler
  // before it returns, so callers can compare the separators straight away.
  qputenv("LC_ALL", locale);
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
}

// The test runs once a locale; ctest says which separators that locale has.
void TestFormatSettingsReader::startUpReadsTheUserLocale() {
  const QByteArray expected = qgetenv("EXPECTED_SEPARATORS");
  // An unset variable gives an empty array and fails here too.
  QVERIFY2(expected.size() == 2, "ctest gives EXPECTED_SEPARATORS, decimal then thousands");
  QCOMPARE(start_up_separators, expected);
}

void TestFormatSettingsReader::localeChangeReadsThemAgain_data() {
  QTest::addColumn<QByteArray>("locale");
  QTest::addColumn<char>("decimal");
  QTest::addColumn<char>("thousands");
  QTest::newRow("de_DE.UTF-8") << QByteArray("de_DE.UTF-8") << ',' << '.';
  // The locale has no thousands separator to offer, so the ',' expected here is the fallback.
  QTest::newRow("C.UTF-8: no thousands separator") << QByteArray("C.UTF-8") << '.' << ',';
  QTest::newRow("a locale that does not exist") << QByteArray("xx_XX.UTF-8") << '.' << ',';
}

void TestFormatSettingsReader::localeChangeReadsThemAgain() {
  QFETCH(QByteArray, locale);
  QFETCH(char, decimal);
  QFETCH(char, thousands);
  // Start from the other separator, so that nothing passes by standing still.
  calc::DecimalSeparator = decimal == ',' ? '.' : ',';
  calc::ThousandSeparator = thousands == ',' ? '.' : ',';
  SwitchLocale(locale);
  QCOMPARE(calc::DecimalSeparator, decimal);
  QCOMPARE(calc::ThousandSeparator, thousands);
}

void TestFormatSettingsReader::onlyASingleAsciiCharacterIsTaken_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<char>("taken");
  QTest::newRow("comma") << QByteArray(",") << ',';
  QTest::newRow("apostrophe") << QByteArray("'") << '\'';
  QTest::newRow("empty") << QByteArray("") << '#';
  QTest::newRow("two characters") << QByteArray(",,") << '#';
  QTest::newRow("narrow no-break space, three bytes") << QByteArray("\xE2\x80\xAF") << '#';
  // One byte long but above 0x7F, so a check of the length alone would wrongly take it.
  QTest::newRow("Latin-1 byte") << QByteArray("\xA0") << '#';
}

void TestFormatSettingsReader::onlyASingleAsciiCharacterIsTaken() {
  QFETCH(QByteArray, text);
  QFETCH(char, taken);
  QCOMPARE(OneCharSeparator(text.constData(), '#'), taken);
  QCOMPARE(OneCharSeparator(nullptr, '#'), '#');
}

void TestFormatSettingsReader::theWindowCalculatesWithTheCommaLocale() {
  // The form is already open, so its keys must use the separators of the moment: 1,5 + 1,25 gives
  // 2,75.
  SwitchLocale("de_DE.UTF-8");
  ReplaceDisplayByTyping(QStringLiteral("1,5"));
  Click(form->Button1);  // +
  ReplaceDisplayByTyping(QStringLiteral("1,25"));
  Click(form->Button2);  // =
  QCOMPARE(form->Edit1->text(), QStringLiteral("2,75"));

  // The point is no separator there.
  ReplaceDisplayByTyping(QStringLiteral("2.5"));
  Click(form->Button2);
  const QList<ModalBoxes::Box> seen = boxes->Take();
  QCOMPARE(seen.size(), 1);
  QCOMPARE(seen[0].text, QStringLiteral("'2.5' は浮動小数点数ではありません."));
}

DENTAKU_UI_TEST_MAIN(TestFormatSettingsReader)
#include "tst_format_settings_reader.moc"
