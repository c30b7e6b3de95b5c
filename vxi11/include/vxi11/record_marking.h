#pragma once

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

// Sends `size` bytes as one record in fragments of at most `maxFragment` bytes. Works on
// blocking and non-blocking stream sockets; never raises SIGPIPE.
IoStatus WriteRecord(int fd, const std::uint8_t* data, std::size_t size, net::Deadline deadline,
                     std::size_t maxFragment = kMaxFragmentBytes);
inline IoStatus WriteRecord(int fd, const Bytes& record, net::Deadline deadline,
                            std::size_t maxFragment = kMaxFragmentBytes) {
  return WriteRecord(fd, record.data(), record.size(), deadline, maxFragment);
}

// Reads one whole record (any number of fragments) into `out`. A record larger than
// `maxRecord` is refused before its bytes are stored.
IoStatus ReadRecord(int fd, Bytes& out, std::size_t maxRecord, net::Deadline deadline);

}  // namespace vxi11::rm
