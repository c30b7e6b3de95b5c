/*
 * Sends remote procedure calls over real sockets and hands back the raw reply bytes, so that a
 * test can look at them itself. The TCP client connects when it is made and then sends records
 * over that one connection; UdpCall opens a socket for a single message and gathers the datagrams
 * that come back. CallMessage builds the bytes for a call, with the arguments already encoded by
 * the caller.
 */
#include "WireClient.h"

#include "TestSockets.h"
#include "vxi11/record_marking.h"

namespace sim::test {

namespace net = vxi11::net;

// A host that is not an IPv4 address in text form ends the constructor before a connection is
// tried.
WireClient::WireClient(const std::string& host, std::uint16_t port) {
  in_addr address{};
  if (!net::ParseIPv4(host, address)) return;
  net::ConnectTcp(net::MakeAddress(address, port), kWireTimeoutMs, socket_);
}

vxi11::Bytes CallMessage(std::uint32_t xid, std::uint32_t prog, std::uint32_t vers,
                         std::uint32_t proc, const vxi11::Bytes& args) {
  vxi11::XdrWriter out;
  vxi11::rpc::EncodeCallHeader(out, xid, prog, vers, proc);
  vxi11::Bytes message = out.take();
  message.insert(message.end(), args.begin(), args.end());
  return message;
}

std::optional<vxi11::Bytes> WireClient::call(std::uint32_t prog, std::uint32_t vers,
                                             std::uint32_t proc, const vxi11::Bytes& args) {
  // Counting up before the call gives successive calls on a client different numbers. The reply's
  // number is not compared here; that is left to the caller.
  ++lastXid_;
  // One deadline covers both the write and the read, so a slow write leaves less time for the
  // reply.
  const auto deadline = net::DeadlineIn(kWireTimeoutMs);
  if (vxi11::rm::WriteRecord(socket_.get(), CallMessage(lastXid_, prog, vers, proc, args),
                             deadline) != vxi11::rm::IoStatus::Ok) {
    return std::nullopt;
  }
  vxi11::Bytes reply;
  // A reply record may hold up to 1 << 20 = 1048576 bytes; a failed read gives no value, just as a
  // failed write does.
  if (vxi11::rm::ReadRecord(socket_.get(), reply, 1 << 20, deadline) != vxi11::rm::IoStatus::Ok) {
    return std::nullopt;
  }
  return reply;
}

bool WireClient::closedByPeer() {
  return testnet::ClosedByPeerWithin(socket_.get(), kWireTimeoutMs);
}

bool WireClient::sendRaw(const vxi11::Bytes& bytes) {
  return testnet::SendAll(socket_.get(), bytes, kWireTimeoutMs);
}

std::vector<vxi11::Bytes> UdpCall(const std::string& host, std::uint16_t port,
                                  const vxi11::Bytes& call, int windowMs) {
  std::vector<vxi11::Bytes> replies;
  in_addr address{};
  if (!net::ParseIPv4(host, address)) return replies;
  net::Socket socket = net::OpenSocket(net::SocketType::Datagram, true);
  net::SendTo(socket.get(), call.data(), call.size(), net::MakeAddress(address, port));
  // The end of the window is fixed once and not moved by a reply: with 200 ms and an answer after
  // 50, the loop listens for another 150. More than one sender can thus be heard, and silence
  // gives an empty list.
  const auto deadline = net::DeadlineIn(windowMs);
  while (net::WaitReadable(socket.get(), deadline) == net::WaitResult::Ready) {
    vxi11::Bytes datagram(8192);
    sockaddr_in from{};
    const long n = net::ReceiveFrom(socket.get(), datagram.data(), datagram.size(), from);
    // An error ends the gathering, and so does an empty datagram; what came before is still
    // returned.
    if (n <= 0) break;
    datagram.resize(static_cast<std::size_t>(n));
    replies.push_back(std::move(datagram));
  }
  return replies;
}

}  // namespace sim::test
