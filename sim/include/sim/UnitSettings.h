#pragma once

#include <map>
#include <string>
#include <vector>

#include "sim/UnitSimulator.h"

namespace sim {

// How a simulated unit starts, as an operator sets it: its state, how long a reboot keeps it
// silent, the commands it refuses, whether it is switched off. One type and one set of
// defaults for unit6210-sim and for the front ends' simulated mode.
struct UnitSettings {
  bool locked = false;
  std::string userIdn;                  // empty: the unit holds no user identification
  std::string firmwareDate = "180315";  // yymmdd
  std::string serial = "1234567";
  int rebootSilentMs = 3000;
  // Commands the unit refuses, by header ("DIAG:SN" or a query's "CAL:LOCK?"), each with the
  // error code it answers.
  std::map<std::string, int> refusedCommands;
  // The unit is switched off: its address leads nowhere and nothing answers.
  bool poweredOff = false;
};

// One option of the settings. Programs show it as "--" + their prefix + name ("--sim-locked" in
// the front ends, "--locked" in unit6210-sim).
struct UnitSettingOption {
  const char* name;       // "locked", "user-idn", "firmware-date", ...
  const char* valueName;  // "yymmdd"; nullptr for a switch that takes no value
  const char* help;       // one line, with the default
  bool repeatable;        // may be given more than once ("fail-command")
};

// Every option of the settings, in the order --help lists them.
const std::vector<UnitSettingOption>& UnitSettingOptions();

// Applies one option, named without dashes or prefix, with its value (empty for a switch).
// False with the reason in `error` (naming "--" + prefix + name) on a bad value.
bool ApplyUnitSetting(const std::string& prefix, const std::string& name, const std::string& value,
                      UnitSettings& settings, std::string& error);

// `config` with the unit's state and reboot silence taken from `settings`.
UnitConfig WithUnitSettings(UnitConfig config, const UnitSettings& settings);
// Makes `unit` refuse the commands that `settings` names.
void RefuseCommands(const UnitSettings& settings, UnitSimulator& unit);

}  // namespace sim
