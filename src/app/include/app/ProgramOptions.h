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
  bool help = false;        // print the help and exit
  bool version = false;     // print the version and exit
};

// Reads the command line (the program's name first, the window system's options already taken
// out). On a usage error prints it and returns false.
bool ParseProgramOptions(const QStringList& arguments, ProgramOptions& options);

// The text --help prints.
QString ProgramHelpText();
