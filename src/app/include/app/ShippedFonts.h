#pragma once

#include <QString>

// The fonts shipped in the "fonts" folder beside the program (the Windows build ships the
// window's Liberation Sans there; on Linux the package depends on the system's). Each font file
// found is made known to the application; when the window's family is among them it becomes the
// application's font too, so that message boxes are laid out in it as the window is. Returns
// the number of font files loaded.
int LoadShippedFonts(const QString& programFolder);

// On Windows, before the application is made: draws the shipped font with Qt's own rasterizer
// (the FreeType engine of the Windows platform) rather than the system's, so that the window's
// text is drawn as on Linux; under the system's engine a one-pixel stem such as the "I" of
// "VXI-11" was seen to vanish. An environment that names a platform of its own is kept.
void ChooseFontEngine();
