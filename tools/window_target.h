#pragma once

#include <memory>

#include <QObject>

#include "replay_target.h"

class TApplication;
class TForm1;
class QDialog;

namespace replay {

// Replays on the real window, on Qt's offscreen platform: mouse presses and
// releases at the keys' centres, a click into the display and typing on the
// keyboard, and the real boxes, each read and closed with its OK button.
class WindowTarget : public QObject, public Target {
 public:
  WindowTarget(int& argc, char** argv, Observer observer);
  ~WindowTarget() override;

  void Click(calc::Key key) override;
  void Type(const std::string& cp932) override;
  std::string DisplayText() const override;
  void Registers(double out[4]) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeBox(QDialog* box);

  Observer observer_;
  std::unique_ptr<TApplication> application_;
  TForm1* form_ = nullptr;
};

}  // namespace replay
