#include "vxi11/socket_util.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vxi11::net {

int MillisecondsLeft(Deadline deadline) {
  auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > 0x7fffffff ? 0x7fffffff : static_cast<int>(ms);
}

void Fd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

namespace {

WaitResult WaitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int rc = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (rc > 0) return WaitResult::Ready;  // errors and hang-ups show up in the next read
    if (rc == 0) {
      if (Clock::now() >= deadline) return WaitResult::Timeout;
      continue;
    }
    if (errno != EINTR) return WaitResult::Error;
  }
}

}  // namespace

WaitResult WaitAnyReadable(const std::vector<int>& fds, Deadline deadline, std::size_t& ready) {
  std::vector<pollfd> polled;
  for (const int fd : fds) polled.push_back(pollfd{fd, POLLIN, 0});
  for (;;) {
    const int rc = ::poll(polled.data(), polled.size(), MillisecondsLeft(deadline));
    if (rc > 0) {
      ready = 0;
      while (ready + 1 < polled.size() && polled[ready].revents == 0) ++ready;
      return WaitResult::Ready;
    }
    if (rc == 0) {
      if (Clock::now() >= deadline) return WaitResult::Timeout;
      continue;
    }
    if (errno != EINTR) return WaitResult::Error;
  }
}

WaitResult WaitReadable(int fd, Deadline deadline) {
  return WaitFor(fd, POLLIN, deadline);
}
WaitResult WaitWritable(int fd, Deadline deadline) {
  return WaitFor(fd, POLLOUT, deadline);
}

ConnectResult ConnectTcp(const sockaddr_in& address, int timeoutMs, Fd& out) {
  Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return ConnectResult::Error;
  int one = 1;
  ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const Deadline deadline = DeadlineIn(timeoutMs);
  int rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (rc != 0) {
    if (errno == ECONNREFUSED) return ConnectResult::Refused;
    if (errno != EINPROGRESS && errno != EINTR) return ConnectResult::Error;
    WaitResult waited = WaitWritable(fd.get(), deadline);
    if (waited == WaitResult::Timeout) return ConnectResult::Timeout;
    if (waited == WaitResult::Error) return ConnectResult::Error;
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return ConnectResult::Error;
    if (err == ECONNREFUSED) return ConnectResult::Refused;
    if (err == ETIMEDOUT) return ConnectResult::Timeout;
    if (err != 0) return ConnectResult::Error;
  }
  out = std::move(fd);
  return ConnectResult::Connected;
}

bool SetReceiveTimeout(int fd, int ms) {
  timeval value{};
  value.tv_sec = ms / 1000;
  value.tv_usec = (ms % 1000) * 1000;
  return ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) == 0;
}

bool SetBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  return ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

bool ParseIPv4(const std::string& text, in_addr& out) {
  return ::inet_pton(AF_INET, text.c_str(), &out) == 1;
}

std::string FormatIPv4(in_addr address) {
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &address, text, sizeof text);
  return text;
}

sockaddr_in MakeAddress(in_addr host, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr = host;
  address.sin_port = htons(port);
  return address;
}

std::optional<in_addr> NetworkBroadcastOf(in_addr host) {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  std::optional<in_addr> found;
  for (ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET ||
        it->ifa_netmask == nullptr) {
      continue;
    }
    const std::uint32_t address =
        reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr;
    const std::uint32_t mask =
        reinterpret_cast<const sockaddr_in*>(it->ifa_netmask)->sin_addr.s_addr;
    // Point-to-point networks (/31, /32) have no broadcast address.
    if ((address & mask) != (host.s_addr & mask) || ntohl(mask) >= 0xfffffffeu) continue;
    in_addr broadcast{};
    broadcast.s_addr = (address & mask) | ~mask;
    found = broadcast;
  }
  ::freeifaddrs(list);
  return found;
}

}  // namespace vxi11::net
