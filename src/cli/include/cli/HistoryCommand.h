#pragma once

#include <QStringList>

// update6210-cli history [--serial NUMBER] [--json | --csv] [--simulate]: the updates in the
// journal, newest first. The command comes first, with options of its own.

// Whether the command line (the program's name first) asks for the history.
bool IsHistoryCommand(const QStringList& arguments);
// Prints the history; returns the exit code (0 listed, 1 the journal could not be read, 2
// wrong use).
int RunHistoryCommand(const QStringList& arguments);
