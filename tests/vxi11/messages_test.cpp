/*
 * Checks the XDR encoding of the protocol's parameter and result structs. Field order is compared
 * with hand-written 32-bit words, because a round trip alone cannot notice two fields swapped in
 * both encoder and decoder. The remaining tests encode and decode values, then feed the decoder
 * texts that are too long or cut short and expect a refusal.
 */
#include "vxi11/messages.h"
#include "vxi11/protocol.h"

#include <gtest/gtest.h>

namespace vxi11 {
namespace {

template <typename T>
T RoundTrip(const T& value) {
  Bytes bytes = EncodeToBytes(value);
  XdrReader in(bytes);
  T back;
  EXPECT_TRUE(Decode(in, back));
  // Nothing may be left over, or the decoder read fewer fields than the encoder wrote.
  EXPECT_EQ(in.remaining(), 0u);
  return back;
}

Bytes Words(std::initializer_list<std::uint32_t> words) {
  XdrWriter out;
  for (auto w : words) out.u32(w);
  return out.take();
}

// The time-outs come in a different order in read/write, generic and docmd parameters.
TEST(Messages, TimeoutOrderFollowsEachStruct) {
  Device_ReadParms read{7, 100, 3000, 10, 128, '\n'};
  EXPECT_EQ(EncodeToBytes(read), Words({7, 100, 3000, 10, 128, 10}));

  Device_GenericParms generic{7, 1, 10, 3000};
  EXPECT_EQ(EncodeToBytes(generic), Words({7, 1, 10, 3000}));

  // The string is built with an explicit length because its first byte is NUL. It encodes as
  // length 2, then bytes 00 01 and two padding zeros, which make the word 0x00010000.
  Device_DocmdParms docmd{7, 0, 3000, 10, 0x020001, true, 2, std::string("\0\1", 2)};
  EXPECT_EQ(EncodeToBytes(docmd), Words({7, 0, 3000, 10, 0x020001, 1, 2, 2, 0x00010000}));

  Device_WriteParms write{7, 3000, 10, 8, "*IDN?"};
  Device_WriteParms back = RoundTrip(write);
  EXPECT_EQ(back.io_timeout, 3000u);
  EXPECT_EQ(back.lock_timeout, 10u);
  EXPECT_EQ(back.data, "*IDN?");
}

TEST(Messages, CoreStructsRoundTrip) {
  Create_LinkParms link{-5, false, 0, "inst0"};
  EXPECT_EQ(RoundTrip(link).device, "inst0");
  Create_LinkResp resp = RoundTrip(Create_LinkResp{0, 205, 58625, 1024});
  EXPECT_EQ(resp.lid, 205);
  EXPECT_EQ(resp.abortPort, 58625);
  EXPECT_EQ(resp.maxRecvSize, 1024u);
  Device_ReadResp read = RoundTrip(Device_ReadResp{0, 4, "my instrument zero"});
  EXPECT_EQ(read.reason, 4);
  EXPECT_EQ(read.data, "my instrument zero");
  EXPECT_EQ(RoundTrip(Device_ReadParms{1, 2, 3, 4, 128, '\n'}).termChar, '\n');
  EXPECT_EQ(RoundTrip(Device_DocmdResp{0, std::string("\0\1", 2)}).data_out.size(), 2u);
  EXPECT_EQ(RoundTrip(Device_WriteResp{15, 7}).size, 7u);
  EXPECT_EQ(RoundTrip(Device_Error{4}).error, 4);
  EXPECT_EQ(RoundTrip(PmapMapping{0x0607AF, 1, 6, 1234}).port, 1234u);
}

TEST(Messages, ServiceStructsRoundTripAndKeepTheirBounds) {
  TransferBeginParms begin = RoundTrip(TransferBeginParms{-1, "boot.img", 4096});
  EXPECT_EQ(begin.target, -1);
  EXPECT_EQ(begin.name, "boot.img");
  EXPECT_EQ(RoundTrip(TransferDataParms{65536, "abc"}).offset, 65536u);
  EXPECT_EQ(RoundTrip(TransferEndParms{0xCBF43926}).crc32, 0xCBF43926u);
  EXPECT_EQ(RoundTrip(ServiceTextResult{0, "00-0D-3F-12-34-56"}).text, "00-0D-3F-12-34-56");
  EXPECT_EQ(RoundTrip(SetMacParms{"00-0D-3F-12-34-56"}).mac, "00-0D-3F-12-34-56");

  // Encoding 33 characters succeeds; the bound is enforced on decoding.
  Bytes longText = EncodeToBytes(ServiceTextResult{0, std::string(33, 'x')});
  XdrReader in(longText);
  ServiceTextResult text;
  EXPECT_FALSE(Decode(in, text));

  // One byte above the largest piece allowed.
  Bytes bigPiece =
      EncodeToBytes(TransferDataParms{0, std::string(vxi11::service::kMaxDataPieceBytes + 1, 'x')});
  XdrReader in2(bigPiece);
  TransferDataParms piece;
  EXPECT_FALSE(Decode(in2, piece));
}

TEST(Messages, ReadReplyDataIsBoundedByTheCaller) {
  Bytes bytes = EncodeToBytes(Device_ReadResp{0, 4, std::string(2000, 'x')});
  XdrReader in(bytes);
  Device_ReadResp resp;
  EXPECT_FALSE(Decode(in, resp, 1024));
  // 2000 is a multiple of four, so there is no padding and the cut takes data: 1992 bytes remain
  // where 2000 are announced.
  Bytes cut(bytes.begin(), bytes.end() - 8);
  XdrReader in2(cut);
  EXPECT_FALSE(Decode(in2, resp));
}

}  // namespace
}  // namespace vxi11
