#include "executable_title.h"

QString TitleFromExecutablePath(const QString& path) {
  QString name = path.mid(path.lastIndexOf(u'/') + 1);
  name.truncate(name.indexOf(u'.'));  // -1 (no period) keeps it whole
  if (name.isEmpty()) return name;
  // The first character is kept whole, even when it is a surrogate pair.
  const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + name.mid(first).toLower();
}
