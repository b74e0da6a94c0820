#pragma once

class QDialog;

// Shows `box` modally over the application's windows. When it closes, the
// window that was active is activated again with the focus on the control
// that had it, as an activation (no exit runs, nothing gets selected).
int RunModalBox(QDialog& box);
