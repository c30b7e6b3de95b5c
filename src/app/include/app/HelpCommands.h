#pragma once

#include "core/UpdateSession.h"

#include <QString>

// The help file that "Help" opens from the working folder.
inline QString ProgramHelpFileName() {
  return QStringLiteral("VXI-11_VOruduv_Help.chm");
}
// The help file that a double-click opens from the installed help folder.
inline QString UpdateHelpFileName() {
  return QStringLiteral("VXI-11update_help.chm");
}

// Click on "Help": the program's help file through the desktop's help viewer.
void HelpClick(UpdateSession& u);
// Double-click on a free part of the window: the update help file from the installed help
// folder (an installation setting).
void DoubleClickHelp(UpdateSession& u, const QString& helpFolder);

// The installed help folder from its setting: an absolute folder as it stands, a relative one
// taken from the program's own folder, so that an installation works wherever it was unpacked.
QString HelpFolderFromSetting(const QString& setting, const QString& programFolder);
