#pragma once

#include <memory>
#include <vector>

#include <QApplication>

#include "calc/runtime/exceptions.h"
#include "class_library/form.h"
#include "platform/screen_reader_keys.h"

// The application object: reads the number format settings and the title at
// start-up, creates the forms and owns them, runs the event loop, and reports
// every error that leaves an event handler in the error box, after which the
// event loop goes on.
class TApplication : public QApplication {
 public:
  // Makes itself the process's `Application`.
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // Nothing to initialise: no hook is installed.
  void Initialize() {}

  // Creates a form and stores it in `reference`, which stays null when the
  // construction fails (the error is passed on). The first form created is
  // the main window: closing it ends Run.
  template <class Form>
  void CreateForm(Form*& reference) {
    reference = nullptr;
    auto form = std::make_unique<Form>();
    reference = form.get();
    if (main_form_ == nullptr) main_form_ = form.get();
    forms_.push_back(std::move(form));
  }

  // Shows the main window and runs the event loop until it is closed.
  void Run();

  // Destroys the forms, as the application's end does.
  void DestroyForms();

  // Runs an event handler inside the guard that reports what leaves it.
  template <class Handler>
  void Dispatch(Handler&& handler) {
    try {
      handler();
    } catch (...) {
      HandleException();
    }
  }

  // To be called while an error is being handled: ends a mouse capture, then
  // shows the error with ShowException.
  void HandleException();
  void ShowException(const calc::Exception& error);

  // The executable's file name, cut before its first ".", in title case.
  const QString& Title() const { return title_; }
  TForm* MainForm() const { return main_form_; }

  // The last resort for an error that escapes a handler outside Dispatch.
  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  // Reads the number format settings again when the locale changes.
  bool event(QEvent* event) override;

 private:
  QString title_;
  ScreenReaderKeys screen_reader_keys_;
  std::vector<std::unique_ptr<TForm>> forms_;
  TForm* main_form_ = nullptr;
};

// The process's application object, while one exists.
extern TApplication* Application;
