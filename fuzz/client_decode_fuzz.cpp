// The client's side of the wire: an RPC reply and every result the library decodes from it,
// and record marking read from a stream, all from arbitrary bytes.
#include "vxi11/messages.h"
#include "vxi11/record_marking.h"
#include "vxi11/rpc.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

template <typename T>
void DecodeResult(const std::uint8_t* data, std::size_t size) {
  vxi11::XdrReader in(data, size);
  T value;
  (void)vxi11::Decode(in, value);
}

void DecodeReplyAndResults(const std::uint8_t* data, std::size_t size) {
  // The xid of the call is the reply's own, so that the results are reached.
  std::uint32_t xid = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(size, 4); ++i) xid = xid << 8 | data[i];
  const vxi11::rpc::Reply reply = vxi11::rpc::DecodeReply(data, size, xid);
  if (reply.status != vxi11::rpc::ReplyStatus::Success) return;
  if (reply.resultsOffset > size) __builtin_trap();
  const std::uint8_t* results = data + reply.resultsOffset;
  const std::size_t left = size - reply.resultsOffset;
  DecodeResult<vxi11::Create_LinkResp>(results, left);
  DecodeResult<vxi11::Device_WriteResp>(results, left);
  DecodeResult<vxi11::Device_ReadResp>(results, left);
  DecodeResult<vxi11::Device_DocmdResp>(results, left);
  DecodeResult<vxi11::Device_Error>(results, left);
  DecodeResult<vxi11::ServiceResult>(results, left);
  DecodeResult<vxi11::ServiceTextResult>(results, left);
  DecodeResult<vxi11::PmapMapping>(results, left);
}

// The bytes as a stream that then ends: records are read until the stream gives no more.
void ReadRecords(const std::uint8_t* data, std::size_t size) {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
  // Bounded so that the whole input fits the socket buffer and the write never blocks.
  const std::size_t sent = std::min<std::size_t>(size, 64 * 1024);
  if (sent > 0) (void)::send(fds[1], data, sent, MSG_NOSIGNAL);
  ::shutdown(fds[1], SHUT_WR);
  vxi11::Bytes record;
  const std::size_t maxRecord = 4096;
  while (vxi11::rm::ReadRecord(fds[0], record, maxRecord, vxi11::net::DeadlineIn(100)) ==
         vxi11::rm::IoStatus::Ok) {
    if (record.size() > maxRecord) __builtin_trap();
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DecodeReplyAndResults(data, size);
  ReadRecords(data, size);
  return 0;
}
