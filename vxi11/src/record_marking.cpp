#include "vxi11/record_marking.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace vxi11::rm {

namespace {

IoStatus SendAll(int fd, const std::uint8_t* data, std::size_t size, net::Deadline deadline) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      net::WaitResult waited = net::WaitWritable(fd, deadline);
      if (waited == net::WaitResult::Timeout) return IoStatus::Timeout;
      if (waited == net::WaitResult::Error) return IoStatus::Error;
      continue;
    }
    if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return IoStatus::Closed;
    return IoStatus::Error;
  }
  return IoStatus::Ok;
}

IoStatus RecvAll(int fd, std::uint8_t* data, std::size_t size, net::Deadline deadline) {
  while (size > 0) {
    ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return IoStatus::Closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      net::WaitResult waited = net::WaitReadable(fd, deadline);
      if (waited == net::WaitResult::Timeout) return IoStatus::Timeout;
      if (waited == net::WaitResult::Error) return IoStatus::Error;
      continue;
    }
    if (errno == ECONNRESET) return IoStatus::Closed;
    return IoStatus::Error;
  }
  return IoStatus::Ok;
}

}  // namespace

IoStatus WriteRecord(int fd, const std::uint8_t* data, std::size_t size, net::Deadline deadline,
                     std::size_t maxFragment) {
  maxFragment = std::clamp<std::size_t>(maxFragment, 1, kMaxFragmentBytes);
  do {
    std::size_t piece = std::min(size, maxFragment);
    std::uint32_t mark = static_cast<std::uint32_t>(piece) | (piece == size ? kLastFragment : 0);
    const std::uint8_t header[4] = {
        static_cast<std::uint8_t>(mark >> 24), static_cast<std::uint8_t>(mark >> 16),
        static_cast<std::uint8_t>(mark >> 8), static_cast<std::uint8_t>(mark)};
    IoStatus status = SendAll(fd, header, sizeof header, deadline);
    if (status == IoStatus::Ok) status = SendAll(fd, data, piece, deadline);
    if (status != IoStatus::Ok) return status;
    data += piece;
    size -= piece;
  } while (size > 0);
  return IoStatus::Ok;
}

IoStatus ReadRecord(int fd, Bytes& out, std::size_t maxRecord, net::Deadline deadline) {
  out.clear();
  for (bool first = true;; first = false) {
    // A peer that sends empty fragments without end is still bound by the deadline.
    if (!first && net::Clock::now() >= deadline) return IoStatus::Timeout;
    std::uint8_t header[4];
    IoStatus status = RecvAll(fd, header, sizeof header, deadline);
    if (status != IoStatus::Ok) return status;
    const std::uint32_t mark = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                               (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
    const std::size_t length = mark & ~kLastFragment;
    if (length > maxRecord - out.size()) return IoStatus::TooLarge;
    const std::size_t start = out.size();
    out.resize(start + length);
    status = RecvAll(fd, out.data() + start, length, deadline);
    if (status != IoStatus::Ok) return status;
    if (mark & kLastFragment) return IoStatus::Ok;
  }
}

}  // namespace vxi11::rm
