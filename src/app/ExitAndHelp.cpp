#include "app/ExitAndHelp.h"

#include "app/Reporting.h"
#include "link/DevCmd.h"

#include <QDir>

void ExitClick(Updater& u) {
  UpdateRecord& rec = u.rec;
  HideError(u.ui);
  // A unit found locked was unlocked for the update; it leaves locked, as it came.
  if (rec.Lockstate == 1) {
    SendCommand(u, QStringLiteral("CAL:LOCK 1"));
    SendCommand(u, QStringLiteral("*SAV 0"));
  }
  // The program ends whatever the library answers, so its results change nothing here.
  if (rec.budlink != 0) {
    u.lib.destroy_link(rec.budlink);
    rec.budlink = 0;
  }
  u.lib.disconnectEth488();
  u.ui.endProgram();
}

void HelpClick(Updater& u) {
  // A bare name: the desktop's viewer opens it from the working directory.
  u.ui.showHelp(ProgramHelpFileName());
}

void DoubleClickHelp(Updater& u, const QString& helpFolder) {
  u.ui.showHelp(QDir(helpFolder).filePath(UpdateHelpFileName()));
}

QString HelpFolderFromSetting(const QString& setting, const QString& programFolder) {
  if (QDir::isAbsolutePath(setting)) return setting;
  return QDir::cleanPath(QDir(programFolder).filePath(setting));
}
