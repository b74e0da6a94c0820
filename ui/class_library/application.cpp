#include "class_library/application.h"

#include <QMouseEvent>

#include "class_library/button.h"
#include "class_library/error_box.h"
#include "class_library/executable_title.h"
#include "platform/format_settings_reader.h"
#include "platform/ibus_keys_in_order.h"
#include "platform/ibus_on_mutter.h"
#include "platform/pointer_frames_in_order.h"
#include "platform/quiet_bridge_misses.h"
#include "platform/seatless_input_guard.h"
#include "platform/single_line_edits.h"
#include "platform/wayland_without_gl.h"
#include "platform/window_activation.h"

TApplication* Application = nullptr;

namespace {

// What Qt's platform plugins read while the application object is built.
int& PreparePlatform(int& argc, char** argv) {
  AvoidSeatlessInputMethod(argc, argv);
  TalkToIBusItselfOnMutter(argc, argv);
  AnswerIBusKeysInOrder();
  KeepGlOffWayland(argc, argv);
  return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(PreparePlatform(argc, argv), argv) {
  KeepPointerFramesInOrderWithKeys();
  QuietBridgeMisses();
  SayLineEditsAreSingleLine();
  ReadFormatSettings();
  title_ = TitleFromExecutablePath(applicationFilePath());
  Application = this;
}

TApplication::~TApplication() {
  DestroyForms();
  if (Application == this) Application = nullptr;
}

void TApplication::DestroyForms() {
  forms_.clear();
  main_form_ = nullptr;
}

void TApplication::Run() {
  if (main_form_ == nullptr) return;
  // Taskbars that label a window by its icon name show the title there, as
  // the original's taskbar button did, while the caption stays the form's.
  main_form_->setWindowIconText(title_);
  main_form_->Show();
  exec();
}

void TApplication::HandleException() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  try {
    throw;
  } catch (const calc::Exception& error) {
    ShowException(error);
  } catch (const std::exception& error) {
    ShowException(calc::Exception(error.what()));
  }
}

void TApplication::ShowException(const calc::Exception& error) {
  ShowErrorBox(title_, error.Message);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  // Before Qt's accessibility bridge, which would ask the screen reader with
  // too short a patience and let the mouse overtake the keys.
  if (bool delivered; screen_reader_keys_.Deliver(receiver, event, &delivered)) return delivered;
  // Only the left button works a key: another button neither presses it nor
  // takes the focus to it.
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton &&
      dynamic_cast<TButton*>(receiver) != nullptr)
    return false;
  // A press into an inactive form activates it first, focus restored, so that
  // the press then moves the focus as in an active window (and the display's
  // exit runs).
  if (type == QEvent::MouseButtonPress && receiver->isWidgetType() &&
      QApplication::activeModalWidget() == nullptr) {
    QWidget* window = static_cast<QWidget*>(receiver)->window();
    if (dynamic_cast<TForm*>(window) != nullptr && !window->isActiveWindow()) {
      ActivateAgain(*window);
    }
  }
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException();
    return true;
  }
}

bool TApplication::event(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadFormatSettings();
  return QApplication::event(event);
}
