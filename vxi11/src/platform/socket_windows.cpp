// The socket interface on Windows (Winsock 2).
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h:
#include <iphlpapi.h>
#include <mstcpip.h>
#include <mswsock.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "vxi11/socket_util.h"

#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif
// Options of Windows 10 that older headers lack; refused by older systems.
#ifndef TCP_KEEPCNT
#define TCP_KEEPCNT 16
#endif
#ifndef TCP_MAXRT
// The numeric fallbacks let the file build against an older SDK. SetKeepAlive ignores the result
// of setting these options, so a system that refuses them still gets basic keep-alive.
#define TCP_MAXRT 5
#endif

namespace vxi11::net {

namespace {

// Options are passed by address, so the flag needs storage; BOOL has the four-byte size that
// Winsock expects for on/off options.
const BOOL kOn = TRUE;

// Winsock is started once per process, before the first socket, and stays up until it ends.
bool EnsureStarted() {
  // The static initialiser runs once even when several threads open their first socket together;
  // the others wait for its result. A failure is remembered too and is not retried.
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

bool SetOption(SocketHandle socket, int level, int name, const void* value, int size) {
  return ::setsockopt(socket, level, name, static_cast<const char*>(value), size) == 0;
}

// Winsock takes lengths as int, so a larger size would turn negative or wrap in the cast. A
// clamped stream call moves fewer bytes than asked, which the caller sees in the returned count.
int ClampSize(std::size_t size) {
  return static_cast<int>(std::min<std::size_t>(size, INT_MAX));
}

// Calls over every IPv4 address of every adapter that is up, with its network's prefix length;
// `visit` returns true to stop.
template <typename Visit>
void ForEachIPv4Address(Visit visit) {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  // Starting with the overflow code makes the loop run at least once. On overflow the call writes
  // the size it needs into `size`, and the next pass allocates that much. The adapter list can
  // grow between two calls, hence up to three attempts; after that nothing is visited.
  ULONG rc = ERROR_BUFFER_OVERFLOW;
  for (int attempt = 0; attempt < 3 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    rc = ::GetAdaptersAddresses(
        AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
        nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (rc != NO_ERROR) return;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
       adapter = adapter->Next) {
    if (adapter->OperStatus != IfOperStatusUp) continue;
    for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
         unicast = unicast->Next) {
      // The adapter and address records link to one another inside `buffer`, so the references
      // given to `visit` are valid only during the call.
      const sockaddr* address = unicast->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET) continue;
      const in_addr host = reinterpret_cast<const sockaddr_in*>(address)->sin_addr;
      if (visit(*adapter, host, static_cast<unsigned>(unicast->OnLinkPrefixLength))) return;
    }
  }
}

// The broadcast address of `host`'s network of `prefix` bits; nothing for point-to-point
// networks (/31, /32), which have none.
std::optional<in_addr> BroadcastOf(in_addr host, unsigned prefix) {
  if (prefix >= 31) return std::nullopt;
  // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. The mask is
  // built in host order and converted, since `s_addr` is in network order. For prefix 24 the shift
  // is 8, the mask is 0xFFFFFF00 before conversion, and the last octet of the result becomes 255.
  const std::uint32_t mask = prefix == 0 ? 0 : htonl(~0u << (32 - prefix));
  in_addr broadcast{};
  broadcast.s_addr = (host.s_addr & mask) | ~mask;
  return broadcast;
}

}  // namespace

void CloseSocket(SocketHandle socket) {
  ::closesocket(socket);
}

// Must be called straight after the failing call, because a later Winsock call on the same thread
// can replace the code. A non-blocking connect that has only begun is reported by Winsock as
// WSAEWOULDBLOCK, so it comes out as WouldBlock, not InProgress.
SocketError LastSocketError() {
  switch (::WSAGetLastError()) {
    case 0:
      return SocketError::None;
    case WSAEWOULDBLOCK:
      return SocketError::WouldBlock;
    case WSAEINTR:
      return SocketError::Interrupted;
    case WSAEINPROGRESS:
    case WSAEALREADY:
      return SocketError::InProgress;
    case WSAECONNREFUSED:
      return SocketError::Refused;
    // These codes all mean the connection can no longer be used, including when our own side shut
    // it down. The record functions turn ConnectionLost into a Closed status instead of an error.
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
    case WSAESHUTDOWN:
    case WSAENOTCONN:
      return SocketError::ConnectionLost;
    case WSAETIMEDOUT:
      return SocketError::TimedOut;
    case WSAEACCES:
      return SocketError::NotPermitted;
    case WSAEMSGSIZE:
      return SocketError::TooLarge;
    default:
      return SocketError::Other;
  }
}

std::string LastSocketErrorText() {
  // Read before anything else, since FormatMessageA can overwrite the thread's last error.
  const int code = ::WSAGetLastError();
  char text[256] = {};
  const DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
  std::string message(text, length);
  // System messages usually end in a full stop and a line break, which would split the text from
  // the code appended below. If no message was found the length is 0, and code 10061 would give
  // "socket error (10061)".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return (message.empty() ? std::string("socket error") : message) + " (" + std::to_string(code) +
         ")";
}

Socket OpenSocket(SocketType type, bool nonBlocking) {
  if (!EnsureStarted()) return Socket();
  const bool stream = type == SocketType::Stream;
  // The overlapped attribute has to be asked for here, unlike with plain socket(), and receive
  // time-outs depend on it. The no-inherit flag keeps child processes from holding the port or
  // connection open.
  Socket socket(::WSASocketW(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM,
                             stream ? IPPROTO_TCP : IPPROTO_UDP, nullptr, 0,
                             WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
  if (!socket.valid()) return socket;
  if (!stream) {
    // Otherwise an ICMP "port unreachable" for one datagram fails the next receive.
    BOOL off = FALSE;
    // Winsock requires a place for the returned byte count when no overlapped structure is given.
    // The outcome of the call is ignored, so the socket is still usable if the setting is refused.
    DWORD returned = 0;
    ::WSAIoctl(socket.get(), SIO_UDP_CONNRESET, &off, sizeof off, nullptr, 0, &returned, nullptr,
               nullptr);
  }
  if (nonBlocking && !SetBlocking(socket.get(), false)) return Socket();
  return socket;
}

// accept() has no flag for inheritance, so it is cleared in a second step. The new socket is made
// non-blocking explicitly, whatever the mode of the listener.
Socket Accept(SocketHandle listener) {
  Socket socket(::accept(listener, nullptr, nullptr));
  if (!socket.valid()) return socket;
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket.get()), HANDLE_FLAG_INHERIT, 0);
  if (!SetBlocking(socket.get(), false)) return Socket();
  return socket;
}

bool Bind(SocketHandle socket, SocketType type, const sockaddr_in& address, PortUse use) {
  // Winsock lets a listener come back on its port while old connections linger without any
  // option, and lets any socket that asks for SO_REUSEADDR take a port over: a UDP port of our
  // own is held exclusively.
  if (use == PortUse::Shared) {
    if (!SetOption(socket, SOL_SOCKET, SO_REUSEADDR, &kOn, sizeof kOn)) return false;
  } else if (type == SocketType::Datagram) {
    if (!SetOption(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, &kOn, sizeof kOn)) return false;
  }
  // The options above have to be set before this call, because Winsock decides on sharing when the
  // port is bound. With port 0 the system picks a free one, which BoundPort then reports.
  return ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool Listen(SocketHandle socket, int backlog) {
  return ::listen(socket, backlog) == 0;
}

int Connect(SocketHandle socket, const sockaddr_in& address) {
  return ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0
                                                                                             : -1;
}

// Reading SO_ERROR also clears it, so a second call normally returns None. The code is stored as
// the thread's last error to reuse the mapping in LastSocketError; LastSocketErrorText called next
// therefore describes the same failure.
SocketError PendingError(SocketHandle socket) {
  int error = 0;
  int size = sizeof error;
  if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
    return SocketError::Other;
  }
  ::WSASetLastError(error);
  return LastSocketError();
}

// getpeername succeeds only on a connected socket, which tells a finished connect from one that is
// still pending or has failed.
bool HasPeer(SocketHandle socket) {
  sockaddr_in address{};
  int size = sizeof address;
  return ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0;
}

// Returns the port in host order; 0 means the query failed, as it does for a socket not yet bound.
std::uint16_t BoundPort(SocketHandle socket) {
  sockaddr_in address{};
  int size = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
  return ntohs(address.sin_port);
}

// Ends traffic in both directions but keeps the handle, which still has to be closed with
// CloseSocket.
void Shutdown(SocketHandle socket) {
  ::shutdown(socket, SD_BOTH);
}

bool SetBlocking(SocketHandle socket, bool blocking) {
  // FIONBIO takes the opposite sense: a nonzero value makes the socket non-blocking.
  u_long nonBlocking = blocking ? 0 : 1;
  return ::ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

// Winsock takes this time-out as a DWORD of milliseconds, not as a timeval; 0 means wait without
// limit.
bool SetReceiveTimeout(SocketHandle socket, int ms) {
  const DWORD value = static_cast<DWORD>(ms);
  return SetOption(socket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

bool SetNoDelay(SocketHandle socket) {
  return SetOption(socket, IPPROTO_TCP, TCP_NODELAY, &kOn, sizeof kOn);
}

bool SetKeepAlive(SocketHandle socket, int idleMs, int intervalMs, int probes) {
  tcp_keepalive values{};
  values.onoff = 1;
  // Both times are in milliseconds and are raised to at least 1. They are set together by one
  // call, the only step whose failure is reported.
  values.keepalivetime = static_cast<u_long>(std::max(1, idleMs));
  values.keepaliveinterval = static_cast<u_long>(std::max(1, intervalMs));
  DWORD returned = 0;
  if (::WSAIoctl(socket, SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr,
                 nullptr) != 0) {
    return false;
  }
  // Best effort: older systems probe ten times and keep their own retransmission limit.
  const DWORD count = static_cast<DWORD>(std::max(1, probes));
  SetOption(socket, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
  // Keep-alive probes run only while no sent data awaits acknowledgement; otherwise the
  // retransmission limit decides when a dead peer is noticed. This gives it the same total time,
  // in seconds rounded up: 10000 ms idle plus 3 probes of 1500 ms is 14500 ms, so 15.
  const DWORD maxRetransmitSeconds =
      static_cast<DWORD>((std::max(1, idleMs) + std::max(1, intervalMs) * count + 999) / 1000);
  SetOption(socket, IPPROTO_TCP, TCP_MAXRT, &maxRetransmitSeconds, sizeof maxRetransmitSeconds);
  return true;
}

bool SetBroadcast(SocketHandle socket) {
  return SetOption(socket, SOL_SOCKET, SO_BROADCAST, &kOn, sizeof kOn);
}

bool UseBlockingReceives(SocketHandle) {
  // Winsock has no per-call flag that keeps a send on a blocking socket from waiting, and a
  // receive time-out leaves the socket in an undefined state: the socket stays non-blocking.
  return true;
}

long Send(SocketHandle socket, const std::uint8_t* data, std::size_t size) {
  return ::send(socket, reinterpret_cast<const char*>(data), ClampSize(size), 0);
}

long SendGather(SocketHandle socket, const ConstBuffer* buffers, std::size_t count) {
  constexpr std::size_t kMaxBuffers = 16;
  WSABUF wsa[kMaxBuffers];
  // Buffers past the sixteenth are left out. The returned count covers only what was sent, so a
  // caller that advances by it, as SendAll does, sends the rest in later calls.
  count = std::min(count, kMaxBuffers);
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Caps the sum of all lengths at INT_MAX so that the count fits the 32-bit long of Windows.
    // Once the cap is reached, the remaining buffers get length 0.
    const std::size_t size = std::min<std::size_t>(buffers[i].size, INT_MAX - total);
    wsa[i].buf = reinterpret_cast<CHAR*>(const_cast<std::uint8_t*>(buffers[i].data));
    wsa[i].len = static_cast<ULONG>(size);
    total += size;
  }
  DWORD sent = 0;
  if (::WSASend(socket, wsa, static_cast<DWORD>(count), &sent, 0, nullptr, nullptr) != 0) {
    return -1;
  }
  return static_cast<long>(sent);
}

long Receive(SocketHandle socket, std::uint8_t* data, std::size_t size, ReceiveMode mode) {
  // Our sockets do not block, so NoWait and Wait are the same call here.
  return ::recv(socket, reinterpret_cast<char*>(data), ClampSize(size),
                mode == ReceiveMode::Peek ? MSG_PEEK : 0);
}

long SendTo(SocketHandle socket, const std::uint8_t* data, std::size_t size,
            const sockaddr_in& to) {
  return ::sendto(socket, reinterpret_cast<const char*>(data), ClampSize(size), 0,
                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Winsock fails the call when a datagram is longer than `size`, which LastSocketError reports as
// TooLarge, instead of quietly returning the shortened part.
long ReceiveFrom(SocketHandle socket, std::uint8_t* data, std::size_t size, sockaddr_in& from) {
  int length = sizeof from;
  return ::recvfrom(socket, reinterpret_cast<char*>(data), ClampSize(size), 0,
                    reinterpret_cast<sockaddr*>(&from), &length);
}

int Poll(PollEntry* entries, std::size_t count, int timeoutMs) {
  constexpr std::size_t kMaxEntries = 64;
  WSAPOLLFD polled[kMaxEntries];
  count = std::min(count, kMaxEntries);
  for (std::size_t i = 0; i < count; ++i) {
    polled[i] = WSAPOLLFD{entries[i].socket,
                          static_cast<SHORT>((entries[i].read ? POLLRDNORM : 0) |
                                             (entries[i].write ? POLLWRNORM : 0)),
                          0};
  }
  const int rc = ::WSAPoll(polled, static_cast<ULONG>(count), timeoutMs);
  // Error and hang-up bits count as ready even though they were not requested, so the caller goes
  // on to its read or write and learns the error there. After a time-out or a failed poll the
  // polled entries are marked not ready.
  for (std::size_t i = 0; i < count; ++i) entries[i].ready = rc > 0 && polled[i].revents != 0;
  return rc == SOCKET_ERROR ? -1 : rc;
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
  // A numeric address needs no lookup, so it is tried first.
  if (ParseIPv4(host, out)) return true;
  if (!EnsureStarted()) return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps the resolver from listing the same address once per type. Only
  // the first result is used, and it is copied before the list is freed.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || list == nullptr) return false;
  out = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
  ::freeaddrinfo(list);
  return true;
}

std::vector<in_addr> InterfaceBroadcastAddresses() {
  std::vector<in_addr> out;
  ForEachIPv4Address([&](const IP_ADAPTER_ADDRESSES& adapter, in_addr host, unsigned prefix) {
    if (adapter.IfType == IF_TYPE_SOFTWARE_LOOPBACK) return false;
    const auto broadcast = BroadcastOf(host, prefix);
    if (!broadcast) return false;
    // Two adapters on the same network share a broadcast address; listing it twice would send each
    // broadcast there twice.
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&](const in_addr& a) { return a.s_addr == broadcast->s_addr; });
    if (!seen) out.push_back(*broadcast);
    return false;
  });
  return out;
}

std::optional<in_addr> NetworkBroadcastOf(in_addr host) {
  std::optional<in_addr> found;
  ForEachIPv4Address([&](const IP_ADAPTER_ADDRESSES&, in_addr address, unsigned prefix) {
    const auto broadcast = BroadcastOf(address, prefix);
    // Both addresses are masked with the adapter's prefix, so equal broadcasts mean that `host`
    // lies on that network. The second result can be dereferenced because it depends only on the
    // prefix, already known to be below 31. The first match ends the search.
    if (!broadcast || BroadcastOf(host, prefix)->s_addr != broadcast->s_addr) return false;
    found = broadcast;
    return true;
  });
  return found;
}

std::vector<in_addr> BroadcastListenAddresses(in_addr) {
  // A Winsock socket bound to an interface's address also hears the broadcasts that arrive on
  // that interface (and the wildcard every one): no extra sockets are needed.
  return {};
}

}  // namespace vxi11::net
