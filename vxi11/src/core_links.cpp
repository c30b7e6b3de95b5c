/*
 * Keeps the table that maps the library's link ids to the server's, each entry stamped with the
 * number of the connection it was made on. connect() finds the core channel's port, opens the
 * channel and adds an interface link; device links are then created on that channel. Before any
 * I/O, liveDeviceLink() compares the stamp with the current connection, so an id from an earlier
 * one is refused rather than sent to the wrong server.
 */
#include "core_links.h"

#include <algorithm>
#include <iterator>

#include "vxi11/messages.h"

namespace vxi11 {

namespace {
// Our own cap on a write piece, whatever the server announces.
constexpr std::uint32_t kMaxWritePieceBytes = 1024u * 1024;
}  // namespace

// Compares the text exactly, and the first match wins. The result points into the route list, so
// it is for immediate use only.
const Route* CoreLinks::findRoute(const std::string& address) const {
  for (const auto& route : conn_.config().routes) {
    if (route.addressText == address) return &route;
  }
  return nullptr;
}

// The server's portmapper, and the core channel's port when a route names it (0 otherwise).
std::int32_t CoreLinks::coreEndpoint(const std::string& address, sockaddr_in& portmapper,
                                     std::uint16_t& corePort) const {
  in_addr host{};
  if (const Route* route = findRoute(address)) {
    // A route's host must be a dotted address; it is not looked up as a name. A route whose
    // corePort is 0 still leaves the port to the portmapper.
    if (!net::ParseIPv4(route->host, host)) return kInvalidArgument;
    portmapper = net::MakeAddress(host, route->portmapperPort);
    corePort = route->corePort;
    return kSuccess;
  }
  if (!net::ResolveIPv4(address, host)) return kHostNotFound;
  portmapper = net::MakeAddress(host, conn_.config().portmapperPort);
  corePort = 0;
  return kSuccess;
}

std::int32_t CoreLinks::connect(const std::string& address, std::int32_t& linkId) {
  // Comes before the address is checked, so a connect that fails leaves no connection, not the old
  // one.
  disconnect();
  const Config& config = conn_.config();
  sockaddr_in portmapper{};
  std::uint16_t corePort = 0;
  std::int32_t result = coreEndpoint(address, portmapper, corePort);
  if (result != kSuccess) return result;
  if (corePort == 0) {
    result = GetPortTcp(portmapper, core::kProgram, core::kVersion, config.connectTimeoutMs,
                        conn_.callTimeoutMs(), corePort);
    if (result != kSuccess) return result;
  }
  const sockaddr_in coreAddress = net::MakeAddress(portmapper.sin_addr, corePort);
  result = conn_.coreChannel.open(coreAddress, config.connectTimeoutMs);
  if (result != kSuccess) return result;
  conn_.opened(portmapper, coreAddress);
  linkId = newId();
  // With device false, liveDeviceLink() refuses this id for reads and writes.
  links_[linkId] = Link{false, 0, conn_.number(), 0};
  return kSuccess;
}

bool CoreLinks::holdsDeviceLinks() const {
  return std::any_of(links_.begin(), links_.end(), [this](const auto& entry) {
    return entry.second.device && entry.second.connection == conn_.number();
  });
}

// A dropped channel is reopened only when no device link is on it, because the server's ids for
// such links would mean nothing on a new connection. The interface link keeps its id.
std::int32_t CoreLinks::createDeviceLink(const std::string& device, std::int32_t& linkId) {
  if (!conn_.coreChannel.isOpen()) return kNotConnected;
  // A unit closes a connection that holds no link after a while of silence; with no link
  // on it, a new connection to the same server stands for it.
  if (!holdsDeviceLinks() && conn_.coreChannel.droppedWhileIdle()) {
    const std::int32_t result =
        conn_.coreChannel.open(conn_.coreAddress(), conn_.config().connectTimeoutMs);
    if (result != kSuccess) {
      conn_.close();
      return result;
    }
  }
  Create_LinkResp resp;
  // Asks for no lock, hence the lock time-out of 0.
  std::int32_t result = conn_.afterCoreCall(conn_.coreChannel.callDecoded(
      core::kProgram, core::kVersion, core::kProcCreateLink,
      Create_LinkParms{clientId_, false, 0, device}, conn_.callTimeoutMs(), resp));
  if (result != kSuccess) return result;
  if (resp.error != 0) return conn_.serverCode(resp.error);
  // An id is used up only once the server has agreed. The announced size is also capped: 4194304
  // is stored as 1048576.
  linkId = newId();
  // A server that announces less than the least VXI-11 allows is taken at that least: one
  // announcing 0 would otherwise get a call per byte.
  links_[linkId] =
      Link{true, resp.lid, conn_.number(),
           std::clamp<std::uint32_t>(resp.maxRecvSize, core::kMinMaxRecvSize, kMaxWritePieceBytes)};
  return kSuccess;
}

std::int32_t CoreLinks::liveDeviceLink(std::int32_t linkId, Link*& link) {
  auto it = links_.find(linkId);
  if (it == links_.end() || !it->second.device) return kUnknownLink;
  if (!conn_.alive() || it->second.connection != conn_.number()) return kConnectionLost;
  // Points into the map, so it holds until this entry is erased; adding other links does not move
  // it.
  link = &it->second;
  return kSuccess;
}

std::int32_t CoreLinks::destroy(std::int32_t linkId) {
  auto it = links_.find(linkId);
  if (it == links_.end()) return kUnknownLink;
  // Copied because erase() ends the entry. The id is gone from here on, even if the call to the
  // server fails.
  const Link link = it->second;
  links_.erase(it);
  const bool current = conn_.alive() && link.connection == conn_.number();
  if (!link.device) {
    // The interface link is the connection itself.
    if (current) disconnect();
    return kSuccess;
  }
  if (!current) return kSuccess;  // gone with its connection
  Device_Error resp;
  std::int32_t result = conn_.afterCoreCall(
      conn_.coreChannel.callDecoded(core::kProgram, core::kVersion, core::kProcDestroyLink,
                                    Device_Link{link.lid}, conn_.callTimeoutMs(), resp));
  if (result != kSuccess) return result;
  return conn_.serverCode(resp.error);
}

std::int32_t CoreLinks::disconnect() {
  if (conn_.alive()) {
    // The channel is tested on each round, so the loop stops once a failed call has closed it,
    // instead of trying every remaining link.
    for (auto it = links_.begin(); it != links_.end() && conn_.coreChannel.isOpen(); ++it) {
      if (!it->second.device || it->second.connection != conn_.number()) continue;
      Device_Error resp;
      // The result is ignored, since the connection is closed in any case; the shutdown time-out
      // bounds the wait for each link.
      conn_.coreChannel.callDecoded(core::kProgram, core::kVersion, core::kProcDestroyLink,
                                    Device_Link{it->second.lid}, conn_.config().shutdownTimeoutMs,
                                    resp);
    }
  }
  conn_.close();
  // Relies on number() still naming the connection just closed. Entries with other numbers stay
  // until destroy() is called on them.
  for (auto it = links_.begin(); it != links_.end();) {
    it = it->second.connection == conn_.number() ? links_.erase(it) : std::next(it);
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  Bytes().swap(conn_.imageKept);
  return kSuccess;
}

}  // namespace vxi11
