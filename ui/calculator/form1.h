#pragma once

#include <optional>
#include <span>

#include "calc/engine/calculator.h"
#include "calc/engine/keys.h"
#include "class_library/button.h"
#include "class_library/edit.h"
#include "class_library/form.h"

class TForm1;

// One control of Form1 as designed. Positions and sizes are in pixels at 96
// pixels per inch, relative to the client area.
struct Form1Control {
  const char* name;               // as the member is named
  TEdit* TForm1::*edit;           // the display's member, or null
  TButton* TForm1::*button;       // a key's member, or null
  std::optional<calc::Key> key;   // the calculator's key that the button is
  int left, top, width, height;
  int own_font_height;            // 0: the window's font
  void (TForm1::*handler)(TObject* sender);  // the display's OnExit or a key's OnClick
};

// The calculator's window "Form1": the display Edit1 and the seventeen keys
// Button1 .. Button17, each key's click and the display's exit handed to the
// calculator, which keeps its registers here and works on the display.
class TForm1 : public TForm, public calc::Window {
 public:
  // Where the window is designed to open, and its size with its frame.
  static constexpr TBounds kBounds{162, 112, 260, 263};

  TForm1();

  TEdit* Edit1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  TButton* Button5 = nullptr;
  TButton* Button6 = nullptr;
  TButton* Button7 = nullptr;
  TButton* Button8 = nullptr;
  TButton* Button9 = nullptr;
  TButton* Button10 = nullptr;
  TButton* Button11 = nullptr;
  TButton* Button12 = nullptr;
  TButton* Button13 = nullptr;
  TButton* Button14 = nullptr;
  TButton* Button15 = nullptr;
  TButton* Button16 = nullptr;
  TButton* Button17 = nullptr;

  // Every control as designed, in creation and tab order: the display, then
  // each key once.
  static std::span<const Form1Control> Layout();
  // The control that `row` of Layout() made.
  QWidget* Control(const Form1Control& row) const;
  // The button of the calculator's `key`.
  TButton* KeyButton(calc::Key key) const;

  // Accumulator, PendingOp, EntryValue and PointState.
  const calc::Calculator& Registers() const { return calculator_; }

  void Button1Click(TObject* Sender);   // "+"
  void Button2Click(TObject* Sender);   // "="
  void Button3Click(TObject* Sender);   // "×"
  void Button4Click(TObject* Sender);   // "-"
  void Button5Click(TObject* Sender);   // "÷"
  void Edit1Exit(TObject* Sender);      // an empty display becomes "0"
  void Button6Click(TObject* Sender);   // "AC"
  void Button16Click(TObject* Sender);  // "0"
  void Button13Click(TObject* Sender);  // "1"
  void Button14Click(TObject* Sender);  // "2"
  void Button15Click(TObject* Sender);  // "3"
  void Button10Click(TObject* Sender);  // "4"
  void Button11Click(TObject* Sender);  // "5"
  void Button12Click(TObject* Sender);  // "6"
  void Button7Click(TObject* Sender);   // "7"
  void Button8Click(TObject* Sender);   // "8"
  void Button9Click(TObject* Sender);   // "9"
  void Button17Click(TObject* Sender);  // "."

  // calc::Window
  calc::AnsiString DisplayText() const override;
  void SetDisplayText(const calc::AnsiString& text) override;
  void FocusDisplay() override;
  void ShowNotice(const calc::AnsiString& text) override;

 private:
  void LoadLayout();

  calc::Calculator calculator_{*this};
};
