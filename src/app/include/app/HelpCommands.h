#pragma once

#include "core/UpdateSession.h"

#include <QString>

// The help file that "Help" opens from the unit files' folder or the installed help folder.
inline QString ProgramHelpFileName() {
  return QStringLiteral("VXI-11_VOruduv_Help.chm");
}
// The help file that a double-click opens from the installed help folder.
inline QString UpdateHelpFileName() {
  return QStringLiteral("VXI-11update_help.chm");
}

// The file "Help" opens: the program's help file in the files folder (`filesFolder`, the
// working folder when empty) when it is there, else the one in the installed help folder.
QString ProgramHelpFilePath(const QString& filesFolder, const QString& helpFolder);

// Click on "Help": the program's help file through the desktop's help viewer, from the files
// folder the session reads the images from, else from the installed help folder.
void HelpClick(UpdateSession& u, const QString& helpFolder);
// Double-click on a free part of the window: the update help file from the installed help
// folder (an installation setting).
void DoubleClickHelp(UpdateSession& u, const QString& helpFolder);

// The installed help folder from its setting: an absolute folder as it stands, a relative one
// taken from the program's own folder, so that an installation works wherever it was unpacked.
QString HelpFolderFromSetting(const QString& setting, const QString& programFolder);
