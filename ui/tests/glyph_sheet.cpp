// Prints, for the display, a key with its own font, the notice and the error
// box, a hash of the picture of every character of code page 932 shown in
// it: the display and the boxes can show any of them (typed, or quoted in an
// error message). Each picture is the widget's own, as grab() renders it.
//
//   glyph_sheet window      the program's widgets: the window built as at
//                           start-up, then a notice and an error box
//   glyph_sheet reference   widgets in the fonts asked for as the program
//                           asked for them before it chose its window's
//                           family through fontconfig: the design font by
//                           name, with the stand-in as Qt's substitute where
//                           Qt lacks it; the boxes built with no window
//                           before them
//
// Two runs, each in a process of its own (Qt keeps the faces it has loaded),
// print the same lines exactly when every glyph is drawn the same.
#include <QApplication>
#include <QCryptographicHash>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <memory>
#include <set>

#include "calc/runtime/cp932.h"
#include "calculator/design_font.h"
#include "calculator/form1.h"
#include "calculator/layout_scale.h"
#include "calculator/start_up.h"
#include "class_library/application.h"
#include "class_library/button.h"
#include "class_library/edit.h"
#include "class_library/message_dialog.h"

namespace {

// Every character that code page 932 holds, once, in code point order.
std::vector<char32_t> Cp932Characters() {
  std::set<char32_t> characters;
  auto take = [&](const std::string& bytes) {
    const QString text = QString::fromStdString(calc::Utf8FromCp932(bytes));
    const QList<uint> code_points = text.toUcs4();
    if (code_points.size() != 1 || code_points[0] == 0xFFFD) return;
    if (code_points[0] == u'?' && bytes != "?") return;  // not held: became "?"
    characters.insert(code_points[0]);
  };
  for (int b = 0x20; b <= 0xFF; ++b) take(std::string(1, static_cast<char>(b)));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) take({static_cast<char>(lead), static_cast<char>(trail)});
  }
  return {characters.begin(), characters.end()};
}

template <class Widget>
void PrintSheet(const char* name, Widget* widget, const std::vector<char32_t>& characters) {
  const QFontInfo info(widget->font());
  std::printf("%s drawn in \"%s\", %d pixels\n", name, qPrintable(info.family()), info.pixelSize());
  widget->setText(QString());
  const QImage blank = widget->grab().toImage();
  int drawn = 0;
  for (const char32_t character : characters) {
    widget->setText(QString::fromUcs4(&character, 1));
    const QImage picture = widget->grab().toImage();
    drawn += picture != blank;
    const QByteArray bits(reinterpret_cast<const char*>(picture.constBits()),
                          picture.sizeInBytes());
    std::printf("%s U+%04X %s\n", name, static_cast<unsigned>(character),
                QCryptographicHash::hash(bits, QCryptographicHash::Md5).toHex().constData());
  }
  std::printf("%s drew %d of %zu characters\n", name, drawn, characters.size());
}

// The widgets of the display and of "+" (a key with a font of its own).
struct WindowWidgets {
  TEdit* display;
  TButton* key;
};

WindowWidgets ProgramWindow(std::unique_ptr<QWidget>& owner) {
  PrepareApplication();
  auto* form = new TForm1;
  owner.reset(form);
  return {form->Edit1, form->Button1};
}

WindowWidgets ReferenceWindow(std::unique_ptr<QWidget>& owner) {
  if (!QFontDatabase::hasFamily(kDesignFontName))
    QFont::insertSubstitution(kDesignFontName, kStandInFontName);
  const LayoutScale scale(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
  auto font_of_height = [](int pixels) {
    QFont font(kDesignFontName);
    font.setPixelSize(pixels);
    return font;
  };
  owner = std::make_unique<QWidget>();
  owner->setFont(font_of_height(scale.TextHeight()));
  WindowWidgets widgets{new TEdit(owner.get()), new TButton(owner.get())};
  for (const Form1Control& row : TForm1::Layout()) {
    QWidget* widget = row.edit != nullptr              ? static_cast<QWidget*>(widgets.display)
                      : row.button == &TForm1::Button1 ? widgets.key
                                                       : nullptr;
    if (widget == nullptr) continue;
    widget->setGeometry(scale(row.left), scale(row.top), scale(row.width), scale(row.height));
    if (row.own_font_height != 0) widget->setFont(font_of_height(scale(row.own_font_height)));
  }
  return widgets;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::string(argv[1]) != "window" && std::string(argv[1]) != "reference")) {
    std::fprintf(stderr, "usage: glyph_sheet window|reference\n");
    return 2;
  }
  TApplication application(argc, argv);
  std::unique_ptr<QWidget> window;
  const WindowWidgets widgets =
      std::string(argv[1]) == "window" ? ProgramWindow(window) : ReferenceWindow(window);
  const std::vector<char32_t> characters = Cp932Characters();
  PrintSheet("display", widgets.display, characters);
  PrintSheet("key", widgets.key, characters);
  TMessageForm notice(QStringLiteral("Form1"), QStringLiteral("x"));
  PrintSheet("notice", const_cast<QLabel*>(notice.Message()), characters);
  QMessageBox error(QMessageBox::Critical, QStringLiteral("Form1"), QStringLiteral("x"),
                    QMessageBox::Ok);
  PrintSheet("error", error.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")), characters);
  return 0;
}
