// The socket interface on POSIX systems (Linux).
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vxi11/socket_util.h"

namespace vxi11::net {

namespace {

// setsockopt() takes options by address, so the on/off switches below share this one variable.
const int kOn = 1;

bool SetOption(SocketHandle socket, int level, int name, const void* value, socklen_t size) {
  return ::setsockopt(socket, level, name, value, size) == 0;
}

// Calls over every IPv4 interface address that has a netmask.
template <typename Visit>
void ForEachIPv4Interface(Visit visit) {
  ifaddrs* list = nullptr;
  // On failure `visit` is never called, so callers end up with an empty result rather than an
  // error.
  if (::getifaddrs(&list) != 0) return;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    // getifaddrs() lists an interface once per address, and an entry without one has a null
    // ifa_addr.
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    // `visit` returns true to end the walk. Leaving by break, not return, keeps the list being
    // freed below.
    if (visit(*it)) break;
  }
  ::freeifaddrs(list);
}

}  // namespace

void CloseSocket(SocketHandle socket) {
  ::close(socket);
}

// Reads errno, so it must be called right after the failed call, before another library call can
// change it.
SocketError LastSocketError() {
  switch (errno) {
    case 0:
      return SocketError::None;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // On Linux both names have the same value, and a duplicate case label would not compile.
    case EWOULDBLOCK:
#endif
      return SocketError::WouldBlock;
    case EINTR:
      return SocketError::Interrupted;
    case EINPROGRESS:
    case EALREADY:
      return SocketError::InProgress;
    case ECONNREFUSED:
      return SocketError::Refused;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case ENOTCONN:
      return SocketError::ConnectionLost;
    case ETIMEDOUT:
      return SocketError::TimedOut;
    case EACCES:
      return SocketError::NotPermitted;
    case EMSGSIZE:
      return SocketError::TooLarge;
    default:
      return SocketError::Other;
  }
}

std::string LastSocketErrorText() {
  return std::strerror(errno);
}

// Close-on-exec and non-blocking are set in the socket() call itself, which leaves no moment in
// which another thread's fork and exec could inherit the descriptor.
Socket OpenSocket(SocketType type, bool nonBlocking) {
  const int kind = type == SocketType::Stream ? SOCK_STREAM : SOCK_DGRAM;
  return Socket(::socket(AF_INET, kind | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0));
}

