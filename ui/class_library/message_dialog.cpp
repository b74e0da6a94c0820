/*
 * Builds, sizes and centres the plain message dialog, and reads the text, label and button back
 * out of either kind of box. ShowMessage converts the text and passes a new TMessageForm to
 * RunModalBox, which blocks and destroys it. The constructor fixes the label's width, the layout
 * derives the height from it, and showEvent places the finished window.
 */
#include "class_library/message_dialog.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "class_library/application.h"
#include "class_library/cp932_text.h"
#include "class_library/modal_box.h"

namespace {

// Width of the longest line of `text` in `metrics`, wrapping left aside.
int LongestLineWidth(const QFontMetrics& metrics, const QString& text) {
  // Empty text still splits into one empty line, so the result is 0 and not an error.
  int widest = 0;
  for (const QString& line : text.split(u'\n'))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

}  // namespace

TMessageForm::TMessageForm(const QString& caption, const QString& text)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  message_ = new QLabel(this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  setWindowTitle(caption);

  message_->setObjectName(QStringLiteral("Message"));
  message_->setTextFormat(Qt::PlainText);
  message_->setText(text);
  message_->setWordWrap(true);
  const QRect screen = this->screen()->geometry();
  const int wrap_width = screen.width() / 2;
  // On a screen 1920 wide the limit is 960: a longest line of 300 keeps 300, one of 1200 wraps at
  // 960. The lower bound of 1 covers empty text.
  message_->setFixedWidth(
      std::clamp(LongestLineWidth(message_->fontMetrics(), text), 1, wrap_width));

  ok_->setObjectName(QStringLiteral("OK"));
  ok_->setDefault(true);  // Enter; Esc closes every QDialog
  // Ends the modal loop with result 1, while Esc rejects the dialog with 0; ShowMessage ignores
  // the difference.
  connect(ok_, &QPushButton::clicked, this, [this] { done(1); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  // Ties the window to the layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(message_);
  layout->addLayout(buttons);
}

// The size is final only once the layout has fitted the wrapped text.
void TMessageForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  layout()->activate();
  const QRect screen = this->screen()->geometry();
  const QSize frame = frameGeometry().size();
  // The screen's own origin is added because a second monitor need not start at 0. A frame 400
  // wide on a 1920-wide screen starts 760 from its left edge.
  move(screen.x() + (screen.width() - frame.width()) / 2,
       screen.y() + (screen.height() - frame.height()) / 2);
  // Screen readers announce it as they do a message box.
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

std::optional<BoxParts> ReadBox(QWidget* box) {
  // TMessageForm declares no Q_OBJECT, so qobject_cast cannot single it out and C++ type
  // information is used. Its label and button may still be null during construction, hence the
  // empty text in that case.
  if (const auto* dialog = dynamic_cast<const TMessageForm*>(box)) {
    const QLabel* label = dialog->Message();
    return BoxParts{calc::BoxKind::Notice, label != nullptr ? label->text() : QString(), label,
                    dialog->Ok()};
  }
  if (auto* error_box = qobject_cast<QMessageBox*>(box)) {
    // Qt's own name for the label of a message box's text.
    const auto* label = error_box->findChild<const QLabel*>(QStringLiteral("qt_msgbox_label"));
    // The label stays null if no child has that name; the text comes from the box itself and does
    // not depend on it.
    return BoxParts{calc::BoxKind::Error, error_box->text(), label,
                    error_box->button(QMessageBox::Ok)};
  }
  return std::nullopt;
}

void ShowMessage(const calc::AnsiString& message) {
  RunModalBox(std::make_unique<TMessageForm>(Application->Title(), QStringFromAnsi(message)));
}
