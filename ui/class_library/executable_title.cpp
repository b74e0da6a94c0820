#include "class_library/executable_title.h"

QString TitleFromExecutablePath(const QString& path) {
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  if (const qsizetype period = name.indexOf(u'.'); period >= 0) name.truncate(period);
  if (name.isEmpty()) return name;
  // The first character is kept whole, even when it is a surrogate pair.
  const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + name.mid(first).toLower();
}
