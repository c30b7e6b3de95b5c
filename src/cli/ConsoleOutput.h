#pragma once

// The command line writes UTF-8 and redraws its bar with the terminal's escape sequences
// ("\033[K"), on Windows too: a Windows console shows both once told so; a POSIX terminal needs
// nothing.
#ifdef _WIN32
void PrepareConsoleOutput();
#else
inline void PrepareConsoleOutput() {}
#endif
