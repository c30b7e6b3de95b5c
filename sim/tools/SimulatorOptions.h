#pragma once

// Command-line options of unit6210-sim.

#include <map>
#include <string>
#include <vector>

#include "sim/UnitSettings.h"
#include "sim/UnitSimulator.h"

namespace sim {

struct SimulatorOptions {
  // What an operator sets in any simulated unit: locked, user identification, firmware date,
  // serial number, reboot silence, refused commands, switched off.
  UnitSettings unit;
  // The rest of the unit's configuration: address, ports, revision, MAC addresses, ...
  UnitConfig config;
  std::map<Operation, int> failures;
  std::map<int, int> areaFailures;
  RebootReturn rebootReturn = RebootReturn::Normal;
  int rebootLateExtraMs = 0;
  int replyDelayMs = 0;
  bool malformedReplies = false;
  bool cutReplies = false;
  long long dropTransferAfterBytes = -1;
  int discoveryCopies = 1;
  bool countChanges = false;  // print each change the unit makes
  int cutAfterChange = 0;     // 0: none
  ChangeCut changeCut = ChangeCut::None;
  int outageMs = 0;
  bool help = false;
  bool version = false;
};

// False with `error` for an unknown option or a bad value.
bool ParseSimulatorOptions(const std::vector<std::string>& args, SimulatorOptions& options,
                           std::string& error);
std::string SimulatorUsage();
// The configuration the unit starts with: `config` with the shared settings.
UnitConfig UnitConfigOf(const SimulatorOptions& options);
void ApplyFaults(const SimulatorOptions& options, UnitSimulator& unit);

}  // namespace sim
