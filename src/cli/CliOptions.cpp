/*
 * Turns the command line into a CliOptions, or into a text to print, or into a message about wrong
 * use. One table of options drives both the parser and the help page, so an option added there
 * appears in both. ParseCliOptions parses first, answers help and version next, and only then
 * reads the command word, the options of this program and the start options, in that order. The
 * first step that fails writes `problem` and stops the rest. The options may by then be partly
 * filled, so they count only when the result is Run.
 */
#include "cli/CliOptions.h"

#include "startup/HelpText.h"
#include "updater_version.h"

namespace {

// HelpText gives the options page and CliHelpText appends this text as it stands, so a changed
// command or exit code has to be changed here by hand. `history` is listed although ReadCommand
// would call it unknown: it has its own parser in HistoryCommand.cpp.
const char kCommandsAndExitCodes[] =
    "\nCommands:\n"
    "  find              List the VXI-11 servers found on the network.\n"
    "  identify ADDRESS  Link to the unit, identify it and give the verdict on its firmware.\n"
    "  update ADDRESS    Run the whole update (ADDRESS must be 192.168.0.254), or finish one\n"
    "                    that was cut.\n"
    "  history           List the updates in the journal, newest first (history --help).\n"
    "\nExit codes:\n"
    "  0  updated and verified (identify: the unit needs the update; find: servers found)\n"
    "  1  the update failed, was interrupted or was not confirmed, or the journal cannot be\n"
    "     written; the unit may need attention, the error line says what\n"
    "  2  wrong use: the command line, no terminal and no --yes or --web-pages, an address\n"
    "     other than the factory default address, a --record that fits no unfinished update\n"
    "     of the unit, several that fit and none chosen, a blank unit whose label was not\n"
    "     given while records may be its own, a --label-serial that is not the unit's\n"
    "  3  nothing to do: the unit's firmware is current or newer and neither --allow-reinstall\n"
    "     nor --allow-older was given; the unit was not changed\n"
    "  4  no unit found, or no link to the unit\n";

// The command line's options, in the order --help lists them.
std::vector<OptionEntry> CliOptionTable() {
  std::vector<OptionEntry> table = HelpAndVersionOptions();
  // The second field names the option's value and is empty for a plain switch: `yes` is only
  // tested with isSet, while `web-pages` is read with value().
  const std::vector<OptionEntry> own = {
      {"yes", "", "Confirm the update without asking (needed without a terminal).", ""},
      {"web-pages", "yes|no",
       "Reload the unit's standard web pages during the update: yes or no (asked on a terminal "
       "when not given).",
       ""},
      {"allow-older", "",
       "Update a unit whose firmware is newer, putting this older firmware on it.", ""},
      {"allow-reinstall", "", "Update a unit whose firmware is this one, programming it again.",
       ""},
      {"json", "file", "Write a report of the run into this file (JSON).", ""},
      {"history", "file", "Append one line per update to this file (JSON lines).", ""},
      FilesOption(),
      {"check-files", "",
       "List the firmware images and web pages the update reads, found, missing or bad, with "
       "what each image holds, and exit (1: a file missing, or an image that would stop the "
       "update).",
       ""},
      {"record", "id",
       "update: finish the unfinished update with this record identifier (update and history "
       "show it).",
       ""},
      {"label-serial", "number",
       "update: the serial number printed on the unit's label, which a unit whose serial "
       "number field is blank needs before an unfinished update gives it its values.",
       ""},
      {"label-mac", "address",
       "update: the MAC address printed on the unit's label, for two unfinished updates that "
       "hold the same serial number.",
       ""},
      SimulateOption("Work on a simulated 6210 running inside the program on loopback."),
      HistoryDbOption(),
      BenchOption(),
      InterfaceLibraryOption(),
  };
  table.insert(table.end(), own.begin(), own.end());
  // The entries are moved out of a temporary vector that the loop itself keeps alive, so nothing
  // else sees them emptied.
  for (OptionEntry& option : SimulatedUnitOptions()) table.push_back(std::move(option));
  return table;
}

std::string CliHelpText(const std::string& program) {
  const HelpPage page{
      program,
      "Brings the firmware of a model 6210 interface unit up to revision 00.07 "
      "over VXI-11, from a terminal or a script.",
      CliOptionTable(),
      {{"command", "find, identify ADDRESS or update ADDRESS.", "command [ADDRESS]"}}};
  return HelpText(page) + kCommandsAndExitCodes;
}

// Expects the words left after parsing, without the program's name: the first is the command, the
// second its address. options.command is set before the words are counted, so it can be changed
// even when the result is false.
bool ReadCommand(const std::vector<std::string>& words, CliOptions& options, std::string& problem) {
  if (words.empty()) {
    problem = "no command given: find, identify ADDRESS or update ADDRESS";
    return false;
  }
  const std::string& command = words.front();
  const bool takesAddress = command == "identify" || command == "update";
  if (command == "find") {
    options.command = CliOptions::Command::Find;
  } else if (command == "identify") {
    options.command = CliOptions::Command::Identify;
  } else if (command == "update") {
    options.command = CliOptions::Command::Update;
  } else {
    problem = "unknown command: " + command;
    return false;
  }
  // The command counts as a word too. `update` alone has 1 word where 2 are expected and gives
  // "update takes one ADDRESS"; `find` with an address has 2 where 1 is expected and gives "find
  // takes no ADDRESS".
  const std::size_t expected = takesAddress ? 2 : 1;
  if (words.size() != expected) {
    problem = command + (takesAddress ? " takes one ADDRESS" : " takes no ADDRESS");
    return false;
  }
  // words[1] exists here because the count above was checked first.
  if (takesAddress) options.address = UnitBytesOf(words[1]);
  return true;
}

// The command line's own options of `parsed`; false with `problem` on a bad value.
bool ReadOwnOptions(const ParsedCommandLine& parsed, CliOptions& options, std::string& problem) {
  options.yes = parsed.isSet("yes");
  // Without the option webPages keeps no answer, which AnswerFor passes on as a question still to
  // be asked. `--web-pages no` is an answer as well, so it must not be confused with leaving the
  // option out.
  if (parsed.isSet("web-pages")) {
    const std::string answer = parsed.value("web-pages");
    if (answer != "yes" && answer != "no") {
      problem = "--web-pages takes yes or no";
      return false;
    }
    options.webPages = answer == "yes";
  }
  options.allowOlder = parsed.isSet("allow-older");
  options.allowReinstall = parsed.isSet("allow-reinstall");
  options.jsonFile = parsed.value("json");
  options.historyFile = parsed.value("history");
  // ChooseFromJournal takes an empty recordId to mean that no record was named.
  options.recordId = parsed.value("record");
  options.labelSerial = UnitBytesOf(parsed.value("label-serial"));
  options.labelMac = UnitBytesOf(parsed.value("label-mac"));
  return true;
}

}  // namespace

