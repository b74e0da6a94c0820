#pragma once

#include <QString>

#include "calc/runtime/ansi_string.h"

// The display's text between Qt and the calculator. A character that code
// page 932 cannot hold becomes "?".
calc::AnsiString AnsiFromQString(const QString& text);
QString QStringFromAnsi(const calc::AnsiString& text);

// Bytes that `text` takes in code page 932.
int Cp932Length(const QString& text);

// The longest run of whole characters from the start of `text` that takes at
// most `room` bytes in code page 932.
QString Cp932FittingPrefix(const QString& text, int room);
