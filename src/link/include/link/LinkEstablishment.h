#pragma once

#include "core/UpdateSession.h"

#include <cstdint>
#include <string>

enum class LinkResult {
  Linked,              // state.deviceLinkId holds the new device link
  NoServer,            // no address
  WrongAddress,        // not the factory default address; the operator was told
  Failed,              // a library call failed; `status` and the error line say which
  WrongInterfaceName,  // the server's interface is not "inst0"
};

struct LinkOutcome {
  LinkResult result = LinkResult::Failed;
  std::int16_t status = 0;
  std::string errorLine;
  bool linked() const { return result == LinkResult::Linked; }
};

// Click on "Select and Create Link" with the server box's `address`: drops the old command
// link, opens the interface link and the device link "inst0".
LinkOutcome LinkToServer(UpdateSession& u, const std::string& address);
// The update sequence's relink, to the server the last search selected.
LinkOutcome Relink(UpdateSession& u);
