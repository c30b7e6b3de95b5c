/*
 * Picks the help file for each kind of click and hands its path, as bytes, to the window; where
 * the presenter has no window, a click shows nothing. The program's help file is looked for in the
 * files folder first, the update help file in the help folder alone.
 */
#include "app/HelpCommands.h"

#include "app/HelpViewer.h"

#include <QDir>
#include <QFileInfo>

QString ProgramHelpFilePath(const QString& filesFolder, const QString& helpFolder) {
  const QString beside = QDir(filesFolder.isEmpty() ? QDir::currentPath() : filesFolder)
                             .absoluteFilePath(ProgramHelpFileName());
  // A folder of that name does not count. The fallback is returned unchecked, so a file missing
  // from both places is named under the help folder.
  if (QFileInfo(beside).isFile()) return beside;
  return QDir(helpFolder).absoluteFilePath(ProgramHelpFileName());
}

void HelpClick(UpdateSession& u, const QString& helpFolder) {
  const QString files = HelpFilePath(u.imageFolder);
  if (WindowSurface* window = u.display.presenter().windowSurface())
    window->showHelp(HelpPathBytes(ProgramHelpFilePath(files, helpFolder)));
}

void DoubleClickHelp(UpdateSession& u, const QString& helpFolder) {
  if (WindowSurface* window = u.display.presenter().windowSurface())
    window->showHelp(HelpPathBytes(QDir(helpFolder).filePath(UpdateHelpFileName())));
}

QString HelpFolderFromSetting(const QString& setting, const QString& programFolder) {
  if (QDir::isAbsolutePath(setting)) return setting;
  // A relative setting counts from the program's folder: "../help" with "/opt/u/bin" gives
  // "/opt/u/help".
  return QDir::cleanPath(QDir(programFolder).filePath(setting));
}
