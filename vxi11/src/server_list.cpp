/*
 * Searches the network for servers and keeps their texts, so that later calls can step through the
 * results without searching again. The configuration decides whom to probe: named targets and
 * routes, or broadcast addresses when it has neither.
 */
#include "server_list.h"

#include <utility>

#include "buffer_text.h"
#include "vxi11/socket_util.h"

namespace vxi11 {

// The result's meaning depends on the index. With three servers found, index 0 returns 3 and gives
// the first, 1 and 2 return kSuccess with the others, and 3 fails. A search that finds none
// returns 0 and leaves `server` alone.
std::int32_t ServerList::find(std::int32_t index, std::string& server) {
  if (index == 0) {
    // A new search forgets the last one's servers, also when it fails.
    servers_.clear();
    std::vector<DiscoveryTarget> probed;
    if (targets(probed) != kSuccess) return kDiscoveryFailed;
    DiscoveryTiming timing{config_.discoveryResendMs, config_.discoverySilenceMs,
                           config_.discoveryMaxMs};
    std::vector<std::string> found;
    if (Discover(probed, timing, found) != kSuccess) return kDiscoveryFailed;
    servers_ = std::move(found);
    if (!servers_.empty()) PutTextCut(server, servers_[0]);
    return static_cast<std::int32_t>(servers_.size());
  }
  if (index < 0 || static_cast<std::size_t>(index) >= servers_.size()) return kDiscoveryFailed;
  PutTextCut(server, servers_[static_cast<std::size_t>(index)]);
  return kSuccess;
}

std::int32_t ServerList::targets(std::vector<DiscoveryTarget>& out) const {
  std::vector<in_addr> addresses;
  // A single route or target is enough to turn broadcasting off.
  if (config_.discoveryTargets.empty() && config_.routes.empty()) {
    addresses.push_back(net::LimitedBroadcast());
    for (const in_addr& a : net::InterfaceBroadcastAddresses()) addresses.push_back(a);
  }
  for (const auto& text : config_.discoveryTargets) {
    in_addr a{};
    if (!net::ParseIPv4(text, a)) return kInvalidArgument;
    addresses.push_back(a);
  }
  for (const in_addr& a : addresses) {
    out.push_back(DiscoveryTarget{net::MakeAddress(a, config_.discoveryPort), {}});
  }
  for (const auto& route : config_.routes) {
    in_addr a{};
    // `out` may already hold entries here; find drops them on failure.
    if (!net::ParseIPv4(route.host, a)) return kInvalidArgument;
    out.push_back(DiscoveryTarget{net::MakeAddress(a, route.portmapperPort), route.addressText});
  }
  return kSuccess;
}

}  // namespace vxi11
