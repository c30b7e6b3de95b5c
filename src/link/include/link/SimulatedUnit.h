#pragma once

#include "sim/UnitSimulator.h"
#include "vxi11/Library.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// How the in-process simulated unit starts.
struct SimulationSettings {
  bool locked = false;
  std::string userIdn;                  // empty: the unit holds no user identification
  std::string firmwareDate = "180315";  // yymmdd
  std::string serial = "1234567";
  int rebootSilentMs = 3000;
  // Commands the unit refuses, by header ("DIAG:SN"), each with the error code it answers.
  std::vector<std::pair<std::string, int>> refusedCommands;
  // The unit is switched off: its address leads nowhere and nothing answers.
  bool poweredOff = false;
};

// A simulated 6210 running inside the program on loopback, reached under the unit's factory
// default address. Discovery then probes only this unit, so nothing goes to the real network.
class SimulatedUnit {
 public:
  explicit SimulatedUnit(const SimulationSettings& settings);

  // False with a description in `error` when the unit's sockets cannot be bound.
  bool start(std::string& error);
  // `base` with a route from the factory default address to the simulated unit.
  vxi11::Config libraryConfig(vxi11::Config base) const;
  sim::UnitSimulator& unit() { return *unit_; }
  // The port the unit's portmapper was bound to, also once a switched-off unit has closed it.
  std::uint16_t portmapperPort() const { return portmapperPort_; }

 private:
  std::unique_ptr<sim::UnitSimulator> unit_;
  bool poweredOff_ = false;
  std::uint16_t portmapperPort_ = 0;
};
