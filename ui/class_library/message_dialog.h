#pragma once

#include <QDialog>

#include "calc/ansi_string.h"

class QLabel;
class QPushButton;

// The dialog of ShowMessage: the text in a label named "Message", wrapped at
// half the screen's width, no icon, and one button "OK" below it that is both
// the default button (Enter) and the cancel button (Esc). The dialog has a
// fixed size, just large enough for its text, and is centred on the screen.
class TMessageForm : public QDialog {
 public:
  TMessageForm(const QString& caption, const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;  // centres it on the screen

 private:
  QLabel* message_;
  QPushButton* ok_;
};

// Shows `message` (code page 932) unchanged in a TMessageForm captioned with
// the application's title; returns when the user has closed it.
void ShowMessage(const calc::AnsiString& message);
