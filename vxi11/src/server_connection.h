#pragma once

#include <cstdint>

#include "rpc_channel.h"
#include "vxi11/Library.h"
#include "vxi11/socket_util.h"

namespace vxi11 {

// The one server connection that the library's parts share: its core channel, its service
// channel and which connection is the current one. Links remember the number of the connection
// they were made on, so that a link of a closed connection is never taken for a live one.
class ServerConnection {
 public:
  // `config` is the library's, read at each call.
  explicit ServerConnection(const Config& config) : config_(config) {}

  const Config& config() const { return config_; }
  // The local guard of a call: the server's I/O time-out plus the margin.
  int callTimeoutMs() const { return config_.ioTimeoutMs + config_.callMarginMs; }

  // A new connection was opened on `coreChannel`: it becomes the current one.
  void opened(const sockaddr_in& portmapper, const sockaddr_in& coreAddress) {
    portmapper_ = portmapper;
    coreAddress_ = coreAddress;
    alive_ = true;
    noServiceProgram_ = false;
    ++number_;
  }
  // The connection broke (or was closed): its links stay known but dead.
  void close() {
    coreChannel.close();
    serviceChannel.close();
    alive_ = false;
  }
  // Checks a core call's result: any local failure closed the core channel, which ends the
  // connection.
  std::int32_t afterCoreCall(std::int32_t result) {
    if (!coreChannel.isOpen()) close();
    return result;
  }

  // A server's error code as the operation's result: 0 and 1 to kMaxServerCode as sent. Any
  // other code would read as one of the library's failures, or as success, once cut to 16 bits,
  // so it gives kServerCodeUndefined. Every code other than 0 is remembered as sent.
  std::int32_t serverCode(std::int32_t sent) {
    if (sent != 0) lastServerCode_ = sent;
    if (sent >= 0 && sent <= kMaxServerCode) return sent;
    return kServerCodeUndefined;
  }
  std::int32_t lastServerCode() const { return lastServerCode_; }

  // The server's portmapper answered that it has no service program: known until the next
  // connection, so that nothing more is asked of it.
  void noServiceProgram() { noServiceProgram_ = true; }
  bool offersNoServiceProgram() const { return noServiceProgram_; }

  bool alive() const { return alive_; }
  std::uint64_t number() const { return number_; }
  const sockaddr_in& portmapper() const { return portmapper_; }
  const sockaddr_in& coreAddress() const { return coreAddress_; }

  RpcChannel coreChannel;
  RpcChannel serviceChannel;
  // An image file's bytes, kept between transfers of this connection: filling fresh memory
  // costs a page fault for each page. Given back when the connection is ended.
  Bytes imageKept;

 private:
  const Config& config_;
  sockaddr_in portmapper_{};
  sockaddr_in coreAddress_{};
  bool alive_ = false;
  bool noServiceProgram_ = false;
  std::int32_t lastServerCode_ = 0;
  std::uint64_t number_ = 0;  // counts connections
};

}  // namespace vxi11
