#pragma once

#include <functional>
#include <string_view>

#include "calc/engine/calculator.h"
#include "calc/engine/keys.h"
#include "calc/runtime/ansi_string.h"
#include "calc/runtime/box_kind.h"

namespace calc {

// The window without a screen, for scripted runs, fuzzing and tests: the
// display's text, whether the display or a key has the focus, and each box as
// it would be shown. It keeps the focus rules the keys depend on: at start the
// display is empty and focused; a click on a key while the display has the
// focus runs the display's exit first; the operator keys and "AC" give the
// focus back to the display.
class HeadlessWindow : public Window {
 public:
  using BoxListener = std::function<void(BoxKind kind, const AnsiString& text)>;

  explicit HeadlessWindow(BoxListener listener = {});

  // A mouse click on a key. An error that leaves its handler is reported as
  // an error box, with the box's period rule applied.
  void Click(Key key);
  // The user clicks into the display, selects all of it and types `cp932`,
  // one character at a time; a character that would take the text past
  // kDisplayMaxBytes is refused, and a control character types nothing. Typing
  // nothing at all leaves the selected text as it was.
  void Type(std::string_view cp932);
  // The user clicks into the display, selects all of it and deletes it with
  // Backspace: the display is left empty and focused, the registers as they
  // were, and the next key's click finds it empty.
  void EmptyDisplay();

  bool DisplayFocused() const { return display_focused_; }
  Calculator& calculator() { return calculator_; }
  const Calculator& calculator() const { return calculator_; }

  AnsiString DisplayText() const override { return text_; }
  void SetDisplayText(const AnsiString& text) override { text_ = text; }
  void FocusDisplay() override { display_focused_ = true; }
  void ShowNotice(const AnsiString& text) override;

 private:
  BoxListener listener_;
  AnsiString text_;
  bool display_focused_ = true;
  Calculator calculator_{*this};
};

}  // namespace calc
