#pragma once

// Sockets for test peers, through the library's own socket interface so that the tests run
// wherever the library does.

#include <chrono>
#include <cstdint>
#include <thread>

#include "vxi11/socket_util.h"
#include "vxi11/xdr.h"

namespace testnet {

namespace net = vxi11::net;

// A socket bound to address:port (0: a free port), listening when it is a stream; invalid on
// failure. Non-blocking.
inline net::Socket BoundSocket(net::SocketType type, const char* address, std::uint16_t port = 0) {
  in_addr host{};
  if (!net::ParseIPv4(address, host)) return {};
  net::Socket socket = net::OpenSocket(type, true);
  if (!socket.valid() ||
      !net::Bind(socket.get(), type, net::MakeAddress(host, port), net::PortUse::Exclusive) ||
      (type == net::SocketType::Stream && !net::Listen(socket.get(), 8))) {
    return {};
  }
  return socket;
}

// Whether two loopback addresses can each hold a UDP socket on the same port, as several units
// on one network do. Not under wine: it binds a UDP socket given an interface's address to the
// whole interface (so that it hears broadcasts), and the second socket finds the port taken.
inline bool LoopbackAddressesShareUdpPort() {
  net::Socket first = BoundSocket(net::SocketType::Datagram, "127.0.0.2");
  if (!first.valid()) return false;
  return BoundSocket(net::SocketType::Datagram, "127.0.0.3", net::BoundPort(first.get())).valid();
}
#define SKIP_UNLESS_LOOPBACK_ADDRESSES_SHARE_UDP_PORTS()                                  \
  if (!testnet::LoopbackAddressesShareUdpPort())                                          \
  GTEST_SKIP() << "this system cannot bind one UDP port on two loopback addresses (wine " \
                  "binds UDP sockets to the whole interface)"

// The next connection on `listener`, waited for at most `timeoutMs`.
inline net::Socket AcceptWithin(net::SocketHandle listener, int timeoutMs) {
  if (net::WaitReadable(listener, net::DeadlineIn(timeoutMs)) != net::WaitResult::Ready) return {};
  return net::Accept(listener);
}

// Two ends of one loopback TCP connection, both non-blocking.
inline bool ConnectedPair(net::Socket& a, net::Socket& b) {
  net::Socket listener = BoundSocket(net::SocketType::Stream, "127.0.0.1");
  if (!listener.valid()) return false;
  in_addr host{};
  net::ParseIPv4("127.0.0.1", host);
  const auto address = net::MakeAddress(host, net::BoundPort(listener.get()));
  if (net::ConnectTcp(address, 2000, a) != net::ConnectResult::Connected) return false;
  b = AcceptWithin(listener.get(), 2000);
  return b.valid();
}

// Sends every byte within `timeoutMs`; false when the socket fails or the time runs out.
inline bool SendAll(net::SocketHandle socket, const std::uint8_t* data, std::size_t size,
                    int timeoutMs = 2000) {
  const auto deadline = net::DeadlineIn(timeoutMs);
  while (size > 0) {
    const long n = net::Send(socket, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (net::LastSocketError() != net::SocketError::WouldBlock ||
        net::WaitWritable(socket, deadline) != net::WaitResult::Ready) {
      return false;
    }
  }
  return true;
}
inline bool SendAll(net::SocketHandle socket, const vxi11::Bytes& bytes, int timeoutMs = 2000) {
  return SendAll(socket, bytes.data(), bytes.size(), timeoutMs);
}

// Waits until the peer closes the connection (end of stream or reset), taking whatever it sends
// before; false when it is still open after `timeoutMs` or the socket fails otherwise.
inline bool ClosedByPeerWithin(net::SocketHandle socket, int timeoutMs) {
  const auto deadline = net::DeadlineIn(timeoutMs);
  std::uint8_t byte = 0;
  while (net::WaitReadable(socket, deadline) == net::WaitResult::Ready) {
    const long n = net::Receive(socket, &byte, 1, net::ReceiveMode::NoWait);
    if (n == 0 || (n < 0 && net::LastSocketError() == net::SocketError::ConnectionLost)) {
      return true;
    }
    if (n < 0 && net::LastSocketError() != net::SocketError::WouldBlock &&
        net::LastSocketError() != net::SocketError::Interrupted) {
      return false;
    }
  }
  return false;
}

// Waits until `size` bytes can be received (taken, or only looked at with `peek`) and does so;
// false when they do not come within `timeoutMs`.
inline bool ReceiveExactly(net::SocketHandle socket, std::uint8_t* data, std::size_t size,
                           bool peek = false, int timeoutMs = 2000) {
  const auto deadline = net::DeadlineIn(timeoutMs);
  std::size_t got = 0;
  while (got < size && net::Clock::now() < deadline) {
    if (net::WaitReadable(socket, deadline) != net::WaitResult::Ready) return false;
    const long n = net::Receive(socket, data + (peek ? 0 : got), peek ? size : size - got,
                                peek ? net::ReceiveMode::Peek : net::ReceiveMode::NoWait);
    if (n == 0) return false;
    if (n < 0) {
      if (net::LastSocketError() != net::SocketError::WouldBlock) return false;
      continue;
    }
    if (!peek) {
      got += static_cast<std::size_t>(n);
    } else if (static_cast<std::size_t>(n) == size) {
      got = size;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the rest is on its way
    }
  }
  return got == size;
}

}  // namespace testnet
