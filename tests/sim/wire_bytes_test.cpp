// The unit's answers byte for byte, to calls written out by hand from the ONC RPC (RFC 5531:
// messages and record marking), XDR (RFC 4506) and VXI-11 definitions and from
// docs/unit-service-protocol.md. Nothing here goes through the shared codec, so a mistake made
// the same way in the client's and the unit's code cannot pass unseen.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "SimulatorFixture.h"

namespace sim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 32-bit words, most significant byte first.
Bytes Words(std::initializer_list<std::uint32_t> words) {
  Bytes out;
  for (const std::uint32_t w : words) {
    out.push_back(static_cast<std::uint8_t>(w >> 24));
    out.push_back(static_cast<std::uint8_t>(w >> 16));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
    out.push_back(static_cast<std::uint8_t>(w));
  }
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Text bytes as they stand (padding is written out by the caller).
Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Sends the bytes as they are and returns one reply record, mark included, read by hand.
Bytes Exchange(WireClient& client, const Bytes& call) {
  EXPECT_TRUE(client.sendRaw(call));
  Bytes reply;
  auto readExactly = [&](std::size_t count) {
    const std::size_t start = reply.size();
    reply.resize(start + count);
    std::size_t got = 0;
    while (got < count) {
      if (vxi11::net::WaitReadable(client.socket(), vxi11::net::DeadlineIn(kWireTimeoutMs)) !=
          vxi11::net::WaitResult::Ready) {
        return false;
      }
      const long n = vxi11::net::Receive(client.socket(), reply.data() + start + got, count - got,
                                         vxi11::net::ReceiveMode::NoWait);
      if (n < 0 && vxi11::net::LastSocketError() == vxi11::net::SocketError::WouldBlock) continue;
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  };
  if (!readExactly(4)) return {};
  const std::size_t length = (std::size_t{reply[0]} & 0x7f) << 24 | std::size_t{reply[1]} << 16 |
                             std::size_t{reply[2]} << 8 | reply[3];
  if (!readExactly(length)) return {};
  return reply;
}

constexpr std::uint32_t kCore = 0x000607af;
constexpr std::uint32_t kService = 0x20062100;

// Call header after its record mark: xid, CALL (0), RPC version 2, program, version 1,
// procedure, credential and verifier AUTH_NONE with no body.
Bytes CallHeader(std::uint32_t xid, std::uint32_t prog, std::uint32_t proc) {
  return Words({xid, 0, 2, prog, 1, proc, 0, 0, 0, 0});
}

// Accepted reply header after its record mark: xid, REPLY (1), MSG_ACCEPTED (0), verifier
// AUTH_NONE with no body, SUCCESS (0).
Bytes ReplyHeader(std::uint32_t xid) {
  return Words({xid, 1, 0, 0, 0, 0});
}

class WireBytesTest : public SimulatorFixture {};

TEST_F(WireBytesTest, CreateLinkWriteAndReadOnTheCoreChannel) {
  WireClient c = core();
  // create_link: clientId, lockDevice false, lock_timeout 0, device "inst0" (5 bytes, 3 pad).
  const Bytes createLink = Words({0x80000040}) + CallHeader(0x0a87d409, kCore, 10) +
                           Words({0xbc001e90, 0, 0, 5}) + Text("inst0") + Bytes(3, 0);
  // error 0, lid 1 (the unit's first), abortPort, maxRecvSize 1024.
  const std::uint32_t abortPort = unit_->snapshot().abortPort;
  EXPECT_EQ(Exchange(c, createLink),
            Words({0x80000028}) + ReplyHeader(0x0a87d409) + Words({0, 1, abortPort, 0x400}));

  // device_write: lid 1, io_timeout 3000, lock_timeout 0, flags END (8), data "DIAG:IDN?\n".
  const Bytes write = Words({0x80000048}) + CallHeader(0x0a87d40a, kCore, 11) +
                      Words({1, 3000, 0, 8, 10}) + Text("DIAG:IDN?\n") + Bytes(2, 0);
  // error 0, size 10.
  EXPECT_EQ(Exchange(c, write), Words({0x80000020}) + ReplyHeader(0x0a87d40a) + Words({0, 10}));

  // device_read: lid 1, requestSize 256, io_timeout 3000, lock_timeout 0, flags termchrset
  // (128), termChar line feed in a whole word.
  const Bytes read = Words({0x80000040}) + CallHeader(0x0a87d40b, kCore, 12) +
                     Words({1, 256, 3000, 0, 0x80, 0x0a});
  // error 0, reason END (4) | CHR (2), data of 59 bytes and 1 pad.
  const std::string answer = "Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15\n";
  EXPECT_EQ(Exchange(c, read), Words({0x80000060}) + ReplyHeader(0x0a87d40b) + Words({0, 6, 59}) +
                                   Text(answer) + Bytes(1, 0));

  // destroy_link: lid 1; error 0.
  const Bytes destroy = Words({0x8000002c}) + CallHeader(0x0a87d40c, kCore, 23) + Words({1});
  EXPECT_EQ(Exchange(c, destroy), Words({0x8000001c}) + ReplyHeader(0x0a87d40c) + Words({0}));
}

TEST_F(WireBytesTest, TheServiceProgramsCalls) {
  WireClient s = service();
  struct Case {
    const char* name;
    Bytes call;
    Bytes reply;
  };
  const Case cases[] = {
      {"GET_INTERFACE_NAME", Words({0x80000028}) + CallHeader(0x51, kService, 1),
       Words({0x80000028}) + ReplyHeader(0x51) + Words({0, 5}) + Text("inst0") + Bytes(3, 0)},
      {"GET_MAC", Words({0x80000028}) + CallHeader(0x52, kService, 2),
       Words({0x80000034}) + ReplyHeader(0x52) + Words({0, 17}) + Text("00-0D-3F-12-34-56") +
           Bytes(3, 0)},
      {"SET_MAC",
       Words({0x80000040}) + CallHeader(0x53, kService, 3) + Words({17}) +
           Text("00-0D-3F-AA-BB-CC") + Bytes(3, 0),
       Words({0x8000001c}) + ReplyHeader(0x53) + Words({0})},
      // A web page "a.htm" of 3 bytes: target 1000, name (5 bytes, 3 pad), length.
      {"TRANSFER_BEGIN",
       Words({0x8000003c}) + CallHeader(0x54, kService, 4) + Words({1000, 5}) + Text("a.htm") +
           Bytes(3, 0) + Words({3}),
       Words({0x8000001c}) + ReplyHeader(0x54) + Words({0})},
      // offset 0, data "abc" (1 pad).
      {"TRANSFER_DATA",
       Words({0x80000034}) + CallHeader(0x55, kService, 5) + Words({0, 3}) + Text("abc") +
           Bytes(1, 0),
       Words({0x8000001c}) + ReplyHeader(0x55) + Words({0})},
      // The CRC-32 of "abc".
      {"TRANSFER_END", Words({0x8000002c}) + CallHeader(0x56, kService, 6) + Words({0x352441c2}),
       Words({0x8000001c}) + ReplyHeader(0x56) + Words({0})},
      {"COMMIT", Words({0x80000028}) + CallHeader(0x57, kService, 7),
       Words({0x8000001c}) + ReplyHeader(0x57) + Words({0})},
      // A procedure the program does not have: PROC_UNAVAIL (3), no results.
      {"unknown procedure", Words({0x80000028}) + CallHeader(0x58, kService, 9),
       Words({0x80000018, 0x58, 1, 0, 0, 0, 3})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exchange(s, c.call), c.reply);
  }
  const auto snapshot = unit_->snapshot();
  EXPECT_EQ(snapshot.webPages.at("a.htm"), Text("abc"));
  EXPECT_EQ(snapshot.saved.mac, "00-0D-3F-AA-BB-CC");
}

TEST_F(WireBytesTest, PortmapperGetPortOverUdpAndTcp) {
  // GETPORT (portmapper 100000, version 2, procedure 3) for the core channel: mapping
  // {0x0607AF, 1, TCP (6), 0}.
  const Bytes body = Words({0x0179a188, 0, 2, 100000, 2, 3, 0, 0, 0, 0, kCore, 1, 6, 0});
  const Bytes expected = ReplyHeader(0x0179a188) + Words({unit_->corePort()});
  WireClient tcp("127.0.0.1", unit_->portmapperPort());
  EXPECT_EQ(Exchange(tcp, Words({0x80000038}) + body), Words({0x8000001c}) + expected);
  // Over UDP the same message travels without a record mark.
  const auto replies = UdpCall("127.0.0.1", unit_->portmapperPort(), body, 500);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], expected);
}

}  // namespace
}  // namespace sim::test
