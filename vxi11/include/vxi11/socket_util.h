#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Small POSIX socket helpers shared by the library and the simulated unit.
namespace vxi11::net {

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

inline Deadline DeadlineIn(int milliseconds) {
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}
// Milliseconds left until `deadline`, 0 when it has passed (rounded up, so a wait never spins).
int MillisecondsLeft(Deadline deadline);

// Owns a file descriptor and closes it on every path.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

enum class WaitResult { Ready, Timeout, Error };

// Waits until `fd` is readable (or writable) or the deadline passes; EINTR is retried.
WaitResult WaitReadable(int fd, Deadline deadline);
WaitResult WaitWritable(int fd, Deadline deadline);
// Waits until one of `fds` is readable; `ready` is its index.
WaitResult WaitAnyReadable(const std::vector<int>& fds, Deadline deadline, std::size_t& ready);

enum class ConnectResult { Connected, Refused, Timeout, Error };

// Opens a TCP connection to `address` within `timeoutMs`; the socket is left non-blocking
// with TCP_NODELAY set.
ConnectResult ConnectTcp(const sockaddr_in& address, int timeoutMs, Fd& out);

// A blocking socket's receives wait at most `ms` (0: without end). False on failure.
bool SetReceiveTimeout(int fd, int ms);
// Blocking or not for calls that do not say (MSG_DONTWAIT). False on failure.
bool SetBlocking(int fd, bool blocking);

// Dotted IPv4 text ("127.0.0.2") to an address; false for anything else.
bool ParseIPv4(const std::string& text, in_addr& out);
std::string FormatIPv4(in_addr address);
sockaddr_in MakeAddress(in_addr host, std::uint16_t port);

// The broadcast address of the IPv4 network that `host` belongs to on this machine (from the
// interface whose network holds it), or nothing when no interface's network does.
std::optional<in_addr> NetworkBroadcastOf(in_addr host);

}  // namespace vxi11::net
