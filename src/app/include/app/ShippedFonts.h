#pragma once

#include <QString>

// The fonts shipped in the "fonts" folder beside the program (the Windows build ships the
// window's Liberation Sans there; on Linux the package depends on the system's). Each font file
// found is made known to the application; when the window's family is among them it becomes the
// application's font too, so that message boxes are laid out in it as the window is. Returns
// the number of font files loaded.
int LoadShippedFonts(const QString& programFolder);
