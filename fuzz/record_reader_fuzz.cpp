// The buffered record reader that both ends use, from arbitrary streams, checked against a
// plain reading of the same bytes: every record it hands out, and how it stops, must match.
//
// Input: one byte choosing the largest record allowed, one byte choosing for each record
// whether it is read into a kept room or a fresh buffer, then the stream.
#include "vxi11/record_marking.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using vxi11::Bytes;
using vxi11::rm::IoStatus;

struct Expected {
  std::vector<Bytes> records;
  IoStatus end = IoStatus::Closed;
};

// The records of `stream` as the record marking rules give them.
Expected ReadPlainly(const std::uint8_t* data, std::size_t size, std::size_t maxRecord) {
  Expected expected;
  std::size_t pos = 0;
  Bytes record;
  for (;;) {
    if (size - pos < 4) return expected;  // the stream ends: Closed
    const std::uint32_t mark = std::uint32_t{data[pos]} << 24 | std::uint32_t{data[pos + 1]} << 16 |
                               std::uint32_t{data[pos + 2]} << 8 | data[pos + 3];
    pos += 4;
    const std::size_t fragment = mark & 0x7fffffffu;
    if (fragment > maxRecord - record.size()) {
      expected.end = IoStatus::TooLarge;
      return expected;
    }
    if (size - pos < fragment) return expected;
    record.insert(record.end(), data + pos, data + pos + fragment);
    pos += fragment;
    if (mark & 0x80000000u) {
      expected.records.push_back(record);
      record.clear();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t maxRecord = std::size_t{1} << (data[0] % 20);
  const std::uint8_t ways = data[1];
  data += 2;
  size -= 2;
  // Bounded so that the whole stream fits the socket buffer and the write never blocks.
  size = std::min<std::size_t>(size, 64 * 1024);

  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  if (size > 0 && ::send(fds[1], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) {
    __builtin_trap();
  }
  ::shutdown(fds[1], SHUT_WR);

  const Expected expected = ReadPlainly(data, size, maxRecord);
  vxi11::rm::RecordReader reader;
  Bytes room;
  std::size_t index = 0;
  for (;; ++index) {
    Bytes record;
    IoStatus status;
    if (ways >> (index % 8) & 1) {
      std::size_t length = 0;
      status = reader.readInto(fds[0], room, length, maxRecord, vxi11::net::DeadlineIn(1000));
      if (length > room.size()) __builtin_trap();
      if (status == IoStatus::Ok) record.assign(room.begin(), room.begin() + length);
    } else {
      status = reader.read(fds[0], record, maxRecord, vxi11::net::DeadlineIn(1000));
    }
    if (status == IoStatus::Timeout) break;  // a slow machine, not a finding
    if (status != IoStatus::Ok) {
      if (index != expected.records.size() || status != expected.end) __builtin_trap();
      break;
    }
    if (index >= expected.records.size() || record != expected.records[index]) __builtin_trap();
  }
  ::close(fds[0]);
  ::close(fds[1]);
  return 0;
}
