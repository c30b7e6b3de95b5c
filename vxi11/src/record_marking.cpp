#include "vxi11/record_marking.h"

#include <algorithm>
#include <cstring>

#include "vxi11/big_endian.h"

namespace vxi11::rm {

namespace {

// A wait that can be stopped looks at its stop flag this often.
constexpr int kStopCheckMs = 50;

// Waits until the socket is readable (or writable); with a stop flag in slices, so that setting
// the flag ends the wait (as Closed) within one slice: not every system wakes a wait when the
// socket is shut down from another thread.
IoStatus Await(net::SocketHandle socket, bool read, net::Deadline deadline, const StopFlag* stop) {
  for (;;) {
    if (stop != nullptr && stop->load()) return IoStatus::Closed;
    const net::Deadline until =
        stop != nullptr ? std::min(deadline, net::DeadlineIn(kStopCheckMs)) : deadline;
    const net::WaitResult waited =
        read ? net::WaitReadable(socket, until) : net::WaitWritable(socket, until);
    if (waited == net::WaitResult::Ready) return IoStatus::Ok;
    if (waited == net::WaitResult::Error) return IoStatus::Error;
    if (net::Clock::now() >= deadline) return IoStatus::Timeout;
  }
}

// Sends every byte of the buffers; they are advanced past what a partial send took.
IoStatus SendAll(net::SocketHandle socket, net::ConstBuffer* buffers, std::size_t count,
                 net::Deadline deadline, const StopFlag* stop) {
  for (;;) {
    while (count > 0 && buffers->size == 0) ++buffers, --count;
    if (count == 0) return IoStatus::Ok;
    const long n = net::SendGather(socket, buffers, count);
    if (n > 0) {
      std::size_t sent = static_cast<std::size_t>(n);
      while (count > 0 && sent >= buffers->size) sent -= buffers->size, ++buffers, --count;
      if (sent > 0) {
        buffers->data += sent;
        buffers->size -= sent;
      }
      continue;
    }
    const net::SocketError error = net::LastSocketError();
    if (n < 0 && error == net::SocketError::Interrupted) continue;
    if (n < 0 && error == net::SocketError::WouldBlock) {
      const IoStatus waited = Await(socket, false, deadline, stop);
      if (waited != IoStatus::Ok) return waited;
      continue;
    }
    if (n < 0 && error == net::SocketError::ConnectionLost) return IoStatus::Closed;
    return IoStatus::Error;
  }
}

// Receives at least one byte and at most `size`; `got` tells how many.
IoStatus RecvSome(net::SocketHandle socket, std::uint8_t* data, std::size_t size,
                  net::Deadline deadline, const StopFlag* stop, std::size_t& got) {
  for (;;) {
    const long n = net::Receive(socket, data, size, net::ReceiveMode::NoWait);
    if (n > 0) {
      got = static_cast<std::size_t>(n);
      return IoStatus::Ok;
    }
    if (n == 0) return IoStatus::Closed;
    const net::SocketError error = net::LastSocketError();
    if (error == net::SocketError::Interrupted) continue;
    if (error == net::SocketError::WouldBlock) {
      const IoStatus waited = Await(socket, true, deadline, stop);
      if (waited != IoStatus::Ok) return waited;
      continue;
    }
    if (error == net::SocketError::ConnectionLost) return IoStatus::Closed;
    return IoStatus::Error;
  }
}

IoStatus RecvAll(net::SocketHandle socket, std::uint8_t* data, std::size_t size,
                 net::Deadline deadline, const StopFlag* stop = nullptr) {
  while (size > 0) {
    std::size_t got = 0;
    IoStatus status = RecvSome(socket, data, size, deadline, stop, got);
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

IoStatus WriteRecord(net::SocketHandle socket, const std::uint8_t* data, std::size_t size,
                     net::Deadline deadline, std::size_t maxFragment, const StopFlag* stop) {
  maxFragment = std::clamp<std::size_t>(maxFragment, 1, kMaxFragmentBytes);
  do {
    std::size_t piece = std::min(size, maxFragment);
    std::uint8_t header[4];
    be::Put32(header, static_cast<std::uint32_t>(piece) | (piece == size ? kLastFragment : 0));
    // Mark and body in one send: with TCP_NODELAY two sends would make two segments.
    net::ConstBuffer buffers[2] = {{header, sizeof header}, {data, piece}};
    IoStatus status = SendAll(socket, buffers, 2, deadline, stop);
    if (status != IoStatus::Ok) return status;
    data += piece;
    size -= piece;
  } while (size > 0);
  return IoStatus::Ok;
}

IoStatus WriteRecordParts(net::SocketHandle socket, const Part* parts, std::size_t count,
                          net::Deadline deadline) {
  if (count > kMaxParts) return IoStatus::Error;
  std::size_t total = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (parts[i].size > kMaxFragmentBytes - total) return IoStatus::Error;
    total += parts[i].size;
  }
  std::uint8_t header[4];
  be::Put32(header, static_cast<std::uint32_t>(total) | kLastFragment);
  net::ConstBuffer buffers[kMaxParts + 1];
  buffers[0] = {header, sizeof header};
  for (std::size_t i = 0; i < count; ++i) buffers[i + 1] = {parts[i].data, parts[i].size};
  return SendAll(socket, buffers, count + 1, deadline, nullptr);
}

IoStatus ReadRecord(net::SocketHandle socket, Bytes& out, std::size_t maxRecord,
                    net::Deadline deadline) {
  return ReadFragments(out, maxRecord, deadline, [&](std::uint8_t* data, std::size_t size) {
    return RecvAll(socket, data, size, deadline);
  });
}

IoStatus RecordReader::read(net::SocketHandle socket, Bytes& out, std::size_t maxRecord,
                            net::Deadline deadline) {
  return ReadFragments(out, maxRecord, deadline, [&](std::uint8_t* data, std::size_t size) {
    return take(socket, data, size, deadline);
  });
}

IoStatus RecordReader::readInto(net::SocketHandle socket, Bytes& room, std::size_t& length,
                                std::size_t maxRecord, net::Deadline deadline) {
  return ReadFragments(
      room, length, maxRecord, deadline,
      [&](std::uint8_t* data, std::size_t size) { return take(socket, data, size, deadline); });
}

IoStatus RecordReader::await(net::SocketHandle socket, net::Deadline deadline) {
  if (buffered()) return IoStatus::Ok;
  begin_ = end_ = 0;
  for (;;) {
    const int ms = net::MillisecondsLeft(deadline);
    if (ms == 0) return IoStatus::Timeout;
    // The time left is the same whole number of milliseconds call after call: set it once.
    if (ms != receiveTimeoutMs_) {
      if (!net::SetReceiveTimeout(socket, ms)) return IoStatus::Error;
      receiveTimeoutMs_ = ms;
    }
    const long n = net::Receive(socket, buffer_.data(), buffer_.size(), net::ReceiveMode::Wait);
    if (n > 0) {
      end_ = static_cast<std::size_t>(n);
      return IoStatus::Ok;
    }
    if (n == 0) return IoStatus::Closed;
    const net::SocketError error = net::LastSocketError();
    if (error == net::SocketError::Interrupted) continue;
    if (error == net::SocketError::WouldBlock || error == net::SocketError::TimedOut) {
      // The receive time-out ran out, or the socket does not block: wait as the reads do.
      const IoStatus waited = Await(socket, true, deadline, stop_);
      if (waited != IoStatus::Ok) return waited;
      continue;
    }
    if (error == net::SocketError::ConnectionLost) return IoStatus::Closed;
    return IoStatus::Error;
  }
}

IoStatus RecordReader::take(net::SocketHandle socket, std::uint8_t* out, std::size_t size,
                            net::Deadline deadline) {
  for (;;) {
    const std::size_t now = std::min(size, end_ - begin_);
    if (now > 0) std::memcpy(out, buffer_.data() + begin_, now);
    begin_ += now;
    out += now;
    size -= now;
    if (size == 0) return IoStatus::Ok;
    begin_ = end_ = 0;
    // Large bodies go straight to their place; the buffer only gathers small pieces.
    if (size >= buffer_.size()) return RecvAll(socket, out, size, deadline, stop_);
    IoStatus status = RecvSome(socket, buffer_.data(), buffer_.size(), deadline, stop_, end_);
    if (status != IoStatus::Ok) return status;
  }
}

}  // namespace vxi11::rm
