/*
 * Claims one port number for TCP and UDP together, all or nothing, and keeps it by owning the two
 * bound sockets until they are reset.
 */
#include "PortHold.h"

namespace sim {

namespace net = vxi11::net;

bool PortHold::take(const std::string& bindAddress, std::uint16_t port) {
  in_addr host{};
  if (!net::ParseIPv4(bindAddress, host)) return false;
  const sockaddr_in address = net::MakeAddress(host, port);
  tcp_ = net::OpenSocket(net::SocketType::Stream, false);
  udp_ = net::OpenSocket(net::SocketType::Datagram, false);
  if (tcp_.valid() && udp_.valid() &&
      net::Bind(tcp_.get(), net::SocketType::Stream, address, net::PortUse::Exclusive) &&
      net::Bind(udp_.get(), net::SocketType::Datagram, address, net::PortUse::Exclusive)) {
    return true;
  }
  // One socket may already be bound here, so both are dropped.
  release();
  return false;
}

void PortHold::release() {
  tcp_.reset();
  udp_.reset();
}

}  // namespace sim
