/*
 * Checks how option text becomes simulator settings, at two levels. ApplyUnitSetting takes one
 * name and value and either changes one field of a UnitSettings or returns false with an error
 * text. ParseSimulatorOptions takes a whole argument list and fills a SimulatorOptions, which
 * UnitConfigOf then turns into the UnitConfig that the tests read. Error texts name the option
 * with the prefix the caller passes, or with none for the simulator's own arguments. Table rows
 * start from new objects, so their order does not matter.
 */
#include "SimulatorOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/UnitSettings.h"

namespace sim {
namespace {

// Compares field by field with EXPECT, so one run shows each field that differs. A field added to
// UnitSettings has to be added here too, or the tests that rely on nothing else changing will not
// notice it.
void ExpectSameSettings(const UnitSettings& actual, const UnitSettings& expected) {
  EXPECT_EQ(actual.locked, expected.locked);
  EXPECT_EQ(actual.userIdn, expected.userIdn);
  EXPECT_EQ(actual.firmwareDate, expected.firmwareDate);
  EXPECT_EQ(actual.serial, expected.serial);
  EXPECT_EQ(actual.rebootSilentMs, expected.rebootSilentMs);
  EXPECT_EQ(actual.refusedCommands, expected.refusedCommands);
  EXPECT_EQ(actual.poweredOff, expected.poweredOff);
}

// A row states its result as an edit of the defaults, so it names only the field its option may
// touch.
struct GoodSetting {
  const char* name;
  const char* value;
  void (*expect)(UnitSettings& s);  // the defaults as the value changes them
};

TEST(UnitSettings, EachOptionSetsItsOwnFieldAndNoOther) {
  // Both ends of the reboot-ms range, 0 and 600000, are accepted. fail-command keeps the header as
  // typed, so cal:idn stays in lower case as the map key, and a code may be negative or have nine
  // digits. The octal escape \374 ends after three digits; a hex escape would take the following f
  // as well.
  const GoodSetting cases[] = {
      {"locked", "", [](UnitSettings& s) { s.locked = true; }},
      {"powered-off", "", [](UnitSettings& s) { s.poweredOff = true; }},
      {"user-idn", "Pr\374fplatz 3", [](UnitSettings& s) { s.userIdn = "Pr\374fplatz 3"; }},
      {"serial", "12345678", [](UnitSettings& s) { s.serial = "12345678"; }},
      {"firmware-date", "190101", [](UnitSettings& s) { s.firmwareDate = "190101"; }},
      {"reboot-ms", "0", [](UnitSettings& s) { s.rebootSilentMs = 0; }},
      {"reboot-ms", "600000", [](UnitSettings& s) { s.rebootSilentMs = 600000; }},
      {"fail-command", "CAL:LOCK?=17",
       [](UnitSettings& s) { s.refusedCommands["CAL:LOCK?"] = 17; }},
      {"fail-command", "DIAG:SN=-203",
       [](UnitSettings& s) { s.refusedCommands["DIAG:SN"] = -203; }},
      {"fail-command", "*IDN?=5", [](UnitSettings& s) { s.refusedCommands["*IDN?"] = 5; }},
      {"fail-command", "cal:idn=123456789",
       [](UnitSettings& s) { s.refusedCommands["cal:idn"] = 123456789; }},
  };
  for (const GoodSetting& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    UnitSettings settings;
    UnitSettings expected;
    c.expect(expected);
    std::string error;
    EXPECT_TRUE(ApplyUnitSetting("sim-", c.name, c.value, settings, error)) << error;
    ExpectSameSettings(settings, expected);
  }
}

// A second fail-command adds an entry to the map and leaves the earlier one in place; comparing
// whole maps also catches an entry too many.
TEST(UnitSettings, RefusedCommandsAddUp) {
  UnitSettings settings;
  std::string error;
  ASSERT_TRUE(ApplyUnitSetting("sim-", "fail-command", "DIAG:SN=17", settings, error));
  ASSERT_TRUE(ApplyUnitSetting("sim-", "fail-command", "CAL:LOCK?=11", settings, error));
  EXPECT_EQ(settings.refusedCommands,
            (std::map<std::string, int>{{"DIAG:SN", 17}, {"CAL:LOCK?", 11}}));
}

struct BadSetting {
  const char* prefix;
  const char* name;
  const char* value;
  const char* error;
};

TEST(UnitSettings, BadValuesAreNamedWithThePrefixAndChangeNothing) {
  const char* const kDate = "takes six digits, yymmdd";
  const char* const kReboot = "takes a number of milliseconds up to 600000";
  const char* const kFail = "takes HEADER=CODE with a non-zero code, for example DIAG:SN=17";
  // Several rows sit just outside a limit: five and seven digits for a date, 600001 for the reboot
  // time, ten digits for a code where nine are accepted above. The backslash in LOCK?\?= keeps the
  // two question marks and the equals sign from being read as a trigraph for #.
  const BadSetting cases[] = {
      {"sim-", "firmware-date", "18031", kDate},
      {"sim-", "firmware-date", "1803150", kDate},
      {"sim-", "firmware-date", "18-3-15", kDate},
      {"", "firmware-date", "", kDate},
      {"sim-", "reboot-ms", "600001", kReboot},
      {"sim-", "reboot-ms", "-1", kReboot},
      {"sim-", "reboot-ms", "3s", kReboot},
      {"", "reboot-ms", "", kReboot},
      {"sim-", "fail-command", "DIAG:SN", kFail},
      {"sim-", "fail-command", "DIAG:SN=0", kFail},
      {"sim-", "fail-command", "=5", kFail},
      {"sim-", "fail-command", "DIAG SN=5", kFail},
      {"sim-", "fail-command", "DIAG:SN=x", kFail},
      {"sim-", "fail-command", ":CAL=5", kFail},
      {"sim-", "fail-command", "CAL?:LOCK=5", kFail},
      {"sim-", "fail-command", "CAL:LOCK?\?=5", kFail},
      {"sim-", "fail-command", "DIAG2:SN=5", kFail},
      {"", "fail-command", "DIAG:SN=1234567890", kFail},
      {"sim-", "locked", "yes", "takes no value"},
      {"", "powered-off", "1", "takes no value"},
  };
  for (const BadSetting& c : cases) {
    SCOPED_TRACE(std::string(c.prefix) + c.name + " " + c.value);
    UnitSettings settings;
    std::string error;
    EXPECT_FALSE(ApplyUnitSetting(c.prefix, c.name, c.value, settings, error));
    // For prefix sim-, locked and yes this is "--sim-locked takes no value"; with an empty prefix,
    // powered-off and 1 it is "--powered-off takes no value".
    EXPECT_EQ(error, "--" + std::string(c.prefix) + c.name + " " + c.error);
    ExpectSameSettings(settings, UnitSettings{});
  }
}

TEST(UnitSettings, UnknownOptionIsNamedWithThePrefix) {
  UnitSettings settings;
  std::string error;
  EXPECT_FALSE(ApplyUnitSetting("sim-", "colour", "blue", settings, error));
  EXPECT_EQ(error, "unknown option --sim-colour");
}

TEST(SimulatorOptions, StartsFromTheSharedDefaults) {
  SimulatorOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimulatorOptions({}, o, error)) << error;
  const UnitSettings defaults;
  const UnitConfig config = UnitConfigOf(o);
  // The literal pins the default itself; the comparison after it would still pass if both sides
  // moved together.
  EXPECT_EQ(config.rebootSilentMs, 3000);
  EXPECT_EQ(config.rebootSilentMs, defaults.rebootSilentMs);
  EXPECT_EQ(config.state.serial, defaults.serial);
  EXPECT_EQ(config.state.firmwareDate, defaults.firmwareDate);
  EXPECT_EQ(config.state.userIdn, defaults.userIdn);
  EXPECT_EQ(config.state.calLocked, defaults.locked);
  EXPECT_FALSE(o.unit.poweredOff);
}

TEST(SimulatorOptions, SetsTheUnitAndItsFaults) {
  SimulatorOptions o;
  std::string error;
  // --locked stands alone, so the argument after it is read as the next option, while -1=17 is
  // read as the value of --fail-area although it begins with a dash. The leading space in the
  // raw-idn text has to survive. late:1500 is split into RebootReturn::Late and 1500 extra
  // milliseconds.
  ASSERT_TRUE(ParseSimulatorOptions(
      {"--address", "127.0.0.3", "--portmapper-port", "0", "--serial", "12345678", "--locked",
       "--raw-idn", " Vantrel Electronics, 6210, 1234567, Rev 00.07", "--max-recv-size", "4096",
       "--fail", "transfer_end=31", "--fail-area", "-1=17", "--reboot-return", "late:1500",
       "--drop-transfer-after", "100"},
      o, error))
      << error;
  const UnitConfig config = UnitConfigOf(o);
  EXPECT_EQ(config.bindAddress, "127.0.0.3");
  EXPECT_EQ(config.portmapperPort, 0);
  EXPECT_EQ(config.state.serial, "12345678");
  EXPECT_TRUE(config.state.calLocked);
  EXPECT_EQ(config.state.rawIdn, " Vantrel Electronics, 6210, 1234567, Rev 00.07");
  EXPECT_EQ(config.maxRecvSize, 4096u);
  // The faults are read from the options, not from the UnitConfig. at() throws on a missing key,
  // so a lost fault fails the test instead of reading as 0.
  EXPECT_EQ(o.failures.at(Operation::TransferEnd), 31);
  EXPECT_EQ(o.areaFailures.at(-1), 17);
  EXPECT_EQ(o.rebootReturn, RebootReturn::Late);
  EXPECT_EQ(o.rebootLateExtraMs, 1500);
  EXPECT_EQ(o.dropTransferAfterBytes, 100);
}

TEST(SimulatorOptions, SetsHowTheUnitKeepsItsConnectionsAndWhatItOffers) {
  SimulatorOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimulatorOptions(
      {"--no-service-program", "--idle-ms", "500", "--linked-idle-ms", "700", "--keepalive-idle-ms",
       "2000", "--keepalive-interval-ms", "1000", "--keepalive-probes", "3"},
      o, error))
      << error;
  const UnitConfig config = UnitConfigOf(o);
  EXPECT_FALSE(config.offersServiceProgram);
  EXPECT_EQ(config.idleCloseMs, 500);
  EXPECT_EQ(config.linkedIdleCloseMs, 700);
  EXPECT_EQ(config.keepAlive.idleMs, 2000);
  EXPECT_EQ(config.keepAlive.intervalMs, 1000);
  EXPECT_EQ(config.keepAlive.probes, 3);
}

