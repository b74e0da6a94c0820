/*
 * Answers Qt's accessibility for a line edit as a widget, a text and an editable text in one
 * object. It keeps no text of its own: queries and edits go to the line edit at each call, so the
 * two cannot drift apart. A client reaches the text methods through interface_cast; word and line
 * boundaries are left to Qt's defaults, which build on text(start, end) and characterCount.
 */
#include "class_library/accessible_display.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>

namespace {

class AccessibleDisplay : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
 public:
  explicit AccessibleDisplay(QLineEdit* display)
      : QAccessibleWidget(display, QAccessible::EditableText) {
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // Each interface is a separate base at its own address in the object, and the caller casts the
    // void pointer back to the type it asked for, so the cast before returning is needed.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value && !Edit()->text().isEmpty()) return Edit()->text();
    return QAccessibleWidget::text(kind);
  }

  void setText(QAccessible::Text kind, const QString& text) override {
    if (kind == QAccessible::Value)
      Edit()->setText(text);
    else
      QAccessibleWidget::setText(kind, text);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = Edit()->isReadOnly();
    state.editable = !Edit()->isReadOnly();
    state.selectableText = true;
    return state;
  }

  // Text

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // A line edit has one selection at most, so an index other than 0 gets the empty range 0 to 0.
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = Edit()->selectionEnd();
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) Edit()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    // The line edit takes a length, not an end: 2 to 5 becomes start 2, length 3.
    if (index == 0) Edit()->setSelection(start, end - start);
  }

  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }

  QString text(int start, int end) const override {
    // The end is exclusive: text(1, 3) of "12.5" is "2.". A reversed range is caught first because
    // mid() takes a length of -1 as the whole rest.
    return start <= end ? Edit()->text().mid(start, end - start) : QString();
  }
  // Offset -2 stands for the caret.
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    return QAccessibleTextInterface::textBeforeOffset(AtCaret(offset), boundary, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    return QAccessibleTextInterface::textAfterOffset(AtCaret(offset), boundary, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    return QAccessibleTextInterface::textAtOffset(AtCaret(offset), boundary, start, end);
  }
  int characterCount() const override { return static_cast<int>(Edit()->text().size()); }

  // Where the character is on the screen, as far as the text is not scrolled
  // (the display is wide enough for what it usually holds).
  QRect characterRect(int offset) const override {
    const QString character = text(offset, offset + 1);
    if (character.isEmpty()) return {};
    const QFontMetrics metrics(Edit()->font());
    const QMargins margins = Edit()->textMargins();
    const QRect area = Edit()->contentsRect().marginsRemoved(margins);
    // The width of the text before the character gives its left edge. Vertically the line is
    // centred: an area 40 high with a font 20 high leaves 10 above.
    const QRect rect(area.left() + metrics.horizontalAdvance(Edit()->text().left(offset)),
                     area.top() + (area.height() - metrics.height()) / 2,
                     metrics.horizontalAdvance(character), metrics.height());
    return rect.translated(Edit()->mapToGlobal(QPoint(0, 0)));
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int end) override {
    // A line edit scrolls to keep its caret in view, so going to the end and then to the start
    // brings the start into view last; the caret stays there.
    Edit()->setCursorPosition(end);
    Edit()->setCursorPosition(start);
  }

  // The display has no attributes of its own: one run covers all of it.
  QString attributes(int offset, int* start, int* end) const override {
    const int count = characterCount();
    // The place after the last character counts as inside: for "15", offsets 0 to 2 give the run 0
    // to 2, and 3 gives -1 to -1.
    if (offset < 0 || offset > count) {
      *start = *end = -1;
      return {};
    }
    *start = 0;
    *end = count;
    return {};
  }

  // Editable text: the same whole-text replacement as Qt's own line edit.
  void deleteText(int start, int end) override { Replace(start, end, {}); }
  void insertText(int offset, const QString& text) override { Replace(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override { Replace(start, end, text); }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(widget()); }
  int AtCaret(int offset) const { return offset == -2 ? cursorPosition() : offset; }
  // Replace(1, 2, "0") turns "125" into "105". setText also drops the selection and the undo
  // history and moves the caret to the end.
  void Replace(int start, int end, const QString& text) {
    Edit()->setText(Edit()->text().replace(start, end - start, text));
  }
};

}  // namespace

// Qt's cache owns the object once the accessibility factory has returned it.
QAccessibleInterface* NewAccessibleDisplay(QLineEdit* display) {
  return new AccessibleDisplay(display);
}
