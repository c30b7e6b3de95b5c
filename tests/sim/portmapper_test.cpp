/*
 * Asks the unit's portmapper for ports over TCP and UDP and compares the answers with the ports
 * the unit itself reports. Mapping() builds the argument, WireClient or UdpCall() carries the
 * call, and PortIn() takes the port out of the reply. An unknown mapping is a successful reply
 * with port 0, while a wrong version or procedure is an RPC refusal, so the two are checked
 * differently.
 */
#include <gtest/gtest.h>

#include "SimulatorFixture.h"
#include "TestSockets.h"

namespace sim::test {
namespace {

namespace pmap = vxi11::pmap;
using vxi11::rpc::ReplyStatus;

vxi11::Bytes Mapping(std::uint32_t prog, std::uint32_t vers, std::uint32_t prot = pmap::kProtTcp) {
  return vxi11::EncodeToBytes(vxi11::PmapMapping{prog, vers, prot, 0});
}

// The port follows the RPC header, so reading starts at resultsOffset. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value; after a failed read the result
// is 0.
std::uint32_t PortIn(const vxi11::Bytes& reply, std::uint32_t xid) {
  const auto decoded = vxi11::rpc::DecodeReply(reply, xid);
  EXPECT_EQ(decoded.status, ReplyStatus::Success);
  vxi11::XdrReader in(reply.data() + decoded.resultsOffset, reply.size() - decoded.resultsOffset);
  std::uint32_t port = 0;
  EXPECT_TRUE(in.u32(port));
  return port;
}

class PortmapperTest : public SimulatorFixture {};

TEST_F(PortmapperTest, GetPortOverTcpAndUdpNamesEachProgramAndZeroForOthers) {
  struct Case {
    std::uint32_t prog, vers, prot;
    std::uint16_t expected;
  };
  // A known program asked for with another version or over UDP gives 0, just like a program the
  // unit lacks: program, version and protocol must all match.
  const Case cases[] = {
      {vxi11::core::kProgram, 1, pmap::kProtTcp, unit_->corePort()},
      {vxi11::service::kProgram, 1, pmap::kProtTcp, unit_->servicePort()},
      {vxi11::core::kProgram, 2, pmap::kProtTcp, 0},
      {vxi11::core::kProgram, 1, pmap::kProtUdp, 0},
      {100003, 3, pmap::kProtTcp, 0},  // a program the unit does not have
  };
  WireClient tcp("127.0.0.1", unit_->portmapperPort());
  for (const auto& c : cases) {
    const auto reply = tcp.call(pmap::kProgram, pmap::kVersion, pmap::kProcGetPort,
                                Mapping(c.prog, c.vers, c.prot));
    ASSERT_TRUE(reply);
    EXPECT_EQ(PortIn(*reply, tcp.lastXid()), c.expected) << std::hex << c.prog;

    const auto datagrams = UdpCall("127.0.0.1", unit_->portmapperPort(),
                                   CallMessage(0x3e8, pmap::kProgram, pmap::kVersion,
                                               pmap::kProcGetPort, Mapping(c.prog, c.vers, c.prot)),
                                   200);
    // UdpCall returns the datagrams that arrived, so the size check also catches an answer sent
    // twice. The xid is fixed here because the message is built by hand, while the TCP client
    // numbers its own calls.
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(PortIn(datagrams[0], 0x3e8), c.expected);
  }
}

TEST_F(PortmapperTest, AbortChannelIsMappedToo) {
  WireClient tcp("127.0.0.1", unit_->portmapperPort());
  const auto reply = tcp.call(pmap::kProgram, pmap::kVersion, pmap::kProcGetPort,
                              Mapping(vxi11::core::kAbortProgram, 1));
  ASSERT_TRUE(reply);
  const auto abortPort = PortIn(*reply, tcp.lastXid());
  EXPECT_NE(abortPort, 0u);
  WireClient c = core();
  // A client can learn the abort port in two ways, from the portmapper and from the create-link
  // reply, and both must agree.
  EXPECT_EQ(createLink(c).abortPort, abortPort);
}

TEST_F(PortmapperTest, OtherVersionsProceduresAndProgramsAreRefused) {
  WireClient tcp("127.0.0.1", unit_->portmapperPort());
  auto reply = tcp.call(pmap::kProgram, 3, pmap::kProcGetPort, Mapping(vxi11::core::kProgram, 1));
  ASSERT_TRUE(reply);
  const auto mismatch = vxi11::rpc::DecodeReply(*reply, tcp.lastXid());
  EXPECT_EQ(mismatch.status, ReplyStatus::ProgMismatch);
  // A mismatch reply names the range of versions served; low and high are both 2, so version 2 is
  // the only one.
  EXPECT_EQ(mismatch.low, 2u);
  EXPECT_EQ(mismatch.high, 2u);

  reply = tcp.call(pmap::kProgram, pmap::kVersion, pmap::kProcDump, {});
  ASSERT_TRUE(reply);
  EXPECT_EQ(vxi11::rpc::DecodeReply(*reply, tcp.lastXid()).status, ReplyStatus::ProcUnavail);

  reply = tcp.call(pmap::kProgram, pmap::kVersion, pmap::kProcNull, {});
  ASSERT_TRUE(reply);
  EXPECT_EQ(vxi11::rpc::DecodeReply(*reply, tcp.lastXid()).status, ReplyStatus::Success);
}

TEST_F(PortmapperTest, DuplicateDiscoveryRepliesAndSilence) {
  const auto probe = CallMessage(0x3e8, pmap::kProgram, pmap::kVersion, pmap::kProcGetPort,
                                 Mapping(vxi11::core::kProgram, 1));
  unit_->setDuplicateDiscoveryReplies(3);
  EXPECT_EQ(UdpCall("127.0.0.1", unit_->portmapperPort(), probe, 200).size(), 3u);
  // The count of 3 is still set here, so an empty result shows that silence wins over duplicates.
  unit_->setPortmapperSilent(true);
  EXPECT_TRUE(UdpCall("127.0.0.1", unit_->portmapperPort(), probe, 200).empty());
}

TEST(PortmapperMany, UnitsShareOnePortmapperPortOnDifferentAddresses) {
  SKIP_UNLESS_LOOPBACK_ADDRESSES_SHARE_UDP_PORTS();
  UnitConfig first;
  first.portmapperPort = 0;
  UnitSimulator a(first);
  ASSERT_TRUE(a.start()) << a.lastError();
  UnitConfig second;
  second.bindAddress = "127.0.0.2";
  // The first unit asked for port 0 and has its real number only after start(), so it must be
  // running before this line copies it.
  second.portmapperPort = a.portmapperPort();
  second.state.serial = "7654321";
  UnitSimulator b(second);
  ASSERT_TRUE(b.start()) << b.lastError();

  const auto probe = CallMessage(0x3e8, pmap::kProgram, pmap::kVersion, pmap::kProcGetPort,
                                 Mapping(vxi11::core::kProgram, 1));
  // The number is the first unit's but the address is the second's. The second's core port in the
  // answer shows which of them replied.
  const auto fromB = UdpCall("127.0.0.2", a.portmapperPort(), probe, 200);
  ASSERT_EQ(fromB.size(), 1u);
  EXPECT_EQ(PortIn(fromB[0], 0x3e8), b.corePort());
}

}  // namespace
}  // namespace sim::test
