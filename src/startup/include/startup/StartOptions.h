#pragma once

#include "sim/UnitSettings.h"
#include "startup/CommandLine.h"

#include <string>
#include <vector>

// What both front ends are told at start: where the unit is (on the network, or simulated
// inside the program), where the images are, and the shop's database.
struct StartOptions {
  bool simulate = false;
  sim::UnitSettings simulation;  // the simulated unit's settings, from the --sim- options
  std::string filesFolder;       // firmware images and web pages (UTF-8); empty: the working one
  std::string historyDb;         // the shop's database, as given; empty: UPDATER_HISTORY_DB or none
  std::string bench;             // this bench's name, as given; empty: UPDATER_BENCH or the host
  // The maker's 32-bit interface library to use instead of ours (UTF-8 path), from
  // --interface-library or UPDATER_INTERFACE_LIBRARY; empty: ours. Not in the simulated mode.
  std::string interfaceLibrary;
};

// The options both front ends take, each defined here once. A front end lists them in its own
// table, in the order its help shows them, beside its own options.

// -h/--help, --help-all and -v/--version.
std::vector<OptionEntry> HelpAndVersionOptions();
// --simulate, in the front end's words.
OptionEntry SimulateOption(const std::string& help);
// --files <folder>.
OptionEntry FilesOption();
// --history-db <url>.
OptionEntry HistoryDbOption();
// --bench <name>.
OptionEntry BenchOption();
// --interface-library <file>.
OptionEntry InterfaceLibraryOption();
// One "--sim-" option for each entry of the simulated unit's settings table, in its order.
std::vector<OptionEntry> SimulatedUnitOptions();

enum class Asked { Run, Help, Version };
// Whether the command line asks for the help or the version instead of a run.
Asked AskedFor(const ParsedCommandLine& parsed);

// The shared options of `parsed`. False with `problem` on a bad value of a simulated unit's
// option ("--sim-reboot-ms takes a number of milliseconds up to 600000").
bool ReadStartOptions(const ParsedCommandLine& parsed, StartOptions& options, std::string& problem);

// A word of the command line (UTF-8) as the unit holds text: one byte a character, in the
// Western single-byte code page the library carries; "ü" becomes byte 0xFC, and a character the
// code page lacks becomes '?'.
std::string UnitBytesOf(const std::string& utf8);
