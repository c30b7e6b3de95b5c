#pragma once

#include "core/Reporter.h"

#include <QString>

// Opens a compiled help file: with a CHM viewer found on the PATH, otherwise with the
// application the desktop names for compiled help. A missing file, or one that no viewer could
// open, is reported in a message box (OK, given title) that names the file's full path.
void OpenHelpFile(const QString& path, Reporter& ui, const QString& title);
