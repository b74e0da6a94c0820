/*
 * Builds the calculator's window from one table and joins its controls to the engine. The
 * constructor walks the table row by row, creating each control, storing it in the member the row
 * names, and giving it its scaled place, font, spoken names and event handler. A click then runs
 * through a wrapper that announces the display's change to the row's handler, which makes one call
 * on calculator_. The functions at the end give access to the display's text and focus and show
 * notices. The display's row has to come first, because the button rows use Edit1 while they are
 * being built.
 */
#include "calculator/form1.h"

#include <QScreen>

#include "calculator/application_font_scope.h"
#include "calculator/design_font.h"
#include "calculator/layout_scale.h"
#include "calculator/spoken_names.h"
#include "class_library/announcement.h"
#include "class_library/message_dialog.h"

namespace {

using calc::Key;

// In the table's design units, so it goes through LayoutScale like the positions do. A 0 in the
// Font column sets no font, and the control keeps the form's.
constexpr int kBigFont = 19;

// clang-format off
constexpr Form1Control kLayout[] = {
  // Name     Display          Button              Key              Left  Top Width Ht Font      Event
  {"Edit1",    &TForm1::Edit1,  nullptr,            std::nullopt,     56,  16, 153, 20, 0,        &TForm1::Edit1Exit},
  {"Button1",  nullptr,         &TForm1::Button1,   Key::Plus,         8, 168,  75, 25, kBigFont, &TForm1::Button1Click},
  {"Button2",  nullptr,         &TForm1::Button2,   Key::Equals,     168, 168,  73, 25, kBigFont, &TForm1::Button2Click},
  {"Button3",  nullptr,         &TForm1::Button3,   Key::Times,       80, 168,  75, 25, 0,        &TForm1::Button3Click},
  {"Button4",  nullptr,         &TForm1::Button4,   Key::Minus,        8, 192,  75, 25, kBigFont, &TForm1::Button4Click},
  {"Button5",  nullptr,         &TForm1::Button5,   Key::Divide,      80, 192,  75, 25, 0,        &TForm1::Button5Click},
  {"Button6",  nullptr,         &TForm1::Button6,   Key::AllClear,   168, 200,  73, 25, 0,        &TForm1::Button6Click},
  {"Button7",  nullptr,         &TForm1::Button7,   Key::Digit7,       8,  48,  75, 25, 0,        &TForm1::Button7Click},
  {"Button8",  nullptr,         &TForm1::Button8,   Key::Digit8,      88,  48,  75, 25, 0,        &TForm1::Button8Click},
  {"Button9",  nullptr,         &TForm1::Button9,   Key::Digit9,     168,  48,  75, 25, 0,        &TForm1::Button9Click},
  {"Button10", nullptr,         &TForm1::Button10,  Key::Digit4,       8,  72,  75, 25, 0,        &TForm1::Button10Click},
  {"Button11", nullptr,         &TForm1::Button11,  Key::Digit5,      88,  72,  75, 25, 0,        &TForm1::Button11Click},
  {"Button12", nullptr,         &TForm1::Button12,  Key::Digit6,     168,  72,  75, 25, 0,        &TForm1::Button12Click},
  {"Button13", nullptr,         &TForm1::Button13,  Key::Digit1,       8,  96,  75, 25, 0,        &TForm1::Button13Click},
  {"Button14", nullptr,         &TForm1::Button14,  Key::Digit2,      88,  96,  75, 25, 0,        &TForm1::Button14Click},
  {"Button15", nullptr,         &TForm1::Button15,  Key::Digit3,     168,  96,  75, 25, 0,        &TForm1::Button15Click},
  {"Button16", nullptr,         &TForm1::Button16,  Key::Digit0,       8, 120, 153, 25, 0,        &TForm1::Button16Click},
  {"Button17", nullptr,         &TForm1::Button17,  Key::Point,      168, 120,  75, 25, 0,        &TForm1::Button17Click},
};
// clang-format on

// Every button is one of the calculator's keys, and every key has one button:
// a key can then be found by its button and a button by its key.
constexpr bool EachKeyHasOneButton() {
  std::size_t buttons = 0;
  for (const Form1Control& row : kLayout) {
    if (row.button == nullptr) continue;
    // LoadLayout reads *row.key for every button without a test and relies on this.
    if (!row.key) return false;
    for (const Form1Control& other : kLayout)
      if (&other != &row && other.key == row.key) return false;
    ++buttons;
  }
  // Distinct keys alone would let a key go without a button; the count rules that out. The table
  // has 17 button rows, so dropping one, or adding a caption without a row, stops the build.
  return buttons == std::size(calc::kKeyCaptions);
}
static_assert(EachKeyHasOneButton());

// The height is set in pixels, not points: callers have already scaled it, and Qt would scale
// points by the screen's resolution once more.
QFont FontOfHeight(int pixels) {
  QFont font(WindowFontFamily());
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

TForm1::TForm1() {
  SetCaption(QStringLiteral("Form1"));
  setAccessibleDescription(SpokenWindowDescription());
  SetBounds(kBounds);
  LoadLayout();
}

void TForm1::LoadLayout() {
  const LayoutScale scale(qRound(screen()->logicalDotsPerInchY()));
  // Set before any control is made: the display is built under font(), and controls without a
  // height of their own take this font from the form.
  setFont(FontOfHeight(scale.TextHeight()));

  QWidget* previous = nullptr;
  for (const Form1Control& row : kLayout) {
    QWidget* control = nullptr;
    // The handler is copied out of the row and bound to this form, giving edits and buttons the
    // same kind of event from a pointer to member.
    const TNotifyEvent event = [this, handler = row.handler](TObject* sender) {
      (this->*handler)(sender);
    };
    if (row.edit != nullptr) {
      TEdit* edit = nullptr;
      {
        // The inner block ends the scope as soon as the edit is built, so the application's own
        // font is back before the buttons are made.
        const ApplicationFontScope first_layout(font());
        edit = new TEdit(this);
      }
      edit->SetMaxLength(calc::kDisplayMaxBytes);
      edit->OnExit = event;
      // What an input method commits is spoken once, as a key's result is.
      edit->OnInputMethodCommit = AnnouncingDisplayText(edit);
      edit->setAccessibleName(SpokenDisplayName());
      edit->setAccessibleDescription(SpokenDisplayDescription());
      // Must be set before the first button row, which passes Edit1 to AnnouncingDisplayChange. A
      // button placed above the display in the table would pass a pointer not yet set.
      this->*row.edit = edit;
      control = edit;
    } else {
      TButton* button = new TButton(this);
      button->SetCaption(QString::fromUtf8(calc::CaptionOfKey(*row.key)));
      // What a key writes into the display is spoken where the focus stays.
      button->OnClick = AnnouncingDisplayChange(event, Edit1);
      button->setAccessibleName(SpokenKeyName(*row.key));
      button->setAccessibleDescription(SpokenKeyDescription(*row.key));
      this->*row.button = button;
      control = button;
    }
    control->setGeometry(scale(row.left), scale(row.top), scale(row.width), scale(row.height));
    if (row.own_font_height != 0) control->setFont(FontOfHeight(scale(row.own_font_height)));
    // Tab moves in the table's order, not by place on the screen: from Edit1 to "+", "=" and "×",
    // and to the digits only later. Moving a row changes the keyboard's path.
    if (previous != nullptr) setTabOrder(previous, control);
    previous = control;
  }
}

std::span<const Form1Control> TForm1::Layout() { return kLayout; }

// Relies on each row naming either an edit or a button, and on LoadLayout having filled the
// members.
QWidget* TForm1::Control(const Form1Control& row) const {
  if (row.edit != nullptr) return this->*row.edit;
  return this->*row.button;
}

TButton* TForm1::KeyButton(calc::Key key) const {
  // The display's row has no key, and an empty optional equals no key, so its null button pointer
  // is never followed.
  for (const Form1Control& row : kLayout)
    if (row.key == key) return this->*row.button;
  return nullptr;
}

// The button's number is not its digit: Button13 enters 1 and Button10 enters 4. The static_assert
// checks the Key column only, so a row's key and its handler must be kept in step by hand.
void TForm1::Button1Click(TObject*) { calculator_.Plus(); }
void TForm1::Button2Click(TObject*) { calculator_.Equals(); }
void TForm1::Button3Click(TObject*) { calculator_.Times(); }
void TForm1::Button4Click(TObject*) { calculator_.Minus(); }
void TForm1::Button5Click(TObject*) { calculator_.Divide(); }
// The one handler that no key triggers: it is the display's OnExit, run when the display is left.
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

// Read from the control at each call, with no copy kept in the form, so text the user typed counts
// as much as text set by SetDisplayText.
calc::AnsiString TForm1::DisplayText() const { return Edit1->Text(); }
void TForm1::SetDisplayText(const calc::AnsiString& text) { Edit1->SetText(text); }
void TForm1::FocusDisplay() { Edit1->SetFocus(); }
// The box runs its own event loop inside the handler that opened it, so the key's work resumes
// only once the box is closed.
void TForm1::ShowNotice(const calc::AnsiString& text) { ShowMessage(text); }
