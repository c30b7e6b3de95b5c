#pragma once

// The sockets under the library and the simulated unit. Everything that differs between POSIX
// sockets and Winsock lives behind these declarations, in src/platform/socket_posix.cpp and
// src/platform/socket_windows.cpp; the rest of the code speaks only this interface.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#endif

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxi11::net {

#ifdef _WIN32
using SocketHandle = SOCKET;
inline constexpr SocketHandle kNoSocket = INVALID_SOCKET;
#else
using SocketHandle = int;
inline constexpr SocketHandle kNoSocket = -1;
#endif

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

inline Deadline DeadlineIn(int milliseconds) {
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}
// Milliseconds left until `deadline`, 0 when it has passed (rounded up, so a wait never spins).
int MillisecondsLeft(Deadline deadline);

void CloseSocket(SocketHandle socket);

// Owns a socket and closes it on every path.
class Socket {
 public:
  Socket() = default;
  explicit Socket(SocketHandle socket) : socket_(socket) {}
  ~Socket() { reset(); }
  Socket(Socket&& other) noexcept : socket_(other.release()) {}
  Socket& operator=(Socket&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  SocketHandle get() const { return socket_; }
  bool valid() const { return socket_ != kNoSocket; }
  SocketHandle release() {
    const SocketHandle socket = socket_;
    socket_ = kNoSocket;
    return socket;
  }
  void reset(SocketHandle socket = kNoSocket) {
    if (valid()) CloseSocket(socket_);
    socket_ = socket;
  }

 private:
  SocketHandle socket_ = kNoSocket;
};

// What a failed socket call of this thread ran into, the platform's codes sorted by what the
// caller does about them.
enum class SocketError {
  None,
  WouldBlock,      // nothing to take or no room now; wait and try again
  Interrupted,     // a signal came first; try again
  InProgress,      // a non-blocking connect goes on
  Refused,         // nobody listens there
  ConnectionLost,  // reset, aborted or shut down by the peer
  TimedOut,
  NotPermitted,  // for a datagram: a broadcast address without the broadcast option
  TooLarge,      // a datagram larger than the room given: it was dropped
  Other,
};
SocketError LastSocketError();
// The platform's text for the last error of this thread, for messages.
std::string LastSocketErrorText();

enum class SocketType { Stream, Datagram };
// An IPv4 socket that child processes do not inherit; invalid on failure. A datagram socket
// does not report an earlier datagram's "port unreachable" as an error of a later receive.
Socket OpenSocket(SocketType type, bool nonBlocking);
// The next connection waiting on a listener, non-blocking; invalid when none or on failure.
Socket Accept(SocketHandle listener);

// Whether the address may be shared: Exclusive for a port that is ours alone (no other socket,
// also not one asking to share, may bind it; a listener still comes back on its port while old
// connections linger), Shared for a broadcast address that every unit on a network hears.
enum class PortUse { Exclusive, Shared };
bool Bind(SocketHandle socket, SocketType type, const sockaddr_in& address, PortUse use);
bool Listen(SocketHandle socket, int backlog);
// 0, or -1 with LastSocketError() (InProgress or WouldBlock for a connect that goes on).
int Connect(SocketHandle socket, const sockaddr_in& address);
// The error a non-blocking connect ended with (None when it connected); Other when unknown.
SocketError PendingError(SocketHandle socket);
// Whether a stream socket has a peer: a connect that ended without one failed, also where the
// platform reports no error for it.
bool HasPeer(SocketHandle socket);
std::uint16_t BoundPort(SocketHandle socket);
// Ends both directions: wakes whoever waits on the socket. Listeners may not support it.
void Shutdown(SocketHandle socket);

bool SetBlocking(SocketHandle socket, bool blocking);
// A blocking socket's receives wait at most `ms` (0: without end). False on failure.
bool SetReceiveTimeout(SocketHandle socket, int ms);
bool SetNoDelay(SocketHandle socket);
// TCP keepalive: after `idleMs` without traffic the peer is probed every `intervalMs`, and
// `probes` unanswered probes end the connection; data the peer does not acknowledge gives up
// after the same total. Figures are taken in whole seconds where the platform counts so (at
// least 1). False when keepalive cannot be set; a figure the platform cannot take is left at
// its default.
bool SetKeepAlive(SocketHandle socket, int idleMs, int intervalMs, int probes);
bool SetBroadcast(SocketHandle socket);
// Lets plain receives block, bound by the receive time-out, where the platform can still send
// and receive without waiting call by call; elsewhere the socket stays non-blocking and a
// receive that would wait is a wait for readiness. False on failure.
bool UseBlockingReceives(SocketHandle socket);

// Bytes sent or received (0 on a receive: the peer closed), or -1 with LastSocketError().
// Sends never wait and never raise SIGPIPE; ReceiveMode::Wait waits as the socket is set to.
struct ConstBuffer {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
enum class ReceiveMode { NoWait, Wait, Peek };
long Send(SocketHandle socket, const std::uint8_t* data, std::size_t size);
// Sends the buffers in order in one call; may send only a part of them.
long SendGather(SocketHandle socket, const ConstBuffer* buffers, std::size_t count);
long Receive(SocketHandle socket, std::uint8_t* data, std::size_t size, ReceiveMode mode);
long SendTo(SocketHandle socket, const std::uint8_t* data, std::size_t size, const sockaddr_in& to);
// A datagram larger than `size` is dropped: -1 with TooLarge.
long ReceiveFrom(SocketHandle socket, std::uint8_t* data, std::size_t size, sockaddr_in& from);

// One socket of a readiness wait; `ready` is set by Poll.
struct PollEntry {
  SocketHandle socket = kNoSocket;
  bool read = false;
  bool write = false;
  bool ready = false;  // readable, writable, or an error or hang-up to read
};
// Waits at most `timeoutMs` (may return early); the number of ready entries, or -1 with
// LastSocketError().
int Poll(PollEntry* entries, std::size_t count, int timeoutMs);

enum class WaitResult { Ready, Timeout, Error };

// Waits until `socket` is readable (or writable) or the deadline passes; EINTR is retried.
WaitResult WaitReadable(SocketHandle socket, Deadline deadline);
WaitResult WaitWritable(SocketHandle socket, Deadline deadline);
// Waits until one of `sockets` is readable; `ready` is its index.
WaitResult WaitAnyReadable(const std::vector<SocketHandle>& sockets, Deadline deadline,
                           std::size_t& ready);

enum class ConnectResult { Connected, Refused, Timeout, Error };

// Opens a TCP connection to `address` within `timeoutMs`; the socket is left non-blocking
// with TCP_NODELAY set.
ConnectResult ConnectTcp(const sockaddr_in& address, int timeoutMs, Socket& out);

// Dotted IPv4 text ("127.0.0.2") to an address; false for anything else.
bool ParseIPv4(const std::string& text, in_addr& out);
std::string FormatIPv4(in_addr address);
sockaddr_in MakeAddress(in_addr host, std::uint16_t port);
in_addr AnyAddress();
in_addr LimitedBroadcast();
// A host name or dotted text to an IPv4 address through the system's resolver.
bool ResolveIPv4(const std::string& host, in_addr& out);

// The broadcast address of every up IPv4 interface that has one.
std::vector<in_addr> InterfaceBroadcastAddresses();
// The broadcast address of the IPv4 network that `host` belongs to on this machine (from the
// interface whose network holds it), or nothing when no interface's network does.
std::optional<in_addr> NetworkBroadcastOf(in_addr host);
// The broadcast addresses a UDP socket bound to `host` does not hear by itself, so that a
// server bound there needs a socket bound to each of them to hear broadcasts to its network.
std::vector<in_addr> BroadcastListenAddresses(in_addr host);

}  // namespace vxi11::net
