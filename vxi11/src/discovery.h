#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxi11/socket_util.h"

namespace vxi11 {

struct DiscoveryTarget {
  sockaddr_in endpoint{};
  std::string reportAs;  // empty: the reply's source address
};

struct DiscoveryTiming {
  int resendMs = 250;
  int silenceMs = 1000;
  int maxMs = 3000;
};

// Sends a UDP GETPORT for the core channel to every target (twice, same xid) and collects the
// servers that answer with a port, one per source, in arrival order. Returns a Result.
std::int32_t Discover(const std::vector<DiscoveryTarget>& targets, const DiscoveryTiming& timing,
                      std::vector<std::string>& found);

}  // namespace vxi11
