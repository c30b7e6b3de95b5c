#pragma once

#include <cstdio>

// The width in columns of the terminal `stream` writes to; 0 when it is no terminal or does
// not say. One function per system, so that the progress bar fits the console there too.
int TerminalColumns(std::FILE* stream);
