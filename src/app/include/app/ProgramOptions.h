#pragma once

#include "sim/UnitSettings.h"

#include <QString>
#include <QStringList>

struct ProgramOptions {
  bool simulate = false;
  sim::UnitSettings simulation;
  QString filesFolder;      // firmware images and web pages; empty: the working directory
  bool checkFiles = false;  // list the files the program opens and whether each is there
  QString historyDb;        // the shop's database, as given; empty: UPDATER_HISTORY_DB or none
};

// When the command line asks for help, prints the help text and returns true. Runs before the
// window system starts, so the help needs no display; options meant for the window system are
// no reason to withhold it.
bool PrintHelpIfAsked(int& argc, char** argv);

// Reads the command line (the program's name first, the window system's options already taken
// out). On a usage error prints it and returns false.
bool ParseProgramOptions(const QStringList& arguments, ProgramOptions& options);
