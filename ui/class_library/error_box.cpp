/*
 * Turns code page 932 text into a critical message box and hands ownership to the modal runner,
 * which destroys it after it closes.
 */
#include "class_library/error_box.h"

#include <QMessageBox>
#include <QPushButton>

#include "calc/runtime/error_texts.h"
#include "class_library/cp932_text.h"
#include "class_library/modal_box.h"

void ShowErrorBox(const QString& caption, const calc::AnsiString& message) {
  auto box = std::make_unique<QMessageBox>(
      QMessageBox::Critical, caption, QStringFromAnsi(calc::ErrorBoxText(message)), QMessageBox::Ok);
  // The default format would render a message that looks like markup as rich text.
  box->setTextFormat(Qt::PlainText);
  // The button keeps its caption whatever language Qt's catalogue speaks.
  box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  RunModalBox(std::move(box));
}
