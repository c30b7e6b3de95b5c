/*
 * Defines the program's command line. One option table serves both the help text and the parser,
 * so an entry added to it is listed and accepted alike. Parsing sets the flags for the file check,
 * help and version first and reads the start options last.
 */
#include "app/ProgramOptions.h"

#include "startup/HelpText.h"

namespace {

// Shared by the table entry and the query after parsing, which must use the same name.
constexpr char kCheckFiles[] = "check-files";

// The program's options, in the order --help lists them.
std::vector<OptionEntry> ProgramOptionTable() {
  std::vector<OptionEntry> table = HelpAndVersionOptions();
  table.push_back(
      SimulateOption("Update a simulated 6210 running inside the program on loopback."));
  table.push_back(FilesOption());
  table.push_back(
      {kCheckFiles, "",
       "List the files the program opens, found, missing or bad, with what each image holds, and "
       "exit (1: a file missing, or an image that would stop the update).",
       ""});
  table.push_back(HistoryDbOption());
  table.push_back(BenchOption());
  table.push_back(InterfaceLibraryOption());
  for (OptionEntry& option : SimulatedUnitOptions()) table.push_back(std::move(option));
  return table;
}

}  // namespace

std::string ProgramHelpText(const std::string& program) {
  return HelpText(
      {program,
       "Brings the firmware of a model 6210 interface unit up to revision 00.07 over VXI-11.",
       ProgramOptionTable(),
       {}});
}

bool ParseProgramOptions(const std::vector<std::string>& arguments, ProgramOptions& result,
                         std::string& problem) {
  ParsedCommandLine parsed;
  // When this fails, the result is still as the caller passed it; when the start options fail
  // below, the flags are already set.
  if (!ParseCommandLine(ProgramOptionTable(), arguments, parsed, problem)) return false;
  result.checkFiles = parsed.isSet(kCheckFiles);
  result.help = AskedFor(parsed) == Asked::Help;
  result.version = AskedFor(parsed) == Asked::Version;
  // Asked for help, the program prints it whatever the other values.
  if (result.help || result.version) return true;
  // Skipped for help and version, so the start options then keep the values the caller gave them.
  return ReadStartOptions(parsed, result.start, problem);
}
