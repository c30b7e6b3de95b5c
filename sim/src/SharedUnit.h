#pragma once

// What every server thread of one simulated unit shares; `mu` guards the model and the links.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "FaultSwitches.h"
#include "sim/UnitModel.h"
#include "sim/UnitSimulator.h"
#include "vxi11/socket_util.h"
#include "vxi11/xdr.h"

namespace sim {

struct DeviceLink {
  std::string input;   // message received so far, waiting for END
  std::string output;  // reply not yet read
};

struct SharedUnit {
  explicit SharedUnit(const UnitConfig& cfg) : config(cfg), model(cfg.state, cfg.factoryMac) {}

  const UnitConfig config;
  FaultSwitches faults;  // has its own lock

  mutable std::mutex mu;
  UnitModel model;
  std::map<std::int32_t, DeviceLink> links;
  std::int32_t nextLid = 1;
  std::uint64_t linksCreated = 0;
  std::uint64_t linksDestroyed = 0;
  std::uint16_t abortPort = 0;
  // When a client was last refused a link for want of room: connections that sit on links
  // since before then give them up (see kLinkedIdleCloseMs).
  vxi11::net::Clock::time_point linkRefusedAt{};
  // The memory of the last image a transfer replaced, for the next transfer: filling fresh
  // memory costs a page fault for each page.
  vxi11::Bytes spareRoom;
};

// What a program handler wants done with the connection after a call.
struct CallOutcome {
  vxi11::Bytes reply;            // empty: send nothing
  bool closeConnection = false;  // after the reply, if any
  bool reboot = false;           // after the reply is sent
  bool stopReading = false;      // no reply; the connection reads nothing more (a fault)
  bool holdReply = false;        // the reply waits until the client closes the connection
  bool linkDown = false;         // no reply; the unit goes off the network (FaultSwitches)
};

// What the cut due after a change does to the call's outcome.
inline void ApplyChangeCut(ChangeCut cut, CallOutcome& outcome) {
  if (cut == ChangeCut::HoldReply) outcome.holdReply = true;
  if (cut == ChangeCut::LinkDown) {
    outcome.linkDown = true;
    outcome.reply.clear();
  }
}

}  // namespace sim