// On Linux an accepted socket does not inherit the listener's non-blocking state, so it is asked
// for here.
Socket Accept(SocketHandle listener) {
  return Socket(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
}

bool Bind(SocketHandle socket, SocketType type, const sockaddr_in& address, PortUse use) {
  // A listener comes back on its port despite connections in TIME_WAIT (TCP listeners never
  // share a port here). For UDP it lets sockets share the port: only for a broadcast address.
  if ((type == SocketType::Stream || use == PortUse::Shared) &&
      !SetOption(socket, SOL_SOCKET, SO_REUSEADDR, &kOn, sizeof kOn)) {
    return false;
  }
  return ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool Listen(SocketHandle socket, int backlog) {
  return ::listen(socket, backlog) == 0;
}

// On a non-blocking socket -1 with InProgress is the normal start: wait until the socket is
// writable, then ask PendingError() how the attempt ended.
int Connect(SocketHandle socket, const sockaddr_in& address) {
  return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// Reading SO_ERROR also clears it, so the result is reported once; a second call gives None unless
// a new error has occurred.
SocketError PendingError(SocketHandle socket) {
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return SocketError::Other;
  // Stored in errno to reuse the mapping of LastSocketError(); 0 becomes None.
  errno = error;
  return LastSocketError();
}

// getpeername() fails while the socket is not connected, which tells an established connection
// from a pending one.
bool HasPeer(SocketHandle socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  return ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0;
}

// Gives the port the system chose after a bind to port 0. A result of 0 means failure or a socket
// not yet bound.
std::uint16_t BoundPort(SocketHandle socket) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

// Ends both directions and wakes a thread blocked in a receive, but the descriptor stays valid
// until CloseSocket().
void Shutdown(SocketHandle socket) {
  ::shutdown(socket, SHUT_RDWR);
}

bool SetBlocking(SocketHandle socket, bool blocking) {
  // The current flags are read first so that only O_NONBLOCK changes and the other status flags
  // survive.
  const int flags = ::fcntl(socket, F_GETFL, 0);
  if (flags < 0) return false;
  return ::fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

// 1500 ms becomes 1 s and 500000 us. 0 removes the limit, so a receive may then wait forever. It
// matters only for ReceiveMode::Wait, as the other modes do not block.
bool SetReceiveTimeout(SocketHandle socket, int ms) {
  timeval value{};
  value.tv_sec = ms / 1000;
  value.tv_usec = (ms % 1000) * 1000;
  return SetOption(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

// Turns off Nagle's algorithm, which could hold back a small message until earlier data is
// acknowledged.
bool SetNoDelay(SocketHandle socket) {
  return SetOption(socket, IPPROTO_TCP, TCP_NODELAY, &kOn, sizeof kOn);
}

bool SetKeepAlive(SocketHandle socket, int idleMs, int intervalMs, int probes) {
  // The kernel takes whole seconds and refuses 0, so times are rounded up to at least 1: 1500 ms
  // gives 2, 0 gives 1.
  const auto seconds = [](int ms) { return std::max(1, (ms + 999) / 1000); };
  const int idle = seconds(idleMs);
  const int interval = seconds(intervalMs);
  const int count = std::max(1, probes);
  // Unacknowledged data: the same total, since keepalive waits while data is outstanding.
  const unsigned userTimeoutMs = static_cast<unsigned>((idle + interval * count) * 1000);
  if (!SetOption(socket, SOL_SOCKET, SO_KEEPALIVE, &kOn, sizeof kOn)) return false;
  // Only switching keepalive on decides the result; where one of these settings is refused, the
  // system's own value stays in force.
  SetOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  SetOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  SetOption(socket, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  SetOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
  return true;
}

// Without this option Linux refuses a send to a broadcast address with EACCES, which
// LastSocketError() reports as NotPermitted.
bool SetBroadcast(SocketHandle socket) {
  return SetOption(socket, SOL_SOCKET, SO_BROADCAST, &kOn, sizeof kOn);
}

bool UseBlockingReceives(SocketHandle socket) {
  // Sends and the other receives say MSG_DONTWAIT, so they still never wait.
  return SetBlocking(socket, true);
}

// MSG_NOSIGNAL makes a send on a broken connection fail with EPIPE instead of raising SIGPIPE,
// which by default ends the process. The result may be less than `size`; the caller sends the
// rest.
long Send(SocketHandle socket, const std::uint8_t* data, std::size_t size) {
  return ::send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

long SendGather(SocketHandle socket, const ConstBuffer* buffers, std::size_t count) {
  constexpr std::size_t kMaxBuffers = 16;
  iovec iov[kMaxBuffers];
  // Buffers past the sixteenth are left out of this call. The returned byte count covers only what
  // was accepted, so the caller must go on from there.
  count = std::min(count, kMaxBuffers);
  for (std::size_t i = 0; i < count; ++i) {
    // iovec has no const form; sendmsg() only reads the bytes.
    iov[i] = {const_cast<std::uint8_t*>(buffers[i].data), buffers[i].size};
  }
  msghdr message{};
  message.msg_iov = iov;
  message.msg_iovlen = count;
  return ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

long Receive(SocketHandle socket, std::uint8_t* data, std::size_t size, ReceiveMode mode) {
  // Wait blocks only on a blocking socket, see UseBlockingReceives(). Peek leaves the bytes queued
  // for the next receive. For a stream, 0 means the peer has closed its side.
  const int flags = mode == ReceiveMode::Wait   ? 0
                    : mode == ReceiveMode::Peek ? MSG_PEEK | MSG_DONTWAIT
                                                : MSG_DONTWAIT;
  return ::recv(socket, data, size, flags);
}

long SendTo(SocketHandle socket, const std::uint8_t* data, std::size_t size,
            const sockaddr_in& to) {
  return ::sendto(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT,
                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

long ReceiveFrom(SocketHandle socket, std::uint8_t* data, std::size_t size, sockaddr_in& from) {
  socklen_t length = sizeof from;
  // MSG_TRUNC: the datagram's real length, so that one larger than the room is dropped.
  const ssize_t n = ::recvfrom(socket, data, size, MSG_DONTWAIT | MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &length);
  // The part that did not fit is already gone, so the call reports TooLarge instead of a shortened
  // datagram. One of exactly `size` bytes is accepted.
  if (n > static_cast<ssize_t>(size)) {
    errno = EMSGSIZE;
    return -1;
  }
  return n;
}

int Poll(PollEntry* entries, std::size_t count, int timeoutMs) {
  constexpr std::size_t kMaxEntries = 64;
  pollfd polled[kMaxEntries];
  // Entries past the 64th are not polled, and their `ready` keeps its old value.
  count = std::min(count, kMaxEntries);
  for (std::size_t i = 0; i < count; ++i) {
    polled[i] = pollfd{
        entries[i].socket,
        static_cast<short>((entries[i].read ? POLLIN : 0) | (entries[i].write ? POLLOUT : 0)), 0};
  }
  const int rc = ::poll(polled, count, timeoutMs);
  // Any event counts, including POLLERR and POLLHUP, which poll() reports unasked; the caller's
  // next send or receive then shows the error. On a timeout or failure every polled entry is
  // cleared.
  for (std::size_t i = 0; i < count; ++i) entries[i].ready = rc > 0 && polled[i].revents != 0;
  return rc;
}

bool ParseIPv4(const std::string& text, in_addr& out) {
  return ::inet_pton(AF_INET, text.c_str(), &out) == 1;
}

std::string FormatIPv4(in_addr address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

bool ResolveIPv4(const std::string& host, in_addr& out) {
  // A numeric address is taken as it is, without a resolver lookup that could block.
  if (ParseIPv4(host, out)) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // One socket type keeps getaddrinfo() from listing each address once per type. Only the first
  // address is used.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return false;
  out = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
  ::freeaddrinfo(list);
  return true;
}

std::vector<in_addr> InterfaceBroadcastAddresses() {
  std::vector<in_addr> out;
  ForEachIPv4Interface([&](const ifaddrs& it) {
    if (!(it.ifa_flags & IFF_UP) || !(it.ifa_flags & IFF_BROADCAST)) return false;
    if (it.ifa_broadaddr == nullptr || it.ifa_broadaddr->sa_family != AF_INET) return false;
    const in_addr address = reinterpret_cast<const sockaddr_in*>(it.ifa_broadaddr)->sin_addr;
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&](const in_addr& a) { return a.s_addr == address.s_addr; });
    if (!seen) out.push_back(address);
    // False in every case: the walk must visit all interfaces.
    return false;
  });
  return out;
}

// `host` may be any address in an interface's network, not just the interface's own; the first
// match wins. Empty if no interface fits.
std::optional<in_addr> NetworkBroadcastOf(in_addr host) {
  std::optional<in_addr> found;
  ForEachIPv4Interface([&](const ifaddrs& it) {
    if (it.ifa_netmask == nullptr) return false;
    const std::uint32_t address =
        reinterpret_cast<const sockaddr_in*>(it.ifa_addr)->sin_addr.s_addr;
    const std::uint32_t mask =
        reinterpret_cast<const sockaddr_in*>(it.ifa_netmask)->sin_addr.s_addr;
    // Point-to-point networks (/31, /32) have no broadcast address.
    if ((address & mask) != (host.s_addr & mask) || ntohl(mask) >= 0xfffffffeu) return false;
    in_addr broadcast{};
    broadcast.s_addr = (address & mask) | ~mask;
    found = broadcast;
    return true;
  });
  return found;
}

std::vector<in_addr> BroadcastListenAddresses(in_addr host) {
  // A socket bound to one address hears only datagrams sent to that address; the wildcard
  // hears every broadcast.
  if (host.s_addr == htonl(INADDR_ANY)) return {};
  std::vector<in_addr> addresses{LimitedBroadcast()};
  if (const auto network = NetworkBroadcastOf(host)) addresses.push_back(*network);
  return addresses;
}

}  // namespace vxi11::net
