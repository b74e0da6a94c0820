#pragma once

#include <memory>

#include <QObject>

#include "replay_target.h"

class TApplication;
class TForm1;
class QDialog;

namespace replay {

// Replays on the real window, on the Qt platform chosen: mouse presses and
// releases at the keys' centres, a click into the display and typing on the
// keyboard, and the real boxes, each read and closed with its OK button.
// Throws StartError when the platform does not start or the window does not
// come up on it.
class WindowTarget : public QObject, public Target {
 public:
  WindowTarget(int& argc, char** argv, Observer observer, const char* platform = "offscreen");
  ~WindowTarget() override;

  void Click(calc::Key key) override;
  void Type(const std::string& cp932) override;
  std::string DisplayText() const override;
  const calc::Calculator& Registers() const override;
  // Closes the window; on Wayland the process ends here (wayland_exit.h).
  void Finish(int status) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeBox(QDialog* box);

  Observer observer_;
  std::unique_ptr<TApplication> application_;
  TForm1* form_ = nullptr;
};

}  // namespace replay
