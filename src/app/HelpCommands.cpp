#include "app/HelpCommands.h"

#include "app/HelpViewer.h"

#include <QDir>

void HelpClick(UpdateSession& u) {
  // A bare name: the desktop's viewer opens it from the working directory.
  if (WindowSurface* window = u.display.presenter().windowSurface())
    window->showHelp(HelpPathBytes(ProgramHelpFileName()));
}

void DoubleClickHelp(UpdateSession& u, const QString& helpFolder) {
  if (WindowSurface* window = u.display.presenter().windowSurface())
    window->showHelp(HelpPathBytes(QDir(helpFolder).filePath(UpdateHelpFileName())));
}

QString HelpFolderFromSetting(const QString& setting, const QString& programFolder) {
  if (QDir::isAbsolutePath(setting)) return setting;
  return QDir::cleanPath(QDir(programFolder).filePath(setting));
}
