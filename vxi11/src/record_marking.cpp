#include "vxi11/record_marking.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "vxi11/big_endian.h"

namespace vxi11::rm {

namespace {

// Sends every byte of the iovecs; they are advanced past what a partial send took.
IoStatus SendAll(int fd, iovec* iov, std::size_t count, net::Deadline deadline) {
  for (;;) {
    while (count > 0 && iov->iov_len == 0) ++iov, --count;
    if (count == 0) return IoStatus::Ok;
    msghdr message{};
    message.msg_iov = iov;
    message.msg_iovlen = count;
    const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      std::size_t sent = static_cast<std::size_t>(n);
      while (count > 0 && sent >= iov->iov_len) sent -= iov->iov_len, ++iov, --count;
      if (sent > 0) {
        iov->iov_base = static_cast<std::uint8_t*>(iov->iov_base) + sent;
        iov->iov_len -= sent;
      }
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
}

// Receives at least one byte and at most `size`; `got` tells how many.
IoStatus RecvSome(int fd, std::uint8_t* data, std::size_t size, net::Deadline deadline,
                  std::size_t& got) {
  for (;;) {
    ssize_t n = ::recv(fd, data, size, MSG_DONTWAIT);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return IoStatus::Ok;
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
}

IoStatus RecvAll(int fd, std::uint8_t* data, std::size_t size, net::Deadline deadline) {
  while (size > 0) {
    std::size_t got = 0;
    IoStatus status = RecvSome(fd, data, size, deadline, got);
    if (status != IoStatus::Ok) return status;
    data += got;
    size -= got;
  }
  return IoStatus::Ok;
}

// Room for a fragment is made as its bytes arrive, not as its mark announces them: a peer that
// announces a large record and sends little of it holds little memory. The room grows by at
// most what has already arrived (and at least kFirstGrowthBytes).
constexpr std::size_t kFirstGrowthBytes = 4096;

// Reads `fragment` bytes through `take` to `room` from `length` on, and advances `length`.
template <typename Take>
IoStatus TakeFragment(Bytes& room, std::size_t& length, std::size_t fragment, Take take) {
  const std::size_t end = length + fragment;
  while (length < end) {
    std::size_t step = end - length;
    if (room.size() < end) {
      const std::size_t spare = room.size() > length ? room.size() - length : 0;
      if (spare > 0) {
        step = std::min(step, spare);
      } else {
        step = std::min(step, std::max(kFirstGrowthBytes, length));
        room.resize(length + step);
      }
    }
    const IoStatus status = take(room.data() + length, step);
    if (status != IoStatus::Ok) return status;
    length += step;
  }
  return IoStatus::Ok;
}

// Reads a record's fragments through `take`, which fills exactly the bytes asked for, into the
// first `length` bytes of `room`. `room` only grows, so its bytes are not zeroed again for
// every record.
template <typename Take>
IoStatus ReadFragments(Bytes& room, std::size_t& length, std::size_t maxRecord,
                       net::Deadline deadline, Take take) {
  length = 0;
  for (bool first = true;; first = false) {
    // A peer that sends empty fragments without end is still bound by the deadline.
    if (!first && net::Clock::now() >= deadline) return IoStatus::Timeout;
    std::uint8_t header[4];
    IoStatus status = take(header, sizeof header);
    if (status != IoStatus::Ok) return status;
    const std::uint32_t mark = be::Get32(header);
    const std::size_t fragment = mark & ~kLastFragment;
    if (fragment > maxRecord - length) return IoStatus::TooLarge;
    status = TakeFragment(room, length, fragment, take);
    if (status != IoStatus::Ok) return status;
    if (mark & kLastFragment) return IoStatus::Ok;
  }
}

template <typename Take>
IoStatus ReadFragments(Bytes& out, std::size_t maxRecord, net::Deadline deadline, Take take) {
  out.clear();
  std::size_t length = 0;
  const IoStatus status = ReadFragments(out, length, maxRecord, deadline, take);
  out.resize(length);
  return status;
}

}  // namespace

IoStatus WriteRecord(int fd, const std::uint8_t* data, std::size_t size, net::Deadline deadline,
                     std::size_t maxFragment) {
  maxFragment = std::clamp<std::size_t>(maxFragment, 1, kMaxFragmentBytes);
  do {
    std::size_t piece = std::min(size, maxFragment);
    std::uint8_t header[4];
    be::Put32(header, static_cast<std::uint32_t>(piece) | (piece == size ? kLastFragment : 0));
    // Mark and body in one send: with TCP_NODELAY two sends would make two segments.
    iovec iov[2] = {{header, sizeof header}, {const_cast<std::uint8_t*>(data), piece}};
    IoStatus status = SendAll(fd, iov, 2, deadline);
    if (status != IoStatus::Ok) return status;
    data += piece;
    size -= piece;
  } while (size > 0);
  return IoStatus::Ok;
}

IoStatus WriteRecordParts(int fd, const Part* parts, std::size_t count, net::Deadline deadline) {
  if (count > kMaxParts) return IoStatus::Error;
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (parts[i].size > kMaxFragmentBytes - total) return IoStatus::Error;
    total += parts[i].size;
  }
  std::uint8_t header[4];
  be::Put32(header, static_cast<std::uint32_t>(total) | kLastFragment);
  iovec iov[kMaxParts + 1];
  iov[0] = {header, sizeof header};
  for (std::size_t i = 0; i < count; ++i) {
    iov[i + 1] = {const_cast<std::uint8_t*>(parts[i].data), parts[i].size};
  }
  return SendAll(fd, iov, count + 1, deadline);
}

IoStatus ReadRecord(int fd, Bytes& out, std::size_t maxRecord, net::Deadline deadline) {
  return ReadFragments(out, maxRecord, deadline, [&](std::uint8_t* data, std::size_t size) {
    return RecvAll(fd, data, size, deadline);
  });
}

IoStatus RecordReader::read(int fd, Bytes& out, std::size_t maxRecord, net::Deadline deadline) {
  return ReadFragments(out, maxRecord, deadline, [&](std::uint8_t* data, std::size_t size) {
    return take(fd, data, size, deadline);
  });
}

IoStatus RecordReader::readInto(int fd, Bytes& room, std::size_t& length, std::size_t maxRecord,
                                net::Deadline deadline) {
  return ReadFragments(
      room, length, maxRecord, deadline,
      [&](std::uint8_t* data, std::size_t size) { return take(fd, data, size, deadline); });
}

IoStatus RecordReader::await(int fd, net::Deadline deadline) {
  if (buffered()) return IoStatus::Ok;
  begin_ = end_ = 0;
  for (;;) {
    const int ms = net::MillisecondsLeft(deadline);
    if (ms == 0) return IoStatus::Timeout;
    // The time left is the same whole number of milliseconds call after call: set it once.
    if (ms != receiveTimeoutMs_) {
      if (!net::SetReceiveTimeout(fd, ms)) return IoStatus::Error;
      receiveTimeoutMs_ = ms;
    }
    const ssize_t n = ::recv(fd, buffer_.data(), buffer_.size(), 0);
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return IoStatus::Ok;
    }
    if (n == 0) return IoStatus::Closed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // The receive time-out ran out, or the socket does not block: wait as the reads do.
      const net::WaitResult waited = net::WaitReadable(fd, deadline);
      if (waited == net::WaitResult::Timeout) return IoStatus::Timeout;
      if (waited == net::WaitResult::Error) return IoStatus::Error;
      continue;
    }
    if (errno == ECONNRESET) return IoStatus::Closed;
    return IoStatus::Error;
  }
}

IoStatus RecordReader::take(int fd, std::uint8_t* out, std::size_t size, net::Deadline deadline) {
  for (;;) {
    const std::size_t now = std::min(size, end_ - begin_);
    if (now > 0) std::memcpy(out, buffer_.data() + begin_, now);
    begin_ += now;
    out += now;
    size -= now;
    if (size == 0) return IoStatus::Ok;
    begin_ = end_ = 0;
    // Large bodies go straight to their place; the buffer only gathers small pieces.
    if (size >= buffer_.size()) return RecvAll(fd, out, size, deadline);
    IoStatus status = RecvSome(fd, buffer_.data(), buffer_.size(), deadline, end_);
    if (status != IoStatus::Ok) return status;
  }
}

}  // namespace vxi11::rm
