#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "vxi11/socket_util.h"
#include "vxi11/xdr.h"

// TCP record marking (RFC 5531): each fragment starts with a 4-byte big-endian word, bit 31 set
// on the last fragment of a record, bits 0-30 the fragment's length.
namespace vxi11::rm {

constexpr std::uint32_t kLastFragment = 0x80000000u;
constexpr std::size_t kMaxFragmentBytes = 0x7fffffffu;

enum class IoStatus {
  Ok,
  Timeout,   // the deadline passed first
  Closed,    // the peer closed the connection (EOF), also in the middle of a record
  TooLarge,  // the record would exceed the allowed size; the stream is no longer usable
  Error,     // a socket error
};

// Set from another thread, ends a wait for the socket within a short slice, as Closed.
using StopFlag = std::atomic<bool>;

// Sends `size` bytes as one record in fragments of at most `maxFragment` bytes. Works on
// non-blocking stream sockets (and on blocking ones where sends can refuse to wait); never
// raises SIGPIPE.
IoStatus WriteRecord(net::SocketHandle socket, const std::uint8_t* data, std::size_t size,
                     net::Deadline deadline, std::size_t maxFragment = kMaxFragmentBytes,
                     const StopFlag* stop = nullptr);
inline IoStatus WriteRecord(net::SocketHandle socket, const Bytes& record, net::Deadline deadline,
                            std::size_t maxFragment = kMaxFragmentBytes,
                            const StopFlag* stop = nullptr) {
  return WriteRecord(socket, record.data(), record.size(), deadline, maxFragment, stop);
}

// A stretch of memory that is one part of a record.
struct Part {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
constexpr std::size_t kMaxParts = 8;

// Sends the parts, in order, as one record in a single fragment (mark and parts in one send
// where the socket takes them), so that a record need not be copied together first. Error for
// more than kMaxParts parts or more than kMaxFragmentBytes in all.
IoStatus WriteRecordParts(net::SocketHandle socket, const Part* parts, std::size_t count,
                          net::Deadline deadline);

// Reads one whole record (any number of fragments) into `out`. A record larger than
// `maxRecord` is refused before its bytes are stored. Reads no byte past the record.
IoStatus ReadRecord(net::SocketHandle socket, Bytes& out, std::size_t maxRecord,
                    net::Deadline deadline);

// Reads the records of one stream. Bytes that arrive after a record are kept for the next
// one, so a mark and a short body take one receive; use one reader per connection, for its
// whole life, and clear it when the connection changes.
class RecordReader {
 public:
  // As ReadRecord.
  IoStatus read(net::SocketHandle socket, Bytes& out, std::size_t maxRecord,
                net::Deadline deadline);
  // As read, with the record in the first `length` bytes of `room`, which only ever grows:
  // a buffer kept for many records is not zeroed again for each.
  IoStatus readInto(net::SocketHandle socket, Bytes& room, std::size_t& length,
                    std::size_t maxRecord, net::Deadline deadline);
  // Bytes of the stream already read and not yet handed out: wait for the socket only when none.
  bool buffered() const { return begin_ < end_; }
  // Waits until bytes of the stream are buffered. On a blocking socket this is one receive
  // bound by a receive time-out, where a wait and a receive would take two system calls; on a
  // non-blocking one it waits as the reads do.
  IoStatus await(net::SocketHandle socket, net::Deadline deadline);
  // Every wait of this reader ends once `stop` is set (nullptr: never).
  void stopWhen(const StopFlag* stop) { stop_ = stop; }
  void clear() {
    begin_ = end_ = 0;
    receiveTimeoutMs_ = -1;
  }

 private:
  IoStatus take(net::SocketHandle socket, std::uint8_t* out, std::size_t size,
                net::Deadline deadline);

  std::array<std::uint8_t, 4096> buffer_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  int receiveTimeoutMs_ = -1;  // the socket's receive time-out as last set, -1 unknown
  const StopFlag* stop_ = nullptr;
};

}  // namespace vxi11::rm
