#include "SocketWait.h"

#include <algorithm>
#include <cerrno>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <poll.h>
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
    const auto slice = std::min<std::chrono::steady_clock::duration>(deadline - now, kSlice);
    const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
    const short events = static_cast<short>((read ? POLLIN : 0) | (write ? POLLOUT : 0));
#ifdef _WIN32
    WSAPOLLFD entry{static_cast<SOCKET>(socket), events, 0};
    const int ready = WSAPoll(&entry, 1, ms);
    if (ready == SOCKET_ERROR) return SocketWait::Failed;
#else
    pollfd entry{socket, events, 0};
    const int ready = ::poll(&entry, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return SocketWait::Failed;
#endif
    // An error or a hang-up is for libpq to read and report.
    if (ready > 0) return SocketWait::Ready;
  }
}
