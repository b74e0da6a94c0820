#include "calc/engine/headless_window.h"

#include <string>

#include "calc/runtime/cp932.h"
#include "calc/runtime/error_texts.h"
#include "calc/runtime/exceptions.h"

namespace calc {

HeadlessWindow::HeadlessWindow(BoxListener listener) : listener_(std::move(listener)) {}

void HeadlessWindow::ShowNotice(const AnsiString& text) {
  if (listener_) listener_(BoxKind::Notice, text);
}

void HeadlessWindow::Click(Key key) {
  try {
    // The focus moves when the button goes down: the display's exit runs
    // then, before the key's click on release.
    if (display_focused_) {
      display_focused_ = false;
      calculator_.DisplayExit();
    }
    calculator_.Press(key);
  } catch (const Exception& error) {
    if (listener_) listener_(BoxKind::Error, ErrorBoxText(error.Message));
  }
}

void HeadlessWindow::Type(std::string_view cp932) {
  display_focused_ = true;  // a mouse click into the display: no exit runs
  std::string text;  // the first character replaces the whole selection
  for (size_t i = 0; i < cp932.size();) {
    const size_t width = Cp932CharLength(cp932, i);
    const unsigned char first = static_cast<unsigned char>(cp932[i]);
    const bool control = width == 1 && (first < 0x20 || first == 0x7F);  // types nothing
    if (!control && text.size() + width <= static_cast<size_t>(kDisplayMaxBytes))
      text.append(cp932.substr(i, width));
    i += width;
  }
  if (!text.empty()) text_ = AnsiString(std::move(text));
}

void HeadlessWindow::EmptyDisplay() {
  display_focused_ = true;  // a mouse click into the display: no exit runs
  text_ = AnsiString();
}

}  // namespace calc
