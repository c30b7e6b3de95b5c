#include "simulation/SimulatedUnit.h"

#include "core/SystemConstants.h"

namespace {
constexpr char kLoopbackHost[] = "127.0.0.1";
}

SimulatedUnit::SimulatedUnit(const sim::UnitSettings& settings) {
  sim::UnitConfig config;
  config.bindAddress = kLoopbackHost;
  config.portmapperPort = 0;  // any free port: no privileges needed, no clash with rpcbind
  unit_ = std::make_unique<sim::UnitSimulator>(sim::WithUnitSettings(config, settings));
  sim::RefuseCommands(settings, *unit_);
  poweredOff_ = settings.poweredOff;
}

bool SimulatedUnit::start(std::string& error) {
  if (!unit_->start()) {
    error = unit_->lastError();
    return false;
  }
  portmapperPort_ = unit_->portmapperPort();
  // A switched-off unit keeps its address on the route, but the port it held is closed again.
  if (poweredOff_) unit_->stop();
  return true;
}

vxi11::Config SimulatedUnit::libraryConfig(vxi11::Config base) const {
  vxi11::Route route;
  route.addressText = kFactoryDefaultAddress;
  route.host = kLoopbackHost;
  route.portmapperPort = portmapperPort_;
  base.routes = {route};
  base.discoveryTargets.clear();  // with a route and no targets, only the route is probed
  return base;
}
