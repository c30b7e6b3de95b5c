#include "app/HelpCommands.h"

#include <QDir>

void HelpClick(ProcedureContext& u) {
  // A bare name: the desktop's viewer opens it from the working directory.
  u.ui.showHelp(ProgramHelpFileName());
}

void DoubleClickHelp(ProcedureContext& u, const QString& helpFolder) {
  u.ui.showHelp(QDir(helpFolder).filePath(UpdateHelpFileName()));
}

QString HelpFolderFromSetting(const QString& setting, const QString& programFolder) {
  if (QDir::isAbsolutePath(setting)) return setting;
  return QDir::cleanPath(QDir(programFolder).filePath(setting));
}
