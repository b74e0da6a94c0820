#pragma once

#include <memory>

class QDialog;

// Shows `box` modally over the application's windows. When it closes, the
// box is destroyed, and then the window that was active is activated again
// with the focus on the control that had it, as an activation (no exit runs,
// nothing gets selected).
//
// The box goes first because its window can outlive its platform window as
// Qt's focus window (see window_activation.h): destroyed, it is Qt's focus
// window no longer, and the activation reads no window that has gone.
int RunModalBox(std::unique_ptr<QDialog> box);
