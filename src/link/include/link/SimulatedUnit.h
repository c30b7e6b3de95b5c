#pragma once

#include "sim/UnitSimulator.h"
#include "vxi11/Library.h"

#include <memory>
#include <string>

// How the in-process simulated unit starts.
struct SimulationSettings {
  bool locked = false;
  std::string userIdn;                  // empty: the unit holds no user identification
  std::string firmwareDate = "180315";  // yymmdd
  std::string serial = "1234567";
  int rebootSilentMs = 3000;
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

 private:
  std::unique_ptr<sim::UnitSimulator> unit_;
};
