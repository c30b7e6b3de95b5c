/*
 * Registers the .ttf files from the "fonts" folder under the program's folder and makes Liberation
 * Sans the application's font if one of them brings it. Qt reads the platform setting while the
 * application object is built, so the engine must be chosen before that and the fonts loaded after
 * it.
 */
#include "app/ShippedFonts.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

#include <cstdio>

int LoadShippedFonts(const QString& programFolder) {
  const QDir folder(programFolder + QStringLiteral("/fonts"));
  int loaded = 0;
  bool windowFamily = false;
  for (const QString& name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
    const int id = QFontDatabase::addApplicationFont(folder.filePath(name));
    if (id < 0) {
      std::fprintf(stderr, "update6210: the font %s could not be loaded\n",
                   QDir::toNativeSeparators(folder.filePath(name)).toLocal8Bit().constData());
      continue;
    }
    ++loaded;
    if (QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Liberation Sans")))
      windowFamily = true;
  }
  if (windowFamily) {
    // Starting from the current font changes the family and keeps its size.
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Liberation Sans"));
    QApplication::setFont(font);
  }
  return loaded;
}

void ChooseFontEngine() {
#ifdef _WIN32
  // A platform already set in the environment is left alone.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
}
