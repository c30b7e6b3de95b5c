#pragma once

#include "app/SimulatedUnit.h"

#include <QCoreApplication>
#include <QString>

struct ProgramOptions {
  bool simulate = false;
  SimulationSettings simulation;
  QString filesFolder;      // firmware images and web pages; empty: the working directory
  bool checkFiles = false;  // list the files the program opens and whether each is there
};

// Reads the command line. On a usage error prints it and returns false.
bool ParseProgramOptions(const QCoreApplication& app, ProgramOptions& options);
