#pragma once

#include "startup/StartOptions.h"

#include <optional>
#include <string>
#include <vector>

struct CliOptions {
  enum class Command { Find, Identify, Update };
  Command command = Command::Find;
  std::string address;           // identify and update: the unit's address, as bytes
  bool yes = false;              // the update's confirmation is given
  std::optional<bool> webPages;  // the answer to the web page question, when given
  bool allowOlder = false;       // a unit with newer firmware may get this older one
  bool allowReinstall = false;   // a unit with this firmware may get it again
  std::string jsonFile;          // report of the run (UTF-8); empty: none
  std::string historyFile;       // one line appended per update (UTF-8); empty: none
  std::string recordId;          // update: the unfinished update to finish; empty: none named
  bool checkFiles = false;       // list the unit files the update reads, and exit
  std::string labelSerial;       // update: the serial number on the unit's label; empty: not given
  std::string labelMac;          // update: the MAC address on the unit's label; empty: not given
  StartOptions start;            // what both front ends take: the simulated unit, files, shop
};

enum class CliParse { Run, Help, WrongUse };

// Reads the command line (the program's name first, UTF-8). On WrongUse `problem` says why; on
// Help `helpText` holds the text to print (the help, or the version for --version).
CliParse ParseCliOptions(const std::vector<std::string>& arguments, CliOptions& options,
                         std::string& problem, std::string& helpText);
