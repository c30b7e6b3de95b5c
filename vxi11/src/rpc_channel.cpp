/*
 * Runs ONC RPC calls over one TCP connection, written as a header plus argument pieces in one
 * record and answered by the next record read. An opened channel numbers its calls, and a reply
 * has to carry the number of the call it answers. Failures of the stream close the channel, while
 * a refusal sent by the server in good order leaves it open for the next call. Socket, record and
 * RPC outcomes are all folded into the library's integer results. The port lookup at the end uses
 * a short-lived channel of its own.
 */
#include "rpc_channel.h"

#include <algorithm>
#include <random>

#include "vxi11/Result.h"
#include "vxi11/messages.h"
#include "vxi11/protocol.h"

namespace vxi11 {

namespace {

// A unit with every connection in use answers the first call with SYSTEM_ERR and closes the
// connection at once; the close is looked for this long after such an answer.
constexpr int kBusyCloseWaitMs = 200;

// True when the peer has closed its side: the next bytes are the end of the stream.
bool PeerClosed(net::SocketHandle socket, net::Deadline deadline) {
  // A time-out and a failed wait both count as "not closed", so the caller then reports the
  // server's own answer.
  if (net::WaitReadable(socket, deadline) != net::WaitResult::Ready) return false;
  std::uint8_t byte = 0;
  for (;;) {
    // Peeking leaves the byte in the socket, so that a reply already on its way can still be read
    // whole.
    const long n = net::Receive(socket, &byte, 1, net::ReceiveMode::Peek);
    if (n == 0) return true;
    if (n > 0) return false;
    const net::SocketError error = net::LastSocketError();
    if (error == net::SocketError::Interrupted) continue;
    return error == net::SocketError::ConnectionLost;
  }
}

}  // namespace

std::int32_t ResultOf(rpc::ReplyStatus status) {
  switch (status) {
    case rpc::ReplyStatus::Success:
      return kSuccess;
    case rpc::ReplyStatus::ProgUnavail:
      return kRpcProgUnavail;
    case rpc::ReplyStatus::ProgMismatch:
      return kRpcProgMismatch;
    case rpc::ReplyStatus::ProcUnavail:
      return kRpcProcUnavail;
    case rpc::ReplyStatus::GarbageArgs:
      return kRpcGarbageArgs;
    case rpc::ReplyStatus::SystemErr:
      return kRpcSystemErr;
    case rpc::ReplyStatus::RpcMismatch:
      return kRpcMismatch;
    case rpc::ReplyStatus::AuthError:
      return kRpcAuthError;
    case rpc::ReplyStatus::WrongXid:
    case rpc::ReplyStatus::Malformed:
      return kProtocolError;
  }
  // Reached only by a value outside the enumerators, which the enum's type can still hold.
  return kProtocolError;
}

// An oversized record is the peer's breach of protocol; an orderly close and a socket error both
// read as a lost connection.
std::int32_t ResultOf(rm::IoStatus status) {
  switch (status) {
    case rm::IoStatus::Ok:
      return kSuccess;
    case rm::IoStatus::Timeout:
      return kTimeout;
    case rm::IoStatus::Closed:
      return kConnectionLost;
    case rm::IoStatus::TooLarge:
      return kProtocolError;
    case rm::IoStatus::Error:
      return kConnectionLost;
  }
  return kConnectionLost;
}

std::int32_t ResultOf(net::ConnectResult status) {
  switch (status) {
    case net::ConnectResult::Connected:
      return kSuccess;
    case net::ConnectResult::Refused:
      return kConnectionRefused;
    case net::ConnectResult::Timeout:
      return kTimeout;
    case net::ConnectResult::Error:
      return kSocketError;
  }
  return kSocketError;
}

std::uint32_t RandomXid() {
  std::random_device device;
  return static_cast<std::uint32_t>(device());
}

std::int32_t RpcChannel::open(const sockaddr_in& address, int connectTimeoutMs) {
  close();  // also forgets bytes read ahead on the previous connection
  xid_ = RandomXid();
  // ConnectTcp fills socket_ only when it succeeds, so a failed connect leaves the channel closed.
  const std::int32_t result = ResultOf(net::ConnectTcp(address, connectTimeoutMs, socket_));
  // Sends and other receives never wait; where the platform allows, the wait for a reply is one
  // blocking receive bound by the socket's receive time-out.
  if (result == kSuccess && !net::UseBlockingReceives(socket_.get())) {
    close();
    return kSocketError;
  }
  return result;
}

// Call this only with no reply outstanding: an awaited reply would look like unasked bytes and
// cost the connection. The deadline is the present moment, so the socket is polled without
// waiting.
bool RpcChannel::droppedWhileIdle() {
  if (!isOpen()) return false;
  if (!reader_.buffered() &&
      net::WaitReadable(socket_.get(), net::Clock::now()) != net::WaitResult::Ready) {
    return false;
  }
  close();
  return true;
}

std::int32_t RpcChannel::callParts(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc,
                                   const rm::Part* args, std::size_t count, int timeoutMs,
                                   Bytes& reply, std::size_t& resultsOffset) {
  // One deadline spans both halves: with 1000 ms, a send that takes 300 leaves 700 for the reply.
  const net::Deadline deadline = net::DeadlineIn(timeoutMs);
  std::uint32_t xid = 0;
  const std::int32_t result = send(prog, vers, proc, args, count, deadline, xid);
  if (result != kSuccess) return result;
  return receive(xid, deadline, reply, resultsOffset);
}

std::int32_t RpcChannel::send(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc,
                              const rm::Part* args, std::size_t count, net::Deadline deadline,
                              std::uint32_t& xid) {
  if (!isOpen()) return kNotConnected;
  // The header takes one slot, so a count equal to kMaxParts is already one too many. Refused
  // before anything is sent, it leaves the connection usable.
  if (count >= rm::kMaxParts) return kInvalidArgument;
  // Unsigned, so the number after 0xffffffff is 0.
  xid = ++xid_;
  header_.clear();
  rpc::EncodeCallHeader(header_, xid, prog, vers, proc);
  rm::Part parts[rm::kMaxParts];
  // Points into header_, which must stay unchanged until the record is written.
  parts[0] = {header_.bytes().data(), header_.bytes().size()};
  std::copy(args, args + count, parts + 1);
  const rm::IoStatus io = rm::WriteRecordParts(socket_.get(), parts, count + 1, deadline);
  if (io != rm::IoStatus::Ok) {
    // Part of the record may be out already, and a further call would be read as its continuation.
    close();
    return ResultOf(io);
  }
  return kSuccess;
}

std::int32_t RpcChannel::receive(std::uint32_t xid, net::Deadline deadline, Bytes& reply,
                                 std::size_t& resultsOffset) {
  if (!isOpen()) return kNotConnected;
  // The reply is most likely not there yet: one blocking receive waits for it.
  rm::IoStatus io = reader_.await(socket_.get(), deadline);
  if (io == rm::IoStatus::Ok)
    io = reader_.read(socket_.get(), reply, kMaxReplyRecordBytes, deadline);
  if (io != rm::IoStatus::Ok) {
    close();
    return ResultOf(io);
  }
  rpc::Reply decoded = rpc::DecodeReply(reply, xid);
  if (decoded.status == rpc::ReplyStatus::WrongXid ||
      decoded.status == rpc::ReplyStatus::Malformed) {
    close();  // the stream no longer pairs calls with replies
    return kProtocolError;
  }
  // Bytes already read ahead show that more than this answer came, so the close is looked for only
  // without them. The wait keeps to the caller's deadline: with 50 ms left it lasts at most 50,
  // with 5000 left at most 200.
  if (decoded.status == rpc::ReplyStatus::SystemErr && !reader_.buffered() &&
      PeerClosed(socket_.get(), std::min(deadline, net::DeadlineIn(kBusyCloseWaitMs)))) {
    close();
    return kUnitBusy;
  }
  // The refusal was paired with its call, so the connection stays open; resultsOffset is left as
  // it was.
  if (decoded.status != rpc::ReplyStatus::Success) return ResultOf(decoded.status);
  resultsOffset = decoded.resultsOffset;
  return kSuccess;
}

namespace {

struct PortResult {
  std::uint32_t port = 0;
};
// The channel's decoding template finds this overload through its argument types.
bool Decode(XdrReader& in, PortResult& v) {
  return in.u32(v.port);
}

}  // namespace

// Connecting and calling have separate time-outs, so the lookup can take about their sum. `port`
// is written only on success.
std::int32_t GetPortTcp(const sockaddr_in& portmapper, std::uint32_t prog, std::uint32_t vers,
                        int connectTimeoutMs, int callTimeoutMs, std::uint16_t& port) {
  RpcChannel channel;
  std::int32_t result = channel.open(portmapper, connectTimeoutMs);
  if (result != kSuccess) return result;
  PortResult reply;
  result = channel.callDecoded(pmap::kProgram, pmap::kVersion, pmap::kProcGetPort,
                               PmapMapping{prog, vers, pmap::kProtTcp, 0}, callTimeoutMs, reply);
  if (result != kSuccess) return result;
  // The portmapper answers port 0 for a program that is not registered.
  if (reply.port == 0) return kServiceNotRegistered;
  // Checked before the cast, which would turn 70000 into port 4464.
  if (reply.port > 0xffff) return kProtocolError;
  port = static_cast<std::uint16_t>(reply.port);
  return kSuccess;
}

}  // namespace vxi11
