#pragma once

#include "startup/CommandLine.h"

#include <string>
#include <vector>

// A word of the command line that is no option, as the help shows it.
struct WordEntry {
  std::string name;    // "command"
  std::string help;    // "find, identify ADDRESS or update ADDRESS."
  std::string syntax;  // in the usage line: "command [ADDRESS]"
};

// What --help shows of a program.
struct HelpPage {
  std::string program;      // as the program was started: the first argument
  std::string description;  // one line under the usage
  std::vector<OptionEntry> options;
  std::vector<WordEntry> words;
};

// The help in the layout the programs have always shown: the usage line, the description, then
// each option's names in one column and its help wrapped beside it (its first line up to the
// 79th column, the lines after it up to the 80th), then the words the same way.
std::string HelpText(const HelpPage& page);
