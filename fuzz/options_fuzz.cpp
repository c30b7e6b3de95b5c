// Both front ends' command lines from arbitrary arguments (split at NUL bytes): the shared
// option table and its reader, the command line's and the window's own options. A refusal has
// its reason; nothing faults.
#include "app/ProgramOptions.h"
#include "cli/CliOptions.h"
#include "startup/CommandLine.h"
#include "startup/StartOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments{"program"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  arguments.push_back(word);

  std::string problem;
  std::string help;
  CliOptions cli;
  if (ParseCliOptions(arguments, cli, problem, help) == CliParse::WrongUse && problem.empty())
    __builtin_trap();

  ProgramOptions window;
  problem.clear();
  if (!ParseProgramOptions(arguments, window, problem) && problem.empty()) __builtin_trap();

  std::vector<OptionEntry> table = HelpAndVersionOptions();
  for (const OptionEntry& entry : {SimulateOption("s"), FilesOption(), HistoryDbOption()})
    table.push_back(entry);
  for (const OptionEntry& entry : SimulatedUnitOptions()) table.push_back(entry);
  ParsedCommandLine parsed;
  problem.clear();
  if (!ParseCommandLine(table, arguments, parsed, problem)) {
    if (problem.empty()) __builtin_trap();
    return 0;
  }
  StartOptions start;
  ReadStartOptions(parsed, start, problem);
  (void)UnitBytesOf(arguments.back());
  return 0;
}
