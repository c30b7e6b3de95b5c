#pragma once

// Command-line options of unit6210-sim.

#include <map>
#include <string>
#include <vector>

#include "sim/UnitSimulator.h"

namespace sim {

struct SimulatorOptions {
  UnitConfig config;
  std::map<Operation, int> failures;
  std::map<int, int> areaFailures;
  std::map<std::string, int> commandFailures;  // command header -> device error code
  RebootReturn rebootReturn = RebootReturn::Normal;
  int rebootLateExtraMs = 0;
  int replyDelayMs = 0;
  bool malformedReplies = false;
  bool cutReplies = false;
  long long dropTransferAfterBytes = -1;
  int discoveryCopies = 1;
  bool help = false;
};

// False with `error` for an unknown option or a bad value.
bool ParseSimulatorOptions(const std::vector<std::string>& args, SimulatorOptions& options,
                           std::string& error);
const char* SimulatorUsage();
void ApplyFaults(const SimulatorOptions& options, UnitSimulator& unit);

}  // namespace sim