TEST(SimulatorOptions, RefusesCommandsByHeaderAndTakesTextsByteForByte) {
  SimulatorOptions o;
  std::string error;
  ASSERT_TRUE(ParseSimulatorOptions(
      {"--fail-command", "DIAG:SN=-203", "--fail-command", "cal:idn=5", "--fail-command",
       "CAL:LOCK?=17", "--mac", "00-0d-3f-12-34-56", "--user-idn", "Pr\374fplatz 3"},
      o, error))
      << error;
  EXPECT_EQ(o.unit.refusedCommands,
            (std::map<std::string, int>{{"DIAG:SN", -203}, {"cal:idn", 5}, {"CAL:LOCK?", 17}}));
  // The mac text reaches the state in lower case as given; UnitModel::setMac, in contrast, stores
  // upper case.
  const UnitConfig config = UnitConfigOf(o);
  EXPECT_EQ(config.state.mac, "00-0d-3f-12-34-56");
  EXPECT_EQ(config.state.userIdn, "Pr\374fplatz 3");
}

TEST(SimulatorOptions, OldSpellingsAndNewOnesSetTheSameSettings) {
  const std::vector<std::vector<std::string>> spellings = {
      {"--date", "190101", "--reboot-silent-ms", "1500", "--powered-off"},
      {"--firmware-date", "190101", "--reboot-ms", "1500", "--powered-off"},
  };
  for (const auto& args : spellings) {
    SCOPED_TRACE(args[0]);
    SimulatorOptions o;
    std::string error;
    ASSERT_TRUE(ParseSimulatorOptions(args, o, error)) << error;
    EXPECT_EQ(UnitConfigOf(o).state.firmwareDate, "190101");
    EXPECT_EQ(UnitConfigOf(o).rebootSilentMs, 1500);
    EXPECT_TRUE(o.unit.poweredOff);
  }
}

