// Scaling the layout to the screen's resolution.
#include <QtTest>

#include "calculator/layout_scale.h"

class TestLayoutScale : public QObject {
  Q_OBJECT

 private slots:
  void scale_data();
  void scale();
};

// The window's font grows with the resolution; every position and size, and
// the keys' 19-pixel font, with the ratio of the font's heights.
void TestLayoutScale::scale_data() {
  QTest::addColumn<int>("pixels_per_inch");
  QTest::addColumn<int>("text_height");
  QTest::addColumn<int>("left_168");
  QTest::addColumn<int>("width_75");
  QTest::addColumn<int>("font_19");
  QTest::newRow("96: as designed") << 96 << 12 << 168 << 75 << 19;
  QTest::newRow("120") << 120 << 15 << 210 << 94 << 24;
  QTest::newRow("144") << 144 << 18 << 252 << 113 << 29;
  QTest::newRow("192") << 192 << 24 << 336 << 150 << 38;
  QTest::newRow("72") << 72 << 9 << 126 << 56 << 14;
  QTest::newRow("100: 12.5 rounds up") << 100 << 13 << 182 << 81 << 21;
}

void TestLayoutScale::scale() {
  QFETCH(int, pixels_per_inch);
  QFETCH(int, text_height);
  QFETCH(int, left_168);
  QFETCH(int, width_75);
  QFETCH(int, font_19);
  const LayoutScale scale(pixels_per_inch);
  QCOMPARE(scale.TextHeight(), text_height);
  QCOMPARE(scale(168), left_168);
  QCOMPARE(scale(75), width_75);
  QCOMPARE(scale(19), font_19);
  QCOMPARE(scale(0), 0);
}

QTEST_APPLESS_MAIN(TestLayoutScale)
#include "tst_layout_scale.moc"
