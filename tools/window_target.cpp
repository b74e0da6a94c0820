#include "window_target.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "calculator/form1.h"
#include "calculator/start_up.h"
#include "class_library/application.h"
#include "class_library/cp932_text.h"
#include "class_library/message_dialog.h"
#include "input/user_input.h"
#include "platform/wayland_exit.h"
#include "platform/window_activation.h"
#include "target_factory.h"

namespace replay {
namespace {

// While Qt connects to its platform: the platform's name, and the first
// complaint, which says why a start failed better than Qt's closing words.
const char* starting_platform = nullptr;
QString start_complaint;

// The replay's standard error is for its own messages: the platforms' notes
// on what they cannot do are not news. A fatal message while the platform
// starts means that it could not: the replay says so and ends with status 2
// instead of aborting, and never tries another platform.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (starting_platform) {
    if (type == QtFatalMsg) {
      const QString reason = start_complaint.isEmpty() ? message : start_complaint;
      std::fprintf(stderr, "dentaku-replay: the %s platform cannot start: %s\n", starting_platform,
                   qPrintable(reason.trimmed()));
      std::_Exit(2);
    }
    if (type != QtDebugMsg && start_complaint.isEmpty()) start_complaint = message;
    return;
  }
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

WindowTarget::WindowTarget(int& argc, char** argv, Observer observer, const char* platform)
    : observer_(std::move(observer)) {
  // Exactly this platform: a list would let Qt fall back to the next one.
  qputenv("QT_QPA_PLATFORM", platform);
  qInstallMessageHandler(FilterQtMessages);
  starting_platform = platform;
  NameDesktopEntry();
  application_ = std::make_unique<TApplication>(argc, argv);
  PrepareApplication();
  starting_platform = nullptr;
  application_->installEventFilter(this);
  Application->Initialize();
  Application->CreateForm(form_);
  form_->Show();
  ActivateNow(*form_);
  // Up, and active as Qt's widgets see it. Not QTest::qWaitForWindowActive:
  // Qt 6.11's waits for the window system's focus too, which a compositor
  // without a seat never gives (Qt 6.4's and 6.8's did not).
  if (!QTest::qWaitForWindowExposed(form_) ||
      !QTest::qWaitFor([this] { return form_->isActiveWindow(); }))
    throw StartError(std::string("the window did not come up on the ") + platform + " platform");
}

WindowTarget::~WindowTarget() {
  if (application_) application_->removeEventFilter(this);
}

// A box shows inside the handler that opened it, in its own event loop: it
// is read and closed from that loop, once it is up.
bool WindowTarget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (auto* box = qobject_cast<QDialog*>(watched); box && box->isModal())
      QTimer::singleShot(0, box, [this, box] { TakeBox(box); });
  }
  return false;
}

void WindowTarget::TakeBox(QDialog* box) {
  if (const std::optional<BoxParts> parts = ReadBox(box)) {
    if (observer_) observer_(parts->kind, AnsiFromQString(parts->text).bytes());
    if (QAbstractButton* ok = parts->ok)
      QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
  }
  if (box->isVisible()) box->reject();  // never leave the replay waiting
}

void WindowTarget::Finish(int status) {
  application_->removeEventFilter(this);
  ExitBeforeWaylandTeardown(status);
  application_->DestroyForms();
  form_ = nullptr;
}

void WindowTarget::Click(calc::Key key) { ClickKey(form_->KeyButton(key)); }

void WindowTarget::Type(const std::string& cp932) {
  TEdit* display = form_->Edit1;
  SelectAllOf(display);
  if (cp932.empty()) {
    QTest::keyClick(display, Qt::Key_Backspace);
    return;
  }
  QString text = QStringFromAnsi(calc::AnsiString(cp932));
  // Control characters have no text to type.
  text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
  TypeInto(display, text);
}

std::string WindowTarget::DisplayText() const { return form_->DisplayText().bytes(); }

const calc::Calculator& WindowTarget::Registers() const { return form_->Registers(); }

}  // namespace replay
