/*
 * Builds and parses the headers of ONC RPC messages, leaving procedure arguments and results to
 * the caller. Decoding walks the message in wire order and stops at the first field that is
 * missing or wrong; on success it yields the offset where the payload starts. The encoders share
 * helpers for the common opening words and the empty authentication field, so the order of their
 * calls is the wire layout.
 */
#include "vxi11/rpc.h"

namespace vxi11::rpc {

namespace {

void EncodeNullAuth(XdrWriter& out) {
  out.u32(kAuthNone);
  out.u32(0);
}

// The credentials are stepped over without being examined. The length comes from the peer and is
// checked against the limit before it is used.
bool SkipAuth(XdrReader& in) {
  std::uint32_t flavor = 0;
  std::uint32_t length = 0;
  if (!in.u32(flavor) || !in.u32(length)) return false;
  if (length > kMaxAuthBytes) return false;
  return in.skip(length);
}

void EncodeReplyStart(XdrWriter& out, std::uint32_t xid, std::uint32_t replyStat) {
  out.u32(xid);
  out.u32(kMsgReply);
  out.u32(replyStat);
}

}  // namespace

void EncodeCallHeader(XdrWriter& out, std::uint32_t xid, std::uint32_t prog, std::uint32_t vers,
                      std::uint32_t proc) {
  out.u32(xid);
  out.u32(kMsgCall);
  out.u32(kRpcVersion);
  out.u32(prog);
  out.u32(vers);
  out.u32(proc);
  EncodeNullAuth(out);
  EncodeNullAuth(out);
}

// A message that is cut short or not a reply returns `reply` with its initial status. The status
// is set only after the fields that belong to it have been read.
Reply DecodeReply(const std::uint8_t* data, std::size_t size, std::uint32_t xid) {
  Reply reply;
  XdrReader in(data, size);
  std::uint32_t gotXid = 0;
  std::uint32_t msgType = 0;
  std::uint32_t replyStat = 0;
  if (!in.u32(gotXid) || !in.u32(msgType) || msgType != kMsgReply) return reply;
  // Reported apart from a malformed message, so that a caller can tell a reply to another call
  // from a broken one.
  if (gotXid != xid) {
    reply.status = ReplyStatus::WrongXid;
    return reply;
  }
  if (!in.u32(replyStat)) return reply;
  if (replyStat == kMsgAccepted) {
    std::uint32_t stat = 0;
    if (!SkipAuth(in) || !in.u32(stat)) return reply;
    switch (static_cast<AcceptStat>(stat)) {
      case AcceptStat::Success:
        reply.status = ReplyStatus::Success;
        // An index into `data`, not a copy. With an empty verifier it is 24: three words, two for
        // the verifier and one for the accept status.
        reply.resultsOffset = in.position();
        return reply;
      case AcceptStat::ProgUnavail:
        reply.status = ReplyStatus::ProgUnavail;
        return reply;
      case AcceptStat::ProgMismatch:
        if (in.u32(reply.low) && in.u32(reply.high)) reply.status = ReplyStatus::ProgMismatch;
        return reply;
      case AcceptStat::ProcUnavail:
        reply.status = ReplyStatus::ProcUnavail;
        return reply;
      case AcceptStat::GarbageArgs:
        reply.status = ReplyStatus::GarbageArgs;
        return reply;
      case AcceptStat::SystemErr:
        reply.status = ReplyStatus::SystemErr;
        return reply;
    }
    // Reached for a status value outside the enumeration.
    return reply;
  }
  if (replyStat == kMsgDenied) {
    std::uint32_t stat = 0;
    if (!in.u32(stat)) return reply;
    if (stat == static_cast<std::uint32_t>(RejectStat::RpcMismatch)) {
      if (in.u32(reply.low) && in.u32(reply.high)) reply.status = ReplyStatus::RpcMismatch;
    } else if (stat == static_cast<std::uint32_t>(RejectStat::AuthError)) {
      if (in.u32(reply.authStat)) reply.status = ReplyStatus::AuthError;
    }
  }
  return reply;
}

// Fields of `call` are filled as they are read, so on BadRpcVersion `xid` and `rpcvers` are
// already set and a refusal can be addressed to the caller.
CallDecode DecodeCall(const std::uint8_t* data, std::size_t size, Call& call) {
  XdrReader in(data, size);
  std::uint32_t msgType = 0;
  if (!in.u32(call.xid) || !in.u32(msgType)) return CallDecode::Malformed;
  if (msgType != kMsgCall) return CallDecode::NotACall;
  if (!in.u32(call.rpcvers)) return CallDecode::Malformed;
  if (call.rpcvers != kRpcVersion) return CallDecode::BadRpcVersion;
  if (!in.u32(call.prog) || !in.u32(call.vers) || !in.u32(call.proc)) return CallDecode::Malformed;
  if (!SkipAuth(in) || !SkipAuth(in)) return CallDecode::Malformed;
  // With empty credentials and verifier this is 40: six header words and two words for each of
  // them.
  call.argsOffset = in.position();
  return CallDecode::Ok;
}

void EncodeAcceptedReplyHeader(XdrWriter& out, std::uint32_t xid, AcceptStat stat) {
  EncodeReplyStart(out, xid, kMsgAccepted);
  EncodeNullAuth(out);
  out.u32(static_cast<std::uint32_t>(stat));
}

Bytes EncodeSuccess(std::uint32_t xid, const Bytes& results) {
  XdrWriter out;
  EncodeAcceptedReplyHeader(out, xid, AcceptStat::Success);
  Bytes bytes = out.take();
  // `results` must already be XDR-encoded, as it is appended unchanged.
  bytes.insert(bytes.end(), results.begin(), results.end());
  return bytes;
}

Bytes EncodeAccepted(std::uint32_t xid, AcceptStat stat) {
  XdrWriter out;
  EncodeAcceptedReplyHeader(out, xid, stat);
  return out.take();
}

// The supported version range must follow the status, which is why EncodeAccepted alone does not
// suffice here.
Bytes EncodeProgMismatch(std::uint32_t xid, std::uint32_t low, std::uint32_t high) {
  XdrWriter out;
  EncodeAcceptedReplyHeader(out, xid, AcceptStat::ProgMismatch);
  out.u32(low);
  out.u32(high);
  return out.take();
}

Bytes EncodeRpcMismatch(std::uint32_t xid, std::uint32_t low, std::uint32_t high) {
  XdrWriter out;
  // A denied reply carries no verifier, so the reject reason follows the reply status directly.
  EncodeReplyStart(out, xid, kMsgDenied);
  out.u32(static_cast<std::uint32_t>(RejectStat::RpcMismatch));
  out.u32(low);
  out.u32(high);
  return out.take();
}

Bytes EncodeAuthError(std::uint32_t xid, std::uint32_t authStat) {
  XdrWriter out;
  EncodeReplyStart(out, xid, kMsgDenied);
  out.u32(static_cast<std::uint32_t>(RejectStat::AuthError));
  out.u32(authStat);
  return out.take();
}

}  // namespace vxi11::rpc
