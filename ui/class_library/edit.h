#pragma once

#include <QClipboard>
#include <QCoreApplication>
#include <QLineEdit>

#include "calc/runtime/ansi_string.h"
#include "class_library/notify_event.h"

// A single-line edit box whose text the program reads and writes as code page
// 932 bytes.
//
// MaxLength bounds only what the user types or pastes, counted in code page
// 932 bytes (a double-byte character counts two); text set by the program is
// never cut. Its whole text is selected whenever it receives the focus other
// than by a mouse click. OnExit runs when the focus moves from it to another
// control of its window, not when another window takes the activation.
class TEdit : public QLineEdit {
  Q_DECLARE_TR_FUNCTIONS(TEdit)  // its menu's texts are ours, not QLineEdit's

 public:
  explicit TEdit(QWidget* parent);

  calc::AnsiString Text() const;
  void SetText(const calc::AnsiString& text);  // the same text changes nothing

  int MaxLength() const { return max_length_; }
  void SetMaxLength(int bytes) { max_length_ = bytes; }  // 0: no limit

  // EInvalidOperation when the window is hidden or disabled.
  void SetFocus();

  TNotifyEvent OnExit;
  // Runs after an input method's commit changed the text, once a commit;
  // composing alone changes no text.
  TNotifyEvent OnInputMethodCommit;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // What of `text` the limit lets in, in place of the selection, after a
  // trip through code page 932.
  QString Admissible(const QString& text) const;
  void PasteAdmissible();
  void UndoOrRedo(void (QLineEdit::*step)());
  void KeepSelectionInTheText();

  int max_length_ = 0;
};
