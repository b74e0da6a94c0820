#include "calculator/user_language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The language of a tag, "ja" of "ja-JP" or "ja_JP.UTF-8"; empty unless it
// is two or three letters, so that nothing else of the environment ever
// becomes part of a file name. Read by hand: a regular expression here cost
// more at start-up than the rest of the choice of language.
QString LanguageOf(const QString& tag) {
  const auto is_letter = [](QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  };
  qsizetype letters = 0;
  while (letters < tag.size() && letters <= 3 && is_letter(tag[letters])) ++letters;
  if (letters < 2 || letters > 3) return {};
  if (letters < tag.size() && !QStringView(u"-_.@").contains(tag[letters])) return {};
  return tag.left(letters).toLower();
}

// A catalogue that loads and translates something; null otherwise.
QTranslator* LoadCatalogue(const QString& path) {
  auto* catalogue = new QTranslator(QCoreApplication::instance());
  // The exact file: QTranslator's own search would also try shortened names.
  if (QFileInfo(path).isFile() && catalogue->load(path) && !catalogue->isEmpty())
    return catalogue;
  delete catalogue;
  return nullptr;
}

}  // namespace

QStringList CatalogueDirectories(const QString& executable_directory) {
  const QDir executable(executable_directory);
  return {executable.filePath(QStringLiteral("translations")),
          QDir::cleanPath(executable.filePath(QStringLiteral(DENTAKU_TRANSLATIONS_FROM_BINDIR))),
          QStringLiteral(DENTAKU_INSTALLED_TRANSLATIONS)};
}

QString InstallTranslations(const QStringList& languages, const QStringList& directories) {
  for (const QString& tag : languages) {
    const QString language = LanguageOf(tag);
    if (language.isEmpty()) continue;
    if (language == u"en") return {};
    for (const QString& directory : directories) {
      QTranslator* ours =
          LoadCatalogue(QDir(directory).filePath(QStringLiteral("dentaku_%1.qm").arg(language)));
      if (ours == nullptr) continue;
      QCoreApplication::installTranslator(ours);
      // Qt's texts in the same language, where Debian's package installed them.
      if (QTranslator* qt = LoadCatalogue(
              QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                  .filePath(QStringLiteral("qtbase_%1.qm").arg(language))))
        QCoreApplication::installTranslator(qt);
      return language;
    }
  }
  return {};
}

QString InstallUserLanguage() {
  return InstallTranslations(QLocale::system().uiLanguages(),
                             CatalogueDirectories(QCoreApplication::applicationDirPath()));
}
