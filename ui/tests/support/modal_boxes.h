#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include "calc/runtime/box_kind.h"

// Watches for modal boxes while a test runs: each one is recorded and then
// closed, with its OK button unless the test says otherwise, so that a box
// never hangs a test. A test takes the boxes it expects with Take(); the
// fixture fails a test that leaves a box untaken.
class ModalBoxes : public QObject {
 public:
  struct Box {
    std::optional<calc::BoxKind> kind;  // none: a modal widget that is neither box
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool picture = false;     // some label shows a picture (an icon)
    bool closed = false;      // the closer closed it
    QStringList buttons;      // captions, in order
    QString default_button;   // caption of the default button
    QRect frame;              // on the screen
    QRect text_rect;          // of the text's label, on the screen
    int text_lines = 0;       // lines the text takes in its label
  };

  // How a box is closed; the default clicks its OK button.
  using Closer = std::function<void(QWidget* box)>;

  ModalBoxes();

  void SetCloser(Closer closer) { closer_ = std::move(closer); }
  QList<Box> Take();
  int Pending() const { return static_cast<int>(seen_.size()); }

  static void ClickOk(QWidget* box);

 private:
  void Poll();

  QTimer timer_;
  Closer closer_;
  QList<Box> seen_;
  int polls_on_handled_box_ = 0;  // a box that its closer did not close
  int polls_waiting_for_focus_ = 0;
};
