#pragma once

#include <QString>

#include "calc/runtime/ansi_string.h"

// The box that reports an error: `message` (code page 932) under the error
// rule for the closing period, the error icon, one OK button. Returns when the
// user has closed it.
void ShowErrorBox(const QString& caption, const calc::AnsiString& message);
