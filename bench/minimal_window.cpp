// The yardstick for the calculator's start-up: the least a Qt Widgets program
// does to show the same controls. A window with one QLineEdit and seventeen
// QPushButtons at the calculator's positions and sizes, with its captions, in
// Qt's default font, shown at once. No engine, no font of its own.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

struct Key {
  int left, top, width, height;
  const char* caption;
};

constexpr Key kKeys[] = {
    {8, 168, 75, 25, "+"},  {168, 168, 73, 25, "="}, {80, 168, 75, 25, "×"},
    {8, 192, 75, 25, "-"},  {80, 192, 75, 25, "÷"},  {168, 200, 73, 25, "AC"},
    {8, 48, 75, 25, "7"},   {88, 48, 75, 25, "8"},   {168, 48, 75, 25, "9"},
    {8, 72, 75, 25, "4"},   {88, 72, 75, 25, "5"},   {168, 72, 75, 25, "6"},
    {8, 96, 75, 25, "1"},   {88, 96, 75, 25, "2"},   {168, 96, 75, 25, "3"},
    {8, 120, 153, 25, "0"}, {168, 120, 75, 25, "."},
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal window"));
  window.setGeometry(162, 112, 252, 236);
  auto* edit = new QLineEdit(&window);
  edit->setGeometry(56, 16, 153, 20);
  for (const Key& key : kKeys) {
    auto* button = new QPushButton(QString::fromUtf8(key.caption), &window);
    button->setGeometry(key.left, key.top, key.width, key.height);
  }
  window.show();
  return application.exec();
}
