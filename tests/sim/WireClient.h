#pragma once

// A bare ONC RPC client for looking at the simulated unit byte by byte.

#include <cstdint>
#include <optional>
#include <string>

#include "vxi11/messages.h"
#include "vxi11/rpc.h"
#include "vxi11/socket_util.h"

namespace sim::test {

constexpr int kWireTimeoutMs = 3000;

class WireClient {
 public:
  // Connects to host:port over TCP; connected() tells whether it worked.
  WireClient(const std::string& host, std::uint16_t port);
  bool connected() const { return socket_.valid(); }
  vxi11::net::SocketHandle socket() const { return socket_.get(); }

  // One call; the whole reply record, or nothing when the connection ended or timed out.
  std::optional<vxi11::Bytes> call(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc,
                                   const vxi11::Bytes& args);
  // One call whose reply must be SUCCESS; the results are decoded into `result`.
  template <typename T>
  bool call(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc, const vxi11::Bytes& args,
            T& result) {
    const auto reply = call(prog, vers, proc, args);
    if (!reply) return false;
    const auto decoded = vxi11::rpc::DecodeReply(*reply, lastXid_);
    if (decoded.status != vxi11::rpc::ReplyStatus::Success) return false;
    vxi11::XdrReader in(reply->data() + decoded.resultsOffset,
                        reply->size() - decoded.resultsOffset);
    return vxi11::Decode(in, result);
  }
  std::uint32_t lastXid() const { return lastXid_; }
  // True when the unit closed the connection (read gives EOF or reset) within the time-out.
  bool closedByPeer();
  // Sends the bytes as they are; false when not all of them could be sent.
  bool sendRaw(const vxi11::Bytes& bytes);

 private:
  vxi11::net::Socket socket_;
  std::uint32_t lastXid_ = 0x5100;
};

// A portmapper GETPORT over UDP; every datagram answering it within `windowMs`.
std::vector<vxi11::Bytes> UdpCall(const std::string& host, std::uint16_t port,
                                  const vxi11::Bytes& call, int windowMs);

vxi11::Bytes CallMessage(std::uint32_t xid, std::uint32_t prog, std::uint32_t vers,
                         std::uint32_t proc, const vxi11::Bytes& args);

}  // namespace sim::test
