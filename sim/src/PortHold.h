#pragma once

// The portmapper's port held while the unit is away (rebooting), so that no other program on
// the machine takes the number before the unit comes back. Bound but not listening: a
// connection is refused and a datagram goes unanswered, as with a unit that is switched off.

#include <cstdint>
#include <string>

#include "vxi11/socket_util.h"

namespace sim {

class PortHold {
 public:
  // Best effort: false when the port cannot be held, and the unit then only hopes it stays free.
  bool take(const std::string& bindAddress, std::uint16_t port);
  void release();

 private:
  vxi11::net::Socket tcp_, udp_;
};

}  // namespace sim
