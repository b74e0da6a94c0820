// The application's title from the executable's path.
#include <QtTest>

#include "class_library/executable_title.h"

// Checks the title taken from a path: the directory is dropped, the name ends before its first
// period, and the letters after the first are lowered.
class TestExecutableTitle : public QObject {
  Q_OBJECT

 private slots:
  void title_data();
  void title();
};

void TestExecutableTitle::title_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("title");
  QTest::newRow("cut before the first period") << "/opt/bin/SAMPLE.PROG.EXE" << "Sample";
  QTest::newRow("no directory") << "DENTAKU.EXE" << "Dentaku";
  QTest::newRow("no period") << "/usr/bin/dentaku" << "dentaku";
  // The first letter is not raised either: aBC gives abc, not Abc.
  QTest::newRow("first character kept as it is") << "/x/aBC" << "abc";
  QTest::newRow("periods in the directory do not count") << "/a.b/c.d/CALC.x" << "Calc";
  // The name's first period is its first character, so nothing stands before it and the title is
  // empty.
  QTest::newRow("leading period leaves nothing") << "/home/u/.hidden" << "";
  QTest::newRow("non-ASCII letters lowered too") << "/x/ÉCOLE.bin" << "École";
  QTest::newRow("Japanese name") << "/x/電卓.EXE" << "電卓";
}

void TestExecutableTitle::title() {
  QFETCH(QString, path);
  QFETCH(QString, title);
  QCOMPARE(TitleFromExecutablePath(path), title);
}

QTEST_APPLESS_MAIN(TestExecutableTitle)
#include "tst_executable_title.moc"
