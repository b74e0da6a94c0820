#include "tests/support/modal_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>

#include "class_library/message_dialog.h"

ModalBoxes::ModalBoxes() : closer_(&ModalBoxes::ClickOk) {
  timer_.setInterval(10);
  connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
  timer_.start();
}

QList<ModalBoxes::Box> ModalBoxes::Take() {
  QList<Box> taken;
  taken.swap(seen_);
  return taken;
}

void ModalBoxes::ClickOk(QWidget* box) {
  if (const std::optional<BoxParts> parts = ReadBox(box); parts && parts->ok != nullptr)
    return parts->ok->click();
  box->close();
}

namespace {

// Lines that `label` shows its text in at its present width.
int LinesOf(const QLabel* label) {
  const int line_height = label->fontMetrics().lineSpacing();
  return qRound(static_cast<double>(label->heightForWidth(label->width())) / line_height);
}

}  // namespace

void ModalBoxes::Poll() {
  QWidget* box = QApplication::activeModalWidget();
  if (box == nullptr || !box->isVisible()) return;
  // A closer's keys go to the focus: wait until the box holds it, as a slow
  // machine shows a box before it activates it.
  const QWidget* focus = QApplication::focusWidget();
  if ((focus == nullptr || focus->window() != box) && ++polls_waiting_for_focus_ < 200) return;
  polls_waiting_for_focus_ = 0;
  // A box is handled once; one that its closer left open is closed after a
  // while, so that no test hangs.
  if (box->property("dentaku_test_handled").toBool()) {
    if (++polls_on_handled_box_ > 200) box->close();
    return;
  }
  box->setProperty("dentaku_test_handled", true);
  polls_on_handled_box_ = 0;

  Box seen;
  seen.title = box->windowTitle();
  seen.frame = box->frameGeometry();
  for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
    if (!button->isVisible()) continue;
    seen.buttons << button->text().remove(u'&');
    if (auto* push = qobject_cast<QPushButton*>(button); push && push->isDefault())
      seen.default_button = button->text().remove(u'&');
  }
  const std::optional<BoxParts> parts = ReadBox(box);
  if (parts) {
    seen.kind = parts->kind;
    seen.text = parts->text;
  }
  if (auto* message_box = qobject_cast<QMessageBox*>(box)) seen.icon = message_box->icon();
  if (const QLabel* label = parts ? parts->label : nullptr) {
    seen.text_rect = QRect(label->mapToGlobal(QPoint(0, 0)), label->size());
    seen.text_lines = LinesOf(label);
  }
  for (const QLabel* any : box->findChildren<QLabel*>())
    if (any->isVisible() && !any->pixmap().isNull()) seen.picture = true;
  closer_(box);
  seen.closed = !box->isVisible();
  seen_ << seen;
}
