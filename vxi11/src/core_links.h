#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "server_connection.h"
#include "vxi11/protocol.h"

namespace vxi11 {

// The links of the core channel: the interface link (the connection to a server) and the
// VXI-11 device links made on it. Ids count up from 1 and are never reused.
class CoreLinks {
 public:
  struct Link {
    bool device = false;
    std::int32_t lid = 0;  // the server's link id (device links)
    std::uint64_t connection = 0;
    std::uint32_t maxRecvSize = core::kMinMaxRecvSize;
  };

  explicit CoreLinks(ServerConnection& connection) : conn_(connection) {}

  // Ends any connection, then connects to the server at `address` (dotted IPv4, a route's
  // address text or a host name).
  std::int32_t connect(const std::string& address, std::int32_t& linkId);
  std::int32_t createDeviceLink(const std::string& device, std::int32_t& linkId);
  // A live device link, or the reason there is none.
  std::int32_t liveDeviceLink(std::int32_t linkId, Link*& link);
  std::int32_t destroy(std::int32_t linkId);
  // Destroys every device link of the connection, then closes it.
  std::int32_t disconnect();

 private:
  const Route* findRoute(const std::string& address) const;
  std::int32_t coreEndpoint(const std::string& address, sockaddr_in& portmapper,
                            std::uint16_t& corePort) const;
  bool holdsDeviceLinks() const;
  std::int32_t newId() { return nextId_++; }

  ServerConnection& conn_;
  std::map<std::int32_t, Link> links_;
  std::int32_t nextId_ = 1;
  std::int32_t clientId_ = static_cast<std::int32_t>(RandomXid() & 0x7fffffff);
};

}  // namespace vxi11