CliParse ParseCliOptions(const std::vector<std::string>& arguments, CliOptions& options,
                         std::string& problem, std::string& helpText) {
  ParsedCommandLine parsed;
  if (!ParseCommandLine(CliOptionTable(), arguments, parsed, problem)) return CliParse::WrongUse;
  // Help and version are answered before the words are looked at, so both work without a command.
  switch (AskedFor(parsed)) {
    case Asked::Help:
      // The first argument is the program's name; front() on an empty list would be undefined,
      // hence the test.
      helpText = CliHelpText(arguments.empty() ? std::string() : arguments.front());
      return CliParse::Help;
    case Asked::Version:
      // The version goes out the same way as the help: the text in helpText and CliParse::Help as
      // the result.
      helpText = std::string("update6210-cli ") + kUpdaterVersion + "\n";
      return CliParse::Help;
    case Asked::Run:
      break;
  }
  // The file check needs no command.
  if (parsed.isSet("check-files") && parsed.words().empty()) {
    // This path returns before ReadCommand, which would refuse an empty list of words. Only the
    // start options are read here.
    options.checkFiles = true;
    return ReadStartOptions(parsed, options.start, problem) ? CliParse::Run : CliParse::WrongUse;
  }
  // The || stops at the first reader that fails, so `problem` keeps the message of the earliest
  // mistake.
  if (!ReadCommand(parsed.words(), options, problem) || !ReadOwnOptions(parsed, options, problem) ||
      !ReadStartOptions(parsed, options.start, problem))
    return CliParse::WrongUse;
  return CliParse::Run;
}
