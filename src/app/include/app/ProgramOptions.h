#pragma once

#include "startup/StartOptions.h"

#include <string>
#include <vector>

struct ProgramOptions {
  StartOptions start;       // what both front ends take: the simulated unit, files, shop
  bool checkFiles = false;  // list the files the program opens and whether each is there
  bool help = false;        // print the help and exit
  bool version = false;     // print the version and exit
  // Set by the start when the unit files come from the installed folder: says which.
  std::string filesNote;
};

// Reads the command line (the program's name first, UTF-8, the window system's options already
// taken out). False with `problem` on a usage error.
bool ParseProgramOptions(const std::vector<std::string>& arguments, ProgramOptions& options,
                         std::string& problem);

// The text --help prints; `program` as the program was started.
std::string ProgramHelpText(const std::string& program);
