#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "discovery.h"
#include "vxi11/Library.h"

namespace vxi11 {

// findVXIserver: index 0 searches and keeps the servers found, later indexes hand them out.
class ServerList {
 public:
  explicit ServerList(const Config& config) : config_(config) {}

  std::int32_t find(std::int32_t index, std::string& server);

 private:
  std::int32_t targets(std::vector<DiscoveryTarget>& out) const;

  const Config& config_;
  std::vector<std::string> servers_;
};

}  // namespace vxi11
