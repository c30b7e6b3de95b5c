#pragma once

#include <cstddef>
#include <cstdint>

#include "vxi11/xdr.h"

// ONC RPC version 2 messages (RFC 5531) with AUTH_NONE credentials.
namespace vxi11::rpc {

constexpr std::uint32_t kRpcVersion = 2;
constexpr std::uint32_t kMsgCall = 0;
constexpr std::uint32_t kMsgReply = 1;
constexpr std::uint32_t kMsgAccepted = 0;
constexpr std::uint32_t kMsgDenied = 1;
constexpr std::uint32_t kAuthNone = 0;
// An authenticator's body is at most 400 bytes (RFC 5531).
constexpr std::size_t kMaxAuthBytes = 400;

enum class AcceptStat : std::uint32_t {
  Success = 0,
  ProgUnavail = 1,
  ProgMismatch = 2,
  ProcUnavail = 3,
  GarbageArgs = 4,
  SystemErr = 5,
};

enum class RejectStat : std::uint32_t { RpcMismatch = 0, AuthError = 1 };

// The outcome of decoding a reply, one value per way a reply can fail.
enum class ReplyStatus {
  Success,
  ProgUnavail,
  ProgMismatch,
  ProcUnavail,
  GarbageArgs,
  SystemErr,
  RpcMismatch,
  AuthError,
  WrongXid,   // a well-formed reply to another call
  Malformed,  // cut, not a reply, or an unknown status
};

struct Reply {
  ReplyStatus status = ReplyStatus::Malformed;
  std::uint32_t low = 0;  // version range of a mismatch
  std::uint32_t high = 0;
  std::uint32_t authStat = 0;
  std::size_t resultsOffset = 0;  // where the results start (Success only)
};

// Appends a call header (xid, CALL, rpcvers 2, program, version, procedure, AUTH_NONE twice);
// the arguments follow.
void EncodeCallHeader(XdrWriter& out, std::uint32_t xid, std::uint32_t prog, std::uint32_t vers,
                      std::uint32_t proc);

// Decodes a reply to the call `xid`. The verifier is skipped by its (bounded) length, and bytes
// after the results are tolerated.
Reply DecodeReply(const std::uint8_t* data, std::size_t size, std::uint32_t xid);
inline Reply DecodeReply(const Bytes& bytes, std::uint32_t xid) {
  return DecodeReply(bytes.data(), bytes.size(), xid);
}

// --- server side ---

struct Call {
  std::uint32_t xid = 0;
  std::uint32_t rpcvers = 0;
  std::uint32_t prog = 0;
  std::uint32_t vers = 0;
  std::uint32_t proc = 0;
  std::size_t argsOffset = 0;  // where the arguments start
};

enum class CallDecode {
  Ok,
  NotACall,       // message type is not CALL (xid valid: the message may be ignored)
  BadRpcVersion,  // rpcvers != 2: answer with EncodeRpcMismatch (xid valid)
  Malformed,      // too short or an authenticator longer than allowed (xid valid if size >= 4)
};

CallDecode DecodeCall(const std::uint8_t* data, std::size_t size, Call& call);
inline CallDecode DecodeCall(const Bytes& bytes, Call& call) {
  return DecodeCall(bytes.data(), bytes.size(), call);
}

// An accepted reply header with the given status; for Success the results follow.
void EncodeAcceptedReplyHeader(XdrWriter& out, std::uint32_t xid, AcceptStat stat);
// Complete replies.
Bytes EncodeSuccess(std::uint32_t xid, const Bytes& results);
Bytes EncodeAccepted(std::uint32_t xid, AcceptStat stat);  // PROG_UNAVAIL, PROC_UNAVAIL, ...
Bytes EncodeProgMismatch(std::uint32_t xid, std::uint32_t low, std::uint32_t high);
Bytes EncodeRpcMismatch(std::uint32_t xid, std::uint32_t low, std::uint32_t high);
Bytes EncodeAuthError(std::uint32_t xid, std::uint32_t authStat);

}  // namespace vxi11::rpc
