#include "link/KeepAlive.h"

#include "link/InterfaceLibrary.h"

namespace {
constexpr std::int32_t kBusStatusSelector = 1;
}

void KeepAliveTick(UpdateSession& u) {
  // Only a link that carried no traffic for a whole tick is probed. The probe's result is
  // dropped: the tick may fall due while an update waits at a question, and the update's
  // status, reply and error line must be as it left them when it goes on.
  if (!u.traffic.sinceTick && u.state.deviceLinkId != 0) {
    std::int32_t busStatus = 0;
    u.lib.queryBusStatus(u.state.deviceLinkId, kBusStatusSelector, busStatus);
  }
  u.traffic.sinceTick = false;
}
