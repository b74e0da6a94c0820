#pragma once

#include <QString>

// The application's title, from the executable's path: the file name without
// its directory, cut before its first ".", every character after the first in
// lower case ("/opt/SAMPLE.PROG.EXE" gives "Sample").
QString TitleFromExecutablePath(const QString& path);
