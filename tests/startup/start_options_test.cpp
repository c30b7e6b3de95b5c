// The options both front ends take, as each of them reads them: one table, one reading, and one
// line for a command line they refuse.
#include "app/ProgramOptions.h"
#include "cli/CliOptions.h"
#include "startup/StartErrors.h"
#include "startup/StartOptions.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// What the shared options set, in one line.
std::string Shown(const StartOptions& o) {
  std::ostringstream text;
  text << "simulate=" << o.simulate << " files=" << o.filesFolder << " db=" << o.historyDb
       << " serial=" << o.simulation.serial << " user=" << o.simulation.userIdn
       << " locked=" << o.simulation.locked << " reboot=" << o.simulation.rebootSilentMs;
  for (const auto& [header, code] : o.simulation.refusedCommands)
    text << " refuses " << header << "=" << code;
  return text.str();
}

// How a front end read `given`: the shared options in one line, or the line it refuses with.
struct Reading {
  std::string shown;
  std::string refusal;
};

Reading ByTheWindow(const Arguments& given) {
  Arguments arguments{"update6210"};
  arguments.insert(arguments.end(), given.begin(), given.end());
  ProgramOptions options;
  std::string problem;
  if (!ParseProgramOptions(arguments, options, problem))
    return {"", WrongUseLine("update6210", problem)};
  return {Shown(options.start), ""};
}

Reading ByTheCommandLine(const Arguments& given) {
  Arguments arguments{"update6210-cli", "find"};
  arguments.insert(arguments.end(), given.begin(), given.end());
  CliOptions options;
  std::string problem;
  std::string help;
  if (ParseCliOptions(arguments, options, problem, help) != CliParse::Run)
    return {"", WrongUseLine("update6210-cli", problem)};
  return {Shown(options.start), ""};
}

const char kDefaults[] = "simulate=0 files= db= serial=1234567 user= locked=0 reboot=3000";

struct SharedCase {
  const char* name;
  Arguments given;
  std::string shown;    // empty: refused
  std::string problem;  // what both say when they refuse it
};

const SharedCase kCases[] = {
    {"nothing", {}, kDefaults, ""},
    {"everything",
     {"--simulate", "--files", "unit files", "--history-db", "postgresql://bench@shop/history",
      "--sim-locked", "--sim-serial", "7654321", "--sim-user-idn", "Pr\u00FCf 3", "--sim-reboot-ms",
      "250", "--sim-fail-command", "DIAG:SN=17", "--sim-fail-command", "CAL:IDN?=5"},
     "simulate=1 files=unit files db=postgresql://bench@shop/history serial=7654321 "
     "user=Pr\xFC"
     "f 3 locked=1 reboot=250 refuses CAL:IDN?=5 refuses DIAG:SN=17",
     ""},
    {"the last value counts",
     {"--files=first", "--files", "last", "--sim-serial", "1", "--sim-serial", "2"},
     "simulate=0 files=last db= serial=2 user= locked=0 reboot=3000",
     ""},
    {"bad simulated value",
     {"--sim-reboot-ms", "soon"},
     "",
     "--sim-reboot-ms takes a number of milliseconds up to 600000"},
    {"bad simulated header",
     {"--simulate", "--sim-fail-command", "DIAG:SN"},
     "",
     "--sim-fail-command takes HEADER=CODE with a non-zero code, for example DIAG:SN=17"},
    {"unknown", {"--sim-nope"}, "", "Unknown option 'sim-nope'."},
    {"no value", {"--files"}, "", "Missing value after '--files'."},
    {"value for a switch", {"--simulate=yes"}, "", "Unexpected value after '--simulate'."},
};

class SharedOptionsTest : public ::testing::TestWithParam<SharedCase> {};

TEST_P(SharedOptionsTest, BothFrontEndsReadThemAlikeAndRefuseThemInOneStyle) {
  const SharedCase& c = GetParam();
  const Reading window = ByTheWindow(c.given);
  const Reading commandLine = ByTheCommandLine(c.given);
  EXPECT_EQ(window.shown, c.shown);
  EXPECT_EQ(commandLine.shown, c.shown);
  if (c.problem.empty()) {
    EXPECT_EQ(window.refusal, "");
    EXPECT_EQ(commandLine.refusal, "");
  } else {
    EXPECT_EQ(window.refusal, "update6210: error: " + c.problem + " (see --help)");
    EXPECT_EQ(commandLine.refusal, "update6210-cli: error: " + c.problem + " (see --help)");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedOptionsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SharedCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// Each shared option is listed by both helps, with its value and its words.
TEST(SharedOptionsHelpTest, BothHelpsListEverySharedOption) {
  CliOptions cliOptions;
  std::string problem;
  std::string cliHelp;
  ASSERT_EQ(ParseCliOptions({"update6210-cli", "--help"}, cliOptions, problem, cliHelp),
            CliParse::Help);
  const std::string windowHelp = ProgramHelpText("update6210");
  std::vector<OptionEntry> shared = HelpAndVersionOptions();
  shared.push_back(FilesOption());
  shared.push_back(HistoryDbOption());
  for (const OptionEntry& option : SimulatedUnitOptions()) shared.push_back(option);
  for (const OptionEntry& option : shared) {
    SCOPED_TRACE(option.name);
    std::string names = "--" + option.name;
    if (!option.valueName.empty()) names += " <" + option.valueName + ">";
    const std::string firstWords = option.help.substr(0, option.help.find(' ', 12));
    for (const std::string* help : {&windowHelp, static_cast<const std::string*>(&cliHelp)}) {
      const std::size_t at = help->find(names + " ");
      ASSERT_NE(at, std::string::npos) << *help;
      EXPECT_EQ(help->substr(help->find_first_not_of(' ', at + names.size()), firstWords.size()),
                firstWords);
    }
  }
}

}  // namespace
