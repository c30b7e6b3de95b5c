#pragma once

#include "link/Updater.h"

#include <QString>

// Click on "Exit": restores a locked unit's lock, closes the links, ends the program.
void ExitClick(Updater& u);
// Click on "Help": the program's help file through the desktop's help viewer.
void HelpClick(Updater& u);
// Double-click on a free part of the window: the update help file from the installed help
// folder (an installation setting).
void DoubleClickHelp(Updater& u, const QString& helpFolder);
