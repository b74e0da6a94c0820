#pragma once

#include <optional>

#include <QDialog>

#include "calc/runtime/ansi_string.h"
#include "calc/runtime/box_kind.h"

class QAbstractButton;
class QLabel;
class QPushButton;

// The dialog of ShowMessage: the text in a label named "Message", wrapped at
// half the screen's width, no icon, and one button "OK" below it that is both
// the default button (Enter) and the cancel button (Esc). The dialog has a
// fixed size, just large enough for its text, and is centred on the screen.
class TMessageForm : public QDialog {
 public:
  TMessageForm(const QString& caption, const QString& text);

  const QLabel* Message() const { return message_; }
  QPushButton* Ok() const { return ok_; }

 protected:
  void showEvent(QShowEvent* event) override;  // centres it on the screen

 private:
  // Null until made: accessibility may ask while the dialog is being built.
  QLabel* message_ = nullptr;
  QPushButton* ok_ = nullptr;
};

// What a box that the program shows holds: the message dialog above or the
// error box (a QMessageBox, error_box.h). Screen readers, the replay and the
// tests read boxes through this alone.
struct BoxParts {
  calc::BoxKind kind;
  QString text;                   // the message as the box shows it
  const QLabel* label = nullptr;  // the label that shows it
  QAbstractButton* ok = nullptr;  // the OK button
};

// The parts of `box`; nothing for a widget that is neither box.
std::optional<BoxParts> ReadBox(QWidget* box);

// Shows `message` (code page 932) unchanged in a TMessageForm captioned with
// the application's title; returns when the user has closed it.
void ShowMessage(const calc::AnsiString& message);
