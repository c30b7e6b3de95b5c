#include "vxi11/socket_util.h"

#include <algorithm>

// What every platform shares, built on the calls of src/platform/.
namespace vxi11::net {

namespace {

// A failed non-blocking connect is not reported as readiness by every platform's poll, so its
// error is also looked at this often while it is waited for.
constexpr int kConnectCheckMs = 100;

WaitResult WaitFor(SocketHandle socket, bool read, Deadline deadline) {
  for (;;) {
    PollEntry entry{socket, read, !read, false};
    const int rc = Poll(&entry, 1, MillisecondsLeft(deadline));
    if (rc > 0) return WaitResult::Ready;  // errors and hang-ups show up in the next read
    if (rc == 0) {
      if (Clock::now() >= deadline) return WaitResult::Timeout;
      continue;
    }
    if (LastSocketError() != SocketError::Interrupted) return WaitResult::Error;
  }
}

}  // namespace

int MillisecondsLeft(Deadline deadline) {
  auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

WaitResult WaitAnyReadable(const std::vector<SocketHandle>& sockets, Deadline deadline,
                           std::size_t& ready) {
  std::vector<PollEntry> polled;
  for (const SocketHandle socket : sockets) polled.push_back(PollEntry{socket, true, false, false});
  for (;;) {
    const int rc = Poll(polled.data(), polled.size(), MillisecondsLeft(deadline));
    if (rc > 0) {
      ready = 0;
      while (ready + 1 < polled.size() && !polled[ready].ready) ++ready;
      return WaitResult::Ready;
    }
    if (rc == 0) {
      if (Clock::now() >= deadline) return WaitResult::Timeout;
      continue;
    }
    if (LastSocketError() != SocketError::Interrupted) return WaitResult::Error;
  }
}

WaitResult WaitReadable(SocketHandle socket, Deadline deadline) {
  return WaitFor(socket, true, deadline);
}
WaitResult WaitWritable(SocketHandle socket, Deadline deadline) {
  return WaitFor(socket, false, deadline);
}

ConnectResult ConnectTcp(const sockaddr_in& address, int timeoutMs, Socket& out) {
  Socket socket = OpenSocket(SocketType::Stream, true);
  if (!socket.valid()) return ConnectResult::Error;
  SetNoDelay(socket.get());
  const Deadline deadline = DeadlineIn(timeoutMs);
  if (Connect(socket.get(), address) != 0) {
    const SocketError error = LastSocketError();
    if (error == SocketError::Refused) return ConnectResult::Refused;
    if (error != SocketError::InProgress && error != SocketError::WouldBlock &&
        error != SocketError::Interrupted) {
      return ConnectResult::Error;
    }
    for (;;) {
      const WaitResult waited =
          WaitWritable(socket.get(), std::min(deadline, DeadlineIn(kConnectCheckMs)));
      if (waited == WaitResult::Error) return ConnectResult::Error;
      const SocketError pending = PendingError(socket.get());
      if (pending == SocketError::Refused) return ConnectResult::Refused;
      if (pending == SocketError::TimedOut) return ConnectResult::Timeout;
      if (pending != SocketError::None) return ConnectResult::Error;
      if (waited == WaitResult::Ready) {
        // Writable without an error and without a peer: the connect failed all the same, with a
        // cause not every system keeps for SO_ERROR. Nobody took the connection.
        if (!HasPeer(socket.get())) return ConnectResult::Refused;
        break;
      }
      if (Clock::now() >= deadline) return ConnectResult::Timeout;
    }
  }
  out = std::move(socket);
  return ConnectResult::Connected;
}

sockaddr_in MakeAddress(in_addr host, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr = host;
  address.sin_port = htons(port);
  return address;
}

in_addr AnyAddress() {
  in_addr address{};
  address.s_addr = htonl(INADDR_ANY);
  return address;
}

in_addr LimitedBroadcast() {
  in_addr address{};
  address.s_addr = htonl(INADDR_BROADCAST);
  return address;
}

}  // namespace vxi11::net
