#pragma once

// The command line writes UTF-8 on Windows too: a Windows console shows it once told so; a POSIX
// terminal needs nothing.
#ifdef _WIN32
void UseUtf8Console();
#else
inline void UseUtf8Console() {}
#endif
