#pragma once

#include <cstdint>

#include "vxi11/Result.h"
#include "vxi11/record_marking.h"
#include "vxi11/rpc.h"
#include "vxi11/socket_util.h"
#include "vxi11/xdr.h"

namespace vxi11 {

// Replies larger than this are refused before they are stored.
constexpr std::size_t kMaxReplyRecordBytes = 2u * 1024 * 1024;

std::int32_t ResultOf(rpc::ReplyStatus status);
std::int32_t ResultOf(rm::IoStatus status);
std::int32_t ResultOf(net::ConnectResult status);

// One ONC RPC client connection over TCP. Every call waits at most its time-out; any local
// failure (time-out, lost connection, undecodable reply) closes the connection, so a late
// reply can never be read as the answer to a later call.
class RpcChannel {
 public:
  std::int32_t open(const sockaddr_in& address, int connectTimeoutMs);
  bool isOpen() const { return socket_.valid(); }
  // Between calls: true when the server has closed the connection (or sent bytes no call asked
  // for), so that the next call could only fail. Such a connection is closed here.
  bool droppedWhileIdle();
  void close() {
    socket_.reset();
    reader_.clear();
  }

  // On success the results are in `reply` from `resultsOffset` on.
  std::int32_t call(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc, const Bytes& args,
                    int timeoutMs, Bytes& reply, std::size_t& resultsOffset) {
    const rm::Part part{args.data(), args.size()};
    return callParts(prog, vers, proc, &part, 1, timeoutMs, reply, resultsOffset);
  }
  // As call, with the arguments in up to rm::kMaxParts - 1 pieces sent as they lie.
  std::int32_t callParts(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc,
                         const rm::Part* args, std::size_t count, int timeoutMs, Bytes& reply,
                         std::size_t& resultsOffset);

  // Pipelined calls: `send` sends a call without waiting for its reply; `receive` reads the next
  // reply, which must answer `xid` (the peer answers in the order of the calls). Each waits
  // until its own deadline; a local failure closes the connection, as in call.
  std::int32_t send(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc,
                    const rm::Part* args, std::size_t count, net::Deadline deadline,
                    std::uint32_t& xid);
  std::int32_t receive(std::uint32_t xid, net::Deadline deadline, Bytes& reply,
                       std::size_t& resultsOffset);
  template <typename Results>
  std::int32_t receiveDecoded(std::uint32_t xid, net::Deadline deadline, Results& out) {
    std::size_t offset = 0;
    std::int32_t result = receive(xid, deadline, reply_, offset);
    if (result != 0) return result;
    return decodeResults(offset, out);
  }

  // Calls and decodes the results into `out` (with the decoder's own bounds).
  template <typename Args, typename Results>
  std::int32_t callDecoded(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc,
                           const Args& args, int timeoutMs, Results& out) {
    args_.clear();
    Encode(args_, args);
    return callAndDecode(prog, vers, proc, args_.bytes(), timeoutMs, out);
  }
  template <typename Results>
  std::int32_t callAndDecode(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc,
                             const Bytes& args, int timeoutMs, Results& out) {
    const rm::Part part{args.data(), args.size()};
    return callPartsAndDecode(prog, vers, proc, &part, 1, timeoutMs, out);
  }
  template <typename Results>
  std::int32_t callPartsAndDecode(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc,
                                  const rm::Part* args, std::size_t count, int timeoutMs,
                                  Results& out) {
    std::size_t offset = 0;
    std::int32_t result = callParts(prog, vers, proc, args, count, timeoutMs, reply_, offset);
    if (result != 0) return result;
    return decodeResults(offset, out);
  }

 private:
  template <typename Results>
  std::int32_t decodeResults(std::size_t offset, Results& out) {
    XdrReader in(reply_.data() + offset, reply_.size() - offset);
    if (!Decode(in, out)) {
      close();
      return kProtocolError;
    }
    return 0;
  }

  net::Socket socket_;
  rm::RecordReader reader_;
  Bytes reply_;       // kept between calls so that its room is reused
  XdrWriter header_;  // likewise for the call header
  XdrWriter args_;    // and for arguments encoded here
  std::uint32_t xid_ = 0;
};

// Asks the portmapper at `portmapper` over TCP for a program's TCP port.
std::int32_t GetPortTcp(const sockaddr_in& portmapper, std::uint32_t prog, std::uint32_t vers,
                        int connectTimeoutMs, int callTimeoutMs, std::uint16_t& port);

std::uint32_t RandomXid();

}  // namespace vxi11
