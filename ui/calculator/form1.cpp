#include "calculator/form1.h"

#include <QScreen>

#include "calculator/design_font.h"
#include "calculator/layout_scale.h"
#include "calculator/spoken_names.h"
#include "class_library/announcement.h"
#include "class_library/message_dialog.h"

namespace {

// One control of the window, in creation and tab order. Positions and sizes
// are in pixels at 96 pixels per inch, relative to the client area.
struct ControlRow {
  TEdit* TForm1::*edit;      // the display's member, or null
  TButton* TForm1::*button;  // a key's member, or null
  int left, top, width, height;
  const char* caption;  // UTF-8
  int own_font_height;  // 0: the window's font
  void (TForm1::*handler)(TObject* sender);  // the display's OnExit or a key's OnClick
};

constexpr int kBigFont = 19;

// clang-format off
constexpr ControlRow kLayout[] = {
  // display          key                 Left  Top Width Height Caption Font     Event
  {&TForm1::Edit1,  nullptr,            56,  16, 153, 20, "",       0,        &TForm1::Edit1Exit},
  {nullptr, &TForm1::Button1,            8, 168,  75, 25, "+",      kBigFont, &TForm1::Button1Click},
  {nullptr, &TForm1::Button2,          168, 168,  73, 25, "=",      kBigFont, &TForm1::Button2Click},
  {nullptr, &TForm1::Button3,           80, 168,  75, 25, "×",      0,        &TForm1::Button3Click},
  {nullptr, &TForm1::Button4,            8, 192,  75, 25, "-",      kBigFont, &TForm1::Button4Click},
  {nullptr, &TForm1::Button5,           80, 192,  75, 25, "÷",      0,        &TForm1::Button5Click},
  {nullptr, &TForm1::Button6,          168, 200,  73, 25, "AC",     0,        &TForm1::Button6Click},
  {nullptr, &TForm1::Button7,            8,  48,  75, 25, "7",      0,        &TForm1::Button7Click},
  {nullptr, &TForm1::Button8,           88,  48,  75, 25, "8",      0,        &TForm1::Button8Click},
  {nullptr, &TForm1::Button9,          168,  48,  75, 25, "9",      0,        &TForm1::Button9Click},
  {nullptr, &TForm1::Button10,           8,  72,  75, 25, "4",      0,        &TForm1::Button10Click},
  {nullptr, &TForm1::Button11,          88,  72,  75, 25, "5",      0,        &TForm1::Button11Click},
  {nullptr, &TForm1::Button12,         168,  72,  75, 25, "6",      0,        &TForm1::Button12Click},
  {nullptr, &TForm1::Button13,           8,  96,  75, 25, "1",      0,        &TForm1::Button13Click},
  {nullptr, &TForm1::Button14,          88,  96,  75, 25, "2",      0,        &TForm1::Button14Click},
  {nullptr, &TForm1::Button15,         168,  96,  75, 25, "3",      0,        &TForm1::Button15Click},
  {nullptr, &TForm1::Button16,           8, 120, 153, 25, "0",      0,        &TForm1::Button16Click},
  {nullptr, &TForm1::Button17,         168, 120,  75, 25, ".",      0,        &TForm1::Button17Click},
};
// clang-format on

QFont FontOfHeight(int pixels) {
  QFont font(kDesignFontName);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

TForm1::TForm1() {
  SetCaption(QStringLiteral("Form1"));
  setAccessibleDescription(SpokenWindowDescription());
  SetBounds(162, 112, 260, 263);
  LoadLayout();
}

void TForm1::LoadLayout() {
  const LayoutScale scale(qRound(screen()->logicalDotsPerInchY()));
  setFont(FontOfHeight(scale.TextHeight()));

  QWidget* previous = nullptr;
  for (const ControlRow& row : kLayout) {
    QWidget* control = nullptr;
    const TNotifyEvent event = [this, handler = row.handler](TObject* sender) {
      (this->*handler)(sender);
    };
    if (row.edit != nullptr) {
      TEdit* edit = new TEdit(this);
      edit->SetMaxLength(calc::kDisplayMaxBytes);
      edit->OnExit = event;
      edit->setAccessibleName(SpokenDisplayName());
      edit->setAccessibleDescription(SpokenDisplayDescription());
      this->*row.edit = edit;
      control = edit;
    } else {
      TButton* button = new TButton(this);
      button->SetCaption(QString::fromUtf8(row.caption));
      // What a key writes into the display is spoken where the focus stays.
      button->OnClick = AnnouncingDisplayChange(event, Edit1);
      button->setAccessibleName(SpokenKeyName(button->Caption()));
      button->setAccessibleDescription(SpokenKeyDescription(button->Caption()));
      this->*row.button = button;
      control = button;
    }
    control->setGeometry(scale(row.left), scale(row.top), scale(row.width), scale(row.height));
    if (row.own_font_height != 0) control->setFont(FontOfHeight(scale(row.own_font_height)));
    if (previous != nullptr) setTabOrder(previous, control);
    previous = control;
  }
}

void TForm1::Button1Click(TObject*) { calculator_.Plus(); }
void TForm1::Button2Click(TObject*) { calculator_.Equals(); }
void TForm1::Button3Click(TObject*) { calculator_.Times(); }
void TForm1::Button4Click(TObject*) { calculator_.Minus(); }
void TForm1::Button5Click(TObject*) { calculator_.Divide(); }
void TForm1::Edit1Exit(TObject*) { calculator_.DisplayExit(); }
void TForm1::Button6Click(TObject*) { calculator_.AllClear(); }
void TForm1::Button16Click(TObject*) { calculator_.Zero(); }
void TForm1::Button13Click(TObject*) { calculator_.Digit(1); }
void TForm1::Button14Click(TObject*) { calculator_.Digit(2); }
void TForm1::Button15Click(TObject*) { calculator_.Digit(3); }
void TForm1::Button10Click(TObject*) { calculator_.Digit(4); }
void TForm1::Button11Click(TObject*) { calculator_.Digit(5); }
void TForm1::Button12Click(TObject*) { calculator_.Digit(6); }
void TForm1::Button7Click(TObject*) { calculator_.Digit(7); }
void TForm1::Button8Click(TObject*) { calculator_.Digit(8); }
void TForm1::Button9Click(TObject*) { calculator_.Digit(9); }
void TForm1::Button17Click(TObject*) { calculator_.Point(); }

calc::AnsiString TForm1::DisplayText() const { return Edit1->Text(); }
void TForm1::SetDisplayText(const calc::AnsiString& text) { Edit1->SetText(text); }
void TForm1::FocusDisplay() { Edit1->SetFocus(); }
void TForm1::ShowNotice(const calc::AnsiString& text) { ShowMessage(text); }
