/*
 * Shows code page 932 text in a critical message box that lives on the stack until the user closes
 * it.
 */
#include "error_box.h"

#include <QMessageBox>

#include "calc/error_texts.h"
#include "cp932_text.h"
#include "modal_box.h"

void ShowErrorBox(const QString& caption, const calc::AnsiString& message) {
  QMessageBox box(QMessageBox::Critical, caption, QStringFromAnsi(calc::ErrorBoxText(message)),
                  QMessageBox::Ok);
  // Markup in the message stays literal.
  box.setTextFormat(Qt::PlainText);
  RunModalBox(box);
}
