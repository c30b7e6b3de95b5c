// The simulated unit's options on the program's command line: one "--sim-" option for each
// entry of the unit's settings table, each read by the unit's own parser.
#include "app/ProgramOptions.h"
#include "app/WindowSystemOptions.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Arguments = std::vector<std::string>;

// Reads `arguments` as the program does; false on a usage error.
bool Parse(const Arguments& arguments, ProgramOptions& options) {
  std::string problem;
  return ParseProgramOptions(arguments, options, problem);
}

TEST(ProgramOptionsTest, EverySimulatedUnitOptionIsReadIntoTheSettings) {
  ProgramOptions options;
  ASSERT_TRUE(Parse(
      {"update6210", "--simulate", "--sim-locked", "--sim-user-idn", "Pr\u00FCf 3",
       "--sim-firmware-date", "170102", "--sim-serial", "7654321", "--sim-reboot-ms", "250",
       "--sim-fail-command", "DIAG:SN=17", "--sim-fail-command", "CAL:IDN?=5", "--sim-powered-off"},
      options));
  const sim::UnitSettings& unit = options.start.simulation;
  EXPECT_TRUE(options.start.simulate);
  EXPECT_TRUE(unit.locked);
  EXPECT_EQ(unit.userIdn,
            "Pr\xFC"
            "f 3");  // one byte a character, as the unit holds it
  EXPECT_EQ(unit.firmwareDate, "170102");
  EXPECT_EQ(unit.serial, "7654321");
  EXPECT_EQ(unit.rebootSilentMs, 250);
  EXPECT_EQ(unit.refusedCommands, (std::map<std::string, int>{{"DIAG:SN", 17}, {"CAL:IDN?", 5}}));
  EXPECT_TRUE(unit.poweredOff);
}

TEST(ProgramOptionsTest, WithoutOptionsTheUnitHasItsDefaults) {
  ProgramOptions options;
  ASSERT_TRUE(Parse({"update6210"}, options));
  const sim::UnitSettings defaults;
  EXPECT_FALSE(options.start.simulation.locked);
  EXPECT_EQ(options.start.simulation.firmwareDate, defaults.firmwareDate);
  EXPECT_EQ(options.start.simulation.rebootSilentMs, defaults.rebootSilentMs);
  EXPECT_TRUE(options.start.simulation.refusedCommands.empty());
}

TEST(ProgramOptionsTest, ABadValueIsAUsageError) {
  for (const Arguments& bad :
       {Arguments{"--sim-firmware-date", "12"}, Arguments{"--sim-fail-command", "DIAG:SN"},
        Arguments{"--sim-reboot-ms", "soon"}}) {
    SCOPED_TRACE(bad.front() + " " + bad.back());
    Arguments arguments{"update6210"};
    arguments.insert(arguments.end(), bad.begin(), bad.end());
    ProgramOptions options;
    EXPECT_FALSE(Parse(arguments, options));
  }
}

TEST(ProgramOptionsTest, HelpAndVersionAreAnsweredWhateverTheOtherValues) {
  const struct {
    const char* asked;
    bool help;
    bool version;
  } cases[] = {{"--help", true, false},
               {"-h", true, false},
               {"--help-all", true, false},
               {"--version", false, true},
               {"-v", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    ProgramOptions options;
    ASSERT_TRUE(Parse({"update6210", "--sim-firmware-date", "12", c.asked}, options));
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
  }
}

// The program reads its own options before the window system starts, so Qt's are taken out
// first, with their values, given with one dash or two.
TEST(WindowSystemOptionsTest, QtsOptionsAreTakenOutAndTheProgramsKept) {
  const struct {
    Arguments given;
    Arguments kept;
  } cases[] = {
      {{"update6210", "-platform", "offscreen", "--check-files"}, {"update6210", "--check-files"}},
      {{"update6210", "--display", ":1", "--files", "units"}, {"update6210", "--files", "units"}},
      {{"update6210", "-style=fusion", "-reverse", "--simulate"}, {"update6210", "--simulate"}},
      {{"update6210", "--sim-user-idn", "Bench 4", "-qwindowtitle", "T"},
       {"update6210", "--sim-user-idn", "Bench 4"}},
      {{"update6210", "--platforms", "x"}, {"update6210", "--platforms", "x"}},
      {{"update6210", "-platform"}, {"update6210"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.given));
    EXPECT_EQ(WithoutWindowSystemOptions(c.given), c.kept);
  }
}

}  // namespace
