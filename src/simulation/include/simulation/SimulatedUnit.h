#pragma once

#include "sim/UnitSettings.h"
#include "sim/UnitSimulator.h"
#include "vxi11/Library.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A simulated 6210 running inside the program on loopback, reached under the unit's factory
// default address. Discovery then probes only this unit, so nothing goes to the real network.
class SimulatedUnit {
 public:
  explicit SimulatedUnit(const sim::UnitSettings& settings);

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
