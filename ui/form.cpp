/*
 * Gives a top-level window the button colour and converts outer bounds into the client size Qt
 * expects.
 */
#include "form.h"

TForm::TForm() : QWidget(nullptr) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);
}

void TForm::SetBounds(int left, int top, int width, int height) {
  move(left, top);  // Qt places a top-level window by its frame
  // The frame comes off both sides, the title bar off the height alone.
  resize(width - 2 * kFrameWidth, height - 2 * kFrameWidth - kTitleBarHeight);
}

void TForm::Show() {
  show();
  activateWindow();
}
