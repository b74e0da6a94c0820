#include "class_library/edit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QList>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

#include "class_library/application.h"
#include "class_library/cp932_text.h"
#include "class_library/invalid_operation.h"

namespace {

// Focus that comes from the keyboard or the program selects the whole text;
// a mouse click places the caret, and a window that is activated again gets
// back the selection it had.
bool SelectsAll(Qt::FocusReason reason) {
  return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

// Focus that only leaves for another window (or a popup menu of this one)
// and comes back unchanged.
bool LeavesTheWindowOnly(Qt::FocusReason reason) {
  return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
         reason == Qt::MenuBarFocusReason;
}

// Whether a key types its text, by the rule QLineEdit itself inserts a key's
// text by: a format character always; otherwise not with Ctrl or Ctrl+Shift
// (a shortcut), and only a printable or private-use character or one beyond
// the 16-bit range. Alt, AltGr and Meta type too, so every text that reaches
// the box by a key passes here.
bool TypesText(const QKeyEvent* event) {
  const QString text = event->text();
  if (text.isEmpty()) return false;
  const char32_t first = text.toUcs4().front();
  if (QChar::category(first) == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
    return false;
  return QChar::isPrint(first) || QChar::category(first) == QChar::Other_PrivateUse ||
         QChar::requiresSurrogates(first);
}

// A typed or composed text less its control characters: typing one types
// nothing, so a key or an input method never brings a NUL or a line break.
QString WithoutControlCharacters(const QString& text) {
  QString kept;
  for (const uint code_point : text.toUcs4()) {
    if (QChar::category(code_point) == QChar::Other_Control) continue;
    const char32_t ucs4 = code_point;
    kept += QString::fromUcs4(&ucs4, 1);
  }
  return kept;
}

}  // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
  setAcceptDrops(false);  // input arrives only by typing and pasting
  // The limit on input is the box's own (MaxLength); Qt's would cut a long
  // text set by the program.
  QLineEdit::setMaxLength(std::numeric_limits<int>::max());
}

calc::AnsiString TEdit::Text() const { return AnsiFromQString(text()); }

void TEdit::SetText(const calc::AnsiString& text) {
  if (text == Text()) return;
  setText(QStringFromAnsi(text));
}

void TEdit::SetFocus() {
  if (!window()->isVisible() || !isVisible() || !isEnabled()) throw EInvalidOperation();
  setFocus(Qt::OtherFocusReason);
  // In a window that is not active Qt only records the focus, and the focus
  // comes back later as an activation, which selects nothing.
  if (!hasFocus()) selectAll();
}

void TEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (SelectsAll(event->reason())) selectAll();
}

void TEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (LeavesTheWindowOnly(event->reason())) return;
  // Qt has already moved the focus: the new owner is known here, before it is
  // told, and before a mouse press reaches it.
  const QWidget* next = QApplication::focusWidget();
  if (next == nullptr || next == this || next->window() != window()) return;
  if (OnExit) Application->Dispatch([this] { OnExit(this); });
}

void TEdit::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    if (!isReadOnly()) PasteAdmissible();
    event->accept();
    return;
  }
  if (TypesText(event) && !isReadOnly()) {
    // A character that would not fit is refused whole.
    const QString admitted = Admissible(WithoutControlCharacters(event->text()));
    if (!admitted.isEmpty()) insert(admitted);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
  // Undo and redo among them.
  KeepSelectionInTheText();
}

void TEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (event->commitString().isEmpty()) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent admitted(event->preeditString(), event->attributes());
  admitted.setCommitString(Admissible(WithoutControlCharacters(event->commitString())),
                           event->replacementStart(),
                           event->replacementLength());
  const QString before = text();
  QLineEdit::inputMethodEvent(&admitted);
  if (text() != before && OnInputMethodCommit) OnInputMethodCommit(this);
}

// The edit box's own menu, like Qt's standard one less its inserter of
// control characters, with a paste that keeps to the limit.
void TEdit::contextMenuEvent(QContextMenuEvent* event) {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool editable = !isReadOnly();
  const auto add = [&](const char* name, const QString& caption, bool enabled, auto run) {
    QAction* action = menu->addAction(caption, this, run);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
  };
  add("edit-undo", tr("&Undo"), editable && isUndoAvailable(), [this] { UndoOrRedo(&QLineEdit::undo); });
  add("edit-redo", tr("&Redo"), editable && isRedoAvailable(), [this] { UndoOrRedo(&QLineEdit::redo); });
  menu->addSeparator();
  add("edit-cut", tr("Cu&t"), editable && hasSelectedText(), [this] { cut(); });
  add("edit-copy", tr("&Copy"), hasSelectedText(), [this] { copy(); });
  add("edit-paste", tr("&Paste"),
      editable && !QApplication::clipboard()->text(QClipboard::Clipboard).isEmpty(),
      [this] { PasteAdmissible(); });
  add("edit-delete", tr("Delete"), editable && hasSelectedText(), [this] { del(); });
  menu->addSeparator();
  add("select-all", tr("Select All"), !text().isEmpty() && selectedText() != text(),
      [this] { selectAll(); });
  menu->popup(event->globalPos());
}

// The middle button pastes nothing: no selection clipboard is used.
void TEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) return event->accept();
  QLineEdit::mousePressEvent(event);
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) return event->accept();
  QLineEdit::mouseReleaseEvent(event);
}

void TEdit::UndoOrRedo(void (QLineEdit::*step)()) {
  (this->*step)();
  KeepSelectionInTheText();
}

// Qt's line edit can come out of an undo or a redo with a selection that
// starts before the text (at -1), with the caret past its end, or, in an
// empty text, with the bounds of a selection kept unseen, which become one
// once anything is inserted. A cut or an insertion would then read and remove
// outside the text, or pad it with spaces up to the caret, and a later undo
// would bring back characters the box never held. Such a selection is dropped
// and the caret brought back into the text.
void TEdit::KeepSelectionInTheText() {
  const int size = int(text().size());
  const int caret = std::clamp(cursorPosition(), 0, size);
  const qsizetype start = selectionStart();
  const bool selection_outside =
      size == 0 || (hasSelectedText() && (start < 0 || start + selectionLength() > size));
  if (selection_outside) {
    deselect();
    setCursorPosition(caret);
  } else if (caret != cursorPosition()) {
    setCursorPosition(caret);
  }
}

QString TEdit::Admissible(const QString& text) const {
  const QString through_cp932 = QStringFromAnsi(AnsiFromQString(text));
  if (max_length_ <= 0) return through_cp932;
  const int kept = Cp932Length(this->text()) - Cp932Length(selectedText());
  return Cp932FittingPrefix(through_cp932, max_length_ - kept);
}

// Pastes the clipboard's first line, cut to what fits. A NUL ends the text,
// as it ends a clipboard text on the platform the calculator comes from: the
// display never holds one.
void TEdit::PasteAdmissible() {
  QString text = QApplication::clipboard()->text(QClipboard::Clipboard);
  const qsizetype line_end = text.indexOf(QRegularExpression(QStringLiteral("[\\r\\n\\x{0}]")));
  if (line_end >= 0) text.truncate(line_end);
  const QString admitted = Admissible(text);
  if (!admitted.isEmpty()) insert(admitted);
}