TEST(SimulatorOptions, RefusesBadInput) {
  // The wording of the error is left open here; it only has to be non-empty. 65536 is one above
  // the largest port, --serial comes last with no value to take, and "--fail reboot" lacks the
  // =CODE part.
  const std::vector<std::vector<std::string>> cases = {
      {"--portmapper-port", "65536"},
      {"--max-recv-size", "512"},
      {"--fail", "nothing=3"},
      {"--fail", "reboot"},
      {"--reboot-return", "soon"},
      {"--serial"},
      {"--colour", "blue"},
      {"--fail-command", "DIAG:SN"},
      {"--fail-command", "=5"},
      {"--fail-command", "DIAG SN=5"},
      {"--date", "2019"},
      {"--reboot-silent-ms", "-5"},
      {"--keepalive-idle-ms", "999"},
      {"--keepalive-probes", "0"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    SimulatorOptions o;
    std::string error;
    EXPECT_FALSE(ParseSimulatorOptions(args, o, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(SimulatorOptions, SharedSettingsAreNamedWithoutPrefix) {
  SimulatorOptions o;
  std::string error;
  EXPECT_FALSE(ParseSimulatorOptions({"--firmware-date", "2019"}, o, error));
  EXPECT_EQ(error, "--firmware-date takes six digits, yymmdd");
}

TEST(SimulatorOptions, HelpListsEverySharedSetting) {
  const std::string usage = SimulatorUsage();
  for (const UnitSettingOption& option : UnitSettingOptions()) {
    SCOPED_TRACE(option.name);
    std::string shown = "--" + std::string(option.name);
    if (option.valueName != nullptr) shown += " " + std::string(option.valueName);
    // The newline makes the match end with the line, so a name that is only the start of a longer
    // option does not count as listed.
    EXPECT_NE(usage.find(shown + "\n"), std::string::npos);
    EXPECT_NE(usage.find(option.help), std::string::npos);
  }
}

}  // namespace
}  // namespace sim
