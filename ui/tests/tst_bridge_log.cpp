// The program's log under a screen reader: the AT-SPI bridge's warnings for a
// question about an object that is gone, a label's text event, an event Qt
// does not send and the program's bus address Qt does not give are kept out
// by the filter that the application object puts in front of the log
// (DENTAKU_WITHOUT_QT_WORKAROUNDS leaves it off, and the warnings come);
// every other message, of that category or another, of that text in another
// category or at another level, still comes through.
#include <QtTest>

#include "class_library/application.h"
#include "platform/qt_faults.h"
#include "platform/quiet_bridge_misses.h"

namespace {

// The log the program writes to: the handler in place before the
// application object, which records while a test listens.
QtMessageHandler g_stderr = nullptr;
bool g_recording = false;
QStringList g_logged;

void ProgramLog(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (!g_recording) return g_stderr(type, context, text);
  g_logged << QLatin1String(context.category ? context.category : "") + QLatin1String(": ") + text;
}

// The handler the application object left in front of that log.
QtMessageHandler g_program_handler = nullptr;

QtMessageHandler CurrentHandler() {
  const QtMessageHandler current = qInstallMessageHandler(nullptr);
  qInstallMessageHandler(current);
  return current;
}

// What reaches the program's log of the messages `log` gives, with the
// program's handler in place of the test's own.
template <typename Log>
QStringList ProgramLogOf(Log log) {
  g_logged.clear();
  g_recording = true;
  const QtMessageHandler test_log = qInstallMessageHandler(g_program_handler);
  log();
  qInstallMessageHandler(test_log);
  g_recording = false;
  return g_logged;
}

// The message as Qt's bridge gives it: the category's name in the context,
// the path quoted by QDebug.
void Log(const QByteArray& category, QtMsgType type, const QString& text) {
  QMessageLogger logger(__FILE__, __LINE__, Q_FUNC_INFO, category.constData());
  if (type == QtWarningMsg)
    logger.warning().noquote() << text;
  else
    logger.critical().noquote() << text;
}

const QString kMiss =
    QStringLiteral("Could not find accessible on path: \"/org/a11y/atspi/accessible/2147483673\"");

}  // namespace

class TestBridgeLog : public QObject {
  Q_OBJECT

 private slots:
  void theProgramFiltersItsLog();
  void onlyTheBridgesMissesAreDropped_data();
  void onlyTheBridgesMissesAreDropped();
  void theBridgesOwnWordingIsTheOneDropped();
};

// The filter stands in front of the log as the program runs, once however
// often it is asked for, and not at all with the workarounds off.
void TestBridgeLog::theProgramFiltersItsLog() {
  QCOMPARE(g_program_handler != ProgramLog, !QtWorkaroundsOff());
  const QStringList logged = ProgramLogOf([] {
    QuietBridgeMisses();
    QVERIFY(CurrentHandler() == g_program_handler);
    qWarning("after a second call");
  });
  QCOMPARE(logged, QStringList{QStringLiteral("default: after a second call")});
}

void TestBridgeLog::onlyTheBridgesMissesAreDropped_data() {
  QTest::addColumn<QByteArray>("category");
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("dropped");
  const QByteArray atspi = "qt.accessibility.atspi";
  QTest::newRow("miss") << atspi << int(QtWarningMsg) << kMiss << true;
  QTest::newRow("another miss") << atspi << int(QtWarningMsg)
                                << QStringLiteral("Could not find accessible on path: \"/x\"") << true;
  QTest::newRow("label's text event") << atspi << int(QtWarningMsg)
                                      << QStringLiteral("Received text event for invalid interface.")
                                      << true;
  QTest::newRow("subscription Qt does not send")
      << atspi << int(QtWarningMsg)
      << QStringLiteral("Subscription string not handled: \"Window:Destroy:\"") << true;
  QTest::newRow("bus address Qt does not give")
      << atspi << int(QtWarningMsg)
      << QStringLiteral("AtSpiAdaptor::applicationInterface does not implement "
                        "\"GetApplicationBusAddress\" \"/org/a11y/atspi/accessible/root\"")
      << true;
  QTest::newRow("other method Qt does not implement")
      << atspi << int(QtWarningMsg)
      << QStringLiteral("AtSpiAdaptor::applicationInterface does not implement \"GetLocale\" "
                        "\"/org/a11y/atspi/accessible/root\"")
      << false;
  QTest::newRow("bridge's other warning")
      << atspi << int(QtWarningMsg)
      << QStringLiteral("Could not connect to the accessibility bus") << false;
  QTest::newRow("text event, other category")
      << QByteArray("qt.widgets") << int(QtWarningMsg)
      << QStringLiteral("Received text event for invalid interface.") << false;
  QTest::newRow("miss, critical") << atspi << int(QtCriticalMsg) << kMiss << false;
  QTest::newRow("miss text, other category") << QByteArray("qt.qpa.xcb") << int(QtWarningMsg)
                                             << kMiss << false;
  QTest::newRow("miss text, default category") << QByteArray("default") << int(QtWarningMsg)
                                               << kMiss << false;
  QTest::newRow("miss inside another text") << atspi << int(QtWarningMsg)
                                            << QStringLiteral("Note: ") + kMiss << false;
}

void TestBridgeLog::onlyTheBridgesMissesAreDropped() {
  QFETCH(QByteArray, category);
  QFETCH(int, type);
  QFETCH(QString, text);
  QFETCH(bool, dropped);
  const QString line = QString::fromLatin1(category) + QLatin1String(": ") + text;
  const QStringList logged = ProgramLogOf([&] { Log(category, QtMsgType(type), text); });
  const bool kept = !dropped || QtWorkaroundsOff();
  QCOMPARE(logged, kept ? QStringList{line} : QStringList{});
}

// The bridge's own macro and category object, as its source has them.
void TestBridgeLog::theBridgesOwnWordingIsTheOneDropped() {
  static const QLoggingCategory bridge("qt.accessibility.atspi");
  const QStringList logged = ProgramLogOf([] {
    qCWarning(bridge) << "Could not find accessible on path:"
                      << QStringLiteral("/org/a11y/atspi/accessible/2147483672");
    qCWarning(bridge) << "Received text event for invalid interface.";
    qCWarning(bridge) << "Subscription string not handled:" << QStringLiteral("Window:Destroy:");
    qCWarning(bridge) << "Unknown property:" << QStringLiteral("Window:Destroy:");
  });
  QStringList expected{
      QStringLiteral("qt.accessibility.atspi: Unknown property: \"Window:Destroy:\"")};
  if (QtWorkaroundsOff())
    expected = QStringList{
        QStringLiteral("qt.accessibility.atspi: Could not find accessible on path: "
                       "\"/org/a11y/atspi/accessible/2147483672\""),
        QStringLiteral("qt.accessibility.atspi: Received text event for invalid interface."),
        QStringLiteral("qt.accessibility.atspi: Subscription string not handled: "
                       "\"Window:Destroy:\""),
        expected.front()};
  QCOMPARE(logged, expected);
}

// The program's log first, then the application object as the program makes
// it, then the tests.
int main(int argc, char** argv) {
  g_stderr = qInstallMessageHandler(ProgramLog);
  TApplication application(argc, argv);
  g_program_handler = CurrentHandler();
  TestBridgeLog test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_bridge_log.moc"
