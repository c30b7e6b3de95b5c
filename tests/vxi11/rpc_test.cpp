/*
 * Checks RPC headers at byte level, for calls and for replies. Hand-built word lists stand beside
 * the library's own encoders, so the decoders are also tested on input those encoders would not
 * produce, such as absurd lengths or cut headers. On success a decoder reports the offset where
 * arguments or results begin, and that offset must be right after skipping credentials or a
 * verifier of varying length.
 */
#include "vxi11/rpc.h"

#include <gtest/gtest.h>

namespace vxi11::rpc {
namespace {

TEST(Rpc, CallHeaderMatchesTheWireLayout) {
  XdrWriter out;
  EncodeCallHeader(out, 0x0179a188, 100000, 2, 3);
  // Ten words: xid, message type 0 for a call, RPC version 2, program 100000 (0x000186A0), version
  // 2, procedure 3, then credentials and verifier, each with flavor 0 and length 0. That is why
  // the arguments start at byte 40.
  const Bytes expected = {0x01, 0x79, 0xa1, 0x88, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0x01,
                          0x86, 0xa0, 0,    0,    0, 2, 0, 0, 0, 3, 0, 0, 0, 0,
                          0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(out.bytes(), expected);

  Call call;
  ASSERT_EQ(DecodeCall(out.bytes(), call), CallDecode::Ok);
  EXPECT_EQ(call.xid, 0x0179a188u);
  EXPECT_EQ(call.prog, 100000u);
  EXPECT_EQ(call.vers, 2u);
  EXPECT_EQ(call.proc, 3u);
  EXPECT_EQ(call.argsOffset, 40u);
}

TEST(Rpc, CallDecodeSkipsCredentialsByBoundedLength) {
  XdrWriter out;
  // Six header words (24 bytes), credential flavor and length (8), body (8) and an empty verifier
  // (8) put the argument at offset 48 of 52.
  for (std::uint32_t w : {7u, 0u, 2u, 9u, 1u, 4u, 1u /*AUTH_UNIX*/, 8u}) out.u32(w);
  out.fixed("12345678", 8);
  out.u32(0);
  out.u32(0);
  out.u32(0xABCD);  // argument
  Call call;
  ASSERT_EQ(DecodeCall(out.bytes(), call), CallDecode::Ok);
  EXPECT_EQ(call.argsOffset, out.bytes().size() - 4);

  XdrWriter huge;
  // The credential length claims far more than the record holds, as nothing follows it.
  for (std::uint32_t w : {7u, 0u, 2u, 9u, 1u, 4u, 1u, 0x7fffffffu}) huge.u32(w);
  EXPECT_EQ(DecodeCall(huge.bytes(), call), CallDecode::Malformed);

  XdrWriter v3;
  // The record ends right after version 3, yet the version error is expected and not Malformed, so
  // the version is judged before the rest is read.
  for (std::uint32_t w : {7u, 0u, 3u}) v3.u32(w);
  EXPECT_EQ(DecodeCall(v3.bytes(), call), CallDecode::BadRpcVersion);
  XdrWriter reply;
  for (std::uint32_t w : {7u, 1u}) reply.u32(w);
  EXPECT_EQ(DecodeCall(reply.bytes(), call), CallDecode::NotACall);
}

struct ReplyCase {
  const char* name;
  Bytes reply;
  ReplyStatus status;
};

TEST(Rpc, EveryAcceptAndRejectStatusHasItsOwnResult) {
  const std::uint32_t xid = 42;
  // The hand-made entries keep xid 42, so they cannot be refused for a wrong xid: "cut" stops in
  // the middle of the third word, and the other has message type 0, a call.
  const ReplyCase cases[] = {
      {"success", EncodeSuccess(xid, {0, 0, 0, 1}), ReplyStatus::Success},
      {"prog unavail", EncodeAccepted(xid, AcceptStat::ProgUnavail), ReplyStatus::ProgUnavail},
      {"prog mismatch", EncodeProgMismatch(xid, 1, 3), ReplyStatus::ProgMismatch},
      {"proc unavail", EncodeAccepted(xid, AcceptStat::ProcUnavail), ReplyStatus::ProcUnavail},
      {"garbage args", EncodeAccepted(xid, AcceptStat::GarbageArgs), ReplyStatus::GarbageArgs},
      {"system err", EncodeAccepted(xid, AcceptStat::SystemErr), ReplyStatus::SystemErr},
      {"rpc mismatch", EncodeRpcMismatch(xid, 2, 2), ReplyStatus::RpcMismatch},
      {"auth error", EncodeAuthError(xid, 1), ReplyStatus::AuthError},
      {"wrong xid", EncodeSuccess(xid + 1, {}), ReplyStatus::WrongXid},
      {"unknown accept stat", EncodeAccepted(xid, static_cast<AcceptStat>(9)),
       ReplyStatus::Malformed},
      {"cut", Bytes{0, 0, 0, 42, 0, 0, 0, 1, 0, 0}, ReplyStatus::Malformed},
      {"a call, not a reply", Bytes{0, 0, 0, 42, 0, 0, 0, 0}, ReplyStatus::Malformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeReply(c.reply, xid).status, c.status);
  }
  Reply mismatch = DecodeReply(EncodeProgMismatch(xid, 1, 3), xid);
  EXPECT_EQ(mismatch.low, 1u);
  EXPECT_EQ(mismatch.high, 3u);
}

TEST(Rpc, ReplySkipsANonEmptyVerifierAndToleratesTrailingBytes) {
  XdrWriter out;
  // xid 5, reply, accepted, verifier flavor 1, length 8. With the verifier body and the status
  // word, the results begin at byte 32.
  for (std::uint32_t w : {5u, 1u, 0u, 1u, 8u}) out.u32(w);
  out.fixed("verifier", 8);
  out.u32(0);       // SUCCESS
  out.u32(0x1234);  // result
  out.u32(0);       // trailing padding some devices add
  Reply reply = DecodeReply(out.bytes(), 5);
  ASSERT_EQ(reply.status, ReplyStatus::Success);
  XdrReader in(out.bytes().data() + reply.resultsOffset, out.bytes().size() - reply.resultsOffset);
  std::uint32_t result = 0;
  ASSERT_TRUE(in.u32(result));
  EXPECT_EQ(result, 0x1234u);

  XdrWriter absurd;
  // Added to a 32-bit offset, such a length would wrap round to a small number: 0xfffffff0 + 20
  // gives 4. It has to be refused all the same.
  for (std::uint32_t w : {5u, 1u, 0u, 1u, 0xfffffff0u}) absurd.u32(w);
  EXPECT_EQ(DecodeReply(absurd.bytes(), 5).status, ReplyStatus::Malformed);
}

}  // namespace
}  // namespace vxi11::rpc
