/*
 * Waits for a socket by polling in short slices, checking the stop flag and the deadline before
 * each one, and tells whether a connection's peer is on this computer. Both work on a descriptor
 * the caller owns and leave it open.
 */
#include "SocketWait.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#endif

namespace {
constexpr std::chrono::milliseconds kSlice{100};
}

SocketWait WaitForSocket(int socket, bool read, bool write,
                         std::chrono::steady_clock::time_point deadline,
                         const std::atomic<bool>* stop) {
  if (socket < 0) return SocketWait::Failed;
  for (;;) {
    if (stop != nullptr && stop->load()) return SocketWait::Stopped;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return SocketWait::TimedOut;
    // The last slice is cut to the time left: a wait of 250 ms polls for about 100, 100 and 50 ms.
    const auto slice = std::min<std::chrono::steady_clock::duration>(deadline - now, kSlice);
    // Rounded up, because 0.4 ms cut to 0 would make poll return at once and the loop spin until
    // the deadline.
    const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
    const short events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
#ifdef _WIN32
    WSAPOLLFD entry{static_cast<SOCKET>(socket), events, 0};
    const int ready = WSAPoll(&entry, 1, ms);
    if (ready == SOCKET_ERROR) return SocketWait::Failed;
#else
    pollfd entry{socket, events, 0};
    const int ready = ::poll(&entry, 1, ms);
    // A signal is no failure; the time left is worked out anew from the deadline, so interruptions
    // do not lengthen the wait.
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return SocketWait::Failed;
#endif
    // An error or a hang-up is for libpq to read and report.
    if (ready > 0) return SocketWait::Ready;
  }
}

bool SocketIsLocal(int socket) {
  sockaddr_storage peer{};
#ifdef _WIN32
  int size = sizeof peer;
  if (getpeername(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&peer), &size) != 0)
    return false;
#else
  socklen_t size = sizeof peer;
  if (::getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return false;
  if (peer.ss_family == AF_UNIX) return true;
#endif
  if (peer.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&peer);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (peer.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&peer);
    return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr) != 0;
  }
  return false;
}
