/*
 * Talks to the simulated unit's core program over real connections and checks the codes, data and
 * reasons that come back. The usual path is core() for a connection, createLink() for a link id,
 * then write, read or query with that id on the same connection. The fixture's unit_ is the other
 * end of those connections: tests plant faults in it and read its state through snapshot().
 * Refusals come in two layers, which the tests keep apart: an error field inside a successful RPC
 * reply, or an RPC status with no result at all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "CoreChannel.h"
#include "SimulatorFixture.h"
#include "sim/UnitSettings.h"

namespace sim::test {
namespace {

namespace core = vxi11::core;
using vxi11::rpc::ReplyStatus;

class CoreChannelTest : public SimulatorFixture {};

TEST_F(CoreChannelTest, TwoLinksOnOneConnectionAnswerIndependently) {
  WireClient c = core();
  const auto first = createLink(c);
  const auto second = createLink(c);
  ASSERT_EQ(first.error, 0);
  ASSERT_EQ(second.error, 0);
  // Both links exist before either is queried, so a unit that mixed up their answers would fail
  // the two queries below.
  EXPECT_NE(first.lid, second.lid);
  // Other tests here rely on this limit: they send 1024 bytes in one write as the largest accepted
  // and 1108 as too many.
  EXPECT_EQ(first.maxRecvSize, 1024u);

  EXPECT_EQ(query(c, first.lid, "DIAG:IDN?"),
            "Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15\n");
  EXPECT_EQ(query(c, second.lid, "CAL:LOCK?"), "0\n");
}

TEST_F(CoreChannelTest, LinkErrors) {
  WireClient c = core();
  EXPECT_EQ(createLink(c, "inst1").error, core::kErrDeviceNotAccessible);
  EXPECT_EQ(write(c, 4711, "*IDN?").error, core::kErrInvalidLinkId);
  EXPECT_EQ(read(c, 4711).error, core::kErrInvalidLinkId);

  // A link belongs to the connection that made it.
  const auto lid = createLink(c).lid;
  WireClient other = core();
  // The id is still good on its own connection, as the destroy below returns 0, so this refusal
  // comes from the connection and not from a dead link.
  EXPECT_EQ(write(other, lid, "*IDN?").error, core::kErrInvalidLinkId);

  vxi11::Device_Error destroyed;
  ASSERT_TRUE(c.call(core::kProgram, core::kVersion, core::kProcDestroyLink,
                     vxi11::EncodeToBytes(vxi11::Device_Link{lid}), destroyed));
  EXPECT_EQ(destroyed.error, 0);
  // Destroying the same id again still gets a normal RPC reply; the refusal is in its error field,
  // so call() must succeed both times.
  ASSERT_TRUE(c.call(core::kProgram, core::kVersion, core::kProcDestroyLink,
                     vxi11::EncodeToBytes(vxi11::Device_Link{lid}), destroyed));
  EXPECT_EQ(destroyed.error, core::kErrInvalidLinkId);
}

TEST_F(CoreChannelTest, OneConnectionCannotTakeEveryLink) {
  // The clients must stay alive for the whole test. A link ends with its connection, so a dropped
  // client would give its links back and the unit would never run out.
  std::vector<WireClient> clients;
  std::size_t made = 0;
  for (int connection = 0; connection < 10; ++connection) {
    clients.push_back(core());
    // The loop tries one link beyond the share. With a share of 4, the fifth attempt has to fail
    // and leave 4 here; if it succeeded, the count would end at 5 and the check would fail instead
    // of looping on. Once the unit is used up, the first attempt fails and the expected share is
    // 0.
    std::size_t here = 0;
    while (here <= kMaxLinksPerConnection && createLink(clients.back()).error == 0) ++here;
    // Every connection gets its share until the unit has none left.
    EXPECT_EQ(here, std::min(kMaxLinksPerConnection, kMaxDeviceLinks - made)) << connection;
    made += here;
  }
  EXPECT_EQ(made, kMaxDeviceLinks);
  EXPECT_EQ(createLink(clients.front()).error, core::kErrOutOfResources);
}

TEST_F(CoreChannelTest, WriteAboveMaxRecvSizeTakesNothing) {
  WireClient c = core();
  const auto lid = createLink(c).lid;
  // The header takes 8 bytes, so the message has 1108. It is refused whole: size is 0, and the
  // query afterwards still finds the initial text, with no leftover bytes in front of it.
  const auto resp = write(c, lid, "CAL:IDN " + std::string(1100, 'x'));
  EXPECT_EQ(resp.error, core::kErrParameter);
  EXPECT_EQ(resp.size, 0u);
  EXPECT_EQ(query(c, lid, "CAL:IDN?"), "Manufacturer Vantrel Electronics, Model 6210\n");
}

TEST_F(CoreChannelTest, MessageWithoutEndIsBufferedAcrossWrites) {
  WireClient c = core();
  const auto lid = createLink(c).lid;
  const std::string text(1500, 'u');
  const std::string message = "CAL:IDN " + text + "\r\n";
  // The message has 8 + 1500 + 2 = 1510 bytes. The first 1024 go out with flags 0, so the unit
  // must hold them; the other 486 use the default flags, which complete the message. The stored
  // text has lost its line end.
  EXPECT_EQ(write(c, lid, message.substr(0, 1024), 0).size, 1024u);
  EXPECT_EQ(write(c, lid, message.substr(1024)).error, 0);
  EXPECT_EQ(unit_->snapshot().running.userIdn, text);
}

TEST_F(CoreChannelTest, CommandsWithAnyLineEnd) {
  WireClient c = core();
  const auto lid = createLink(c).lid;
  // With the empty line end, nothing in the data closes the command, only the flags of the write
  // do.
  for (const char* end : {"", "\n", "\r\n"}) {
    ASSERT_EQ(write(c, lid, std::string("CAL:LOCK?") + end).error, 0);
    EXPECT_EQ(read(c, lid).data, "0\n") << "line end size " << std::strlen(end);
  }
}

TEST_F(CoreChannelTest, ReadReasons) {
  WireClient c = core();
  const auto lid = createLink(c).lid;
  struct Case {
    std::uint32_t requestSize;
    std::int32_t flags;
    std::string data;
    std::int32_t reason;
  };
  const std::string idn = "Vantrel Electronics, 6210, 1234567, Rev 00.06 Ver 18.03.15\n";
  // The answer is 59 bytes long, so a request for 100 gets all of it and one for 10 leaves 49
  // behind. The cut case must stay last, because the read after the loop collects those 49 bytes.
  const Case cases[] = {
      {100, core::kFlagTermCharSet, idn, core::kReasonEnd | core::kReasonChr},
      {100, 0, idn, core::kReasonEnd},
      {10, core::kFlagTermCharSet, idn.substr(0, 10), core::kReasonReqCnt},
  };
  for (const auto& k : cases) {
    ASSERT_EQ(write(c, lid, "*IDN?").error, 0);
    const auto resp = read(c, lid, k.requestSize, k.flags);
    EXPECT_EQ(resp.error, 0);
    EXPECT_EQ(resp.data, k.data);
    EXPECT_EQ(resp.reason, k.reason) << "requestSize " << k.requestSize;
  }
  // The rest of a cut answer comes with the next read.
  const auto rest = read(c, lid, 1000);
  EXPECT_EQ(rest.data, idn.substr(10));
  EXPECT_EQ(rest.reason, core::kReasonEnd | core::kReasonChr);
  EXPECT_EQ(read(c, lid).error, core::kErrIoTimeout);  // nothing asked
}

TEST_F(CoreChannelTest, BusStatusAndUnsupportedCommands) {
  WireClient c = core();
  const auto lid = createLink(c).lid;
  vxi11::Device_DocmdParms parms;
  parms.lid = lid;
  parms.cmd = core::kDocmdBusStatus;
  parms.network_order = true;
  parms.datasize = 2;
  // The explicit length is needed: built from the literal alone, the string would stop at the
  // leading zero byte and be empty. High byte first, the two bytes make the value 1.
  parms.data_in = std::string("\0\x01", 2);  // remote
  vxi11::Device_DocmdResp resp;
  ASSERT_TRUE(c.call(core::kProgram, core::kVersion, core::kProcDeviceDocmd,
                     vxi11::EncodeToBytes(parms), resp));
  EXPECT_EQ(resp.error, 0);
  EXPECT_EQ(resp.data_out.size(), 2u);

  parms.cmd = 0x020000;  // send command
  ASSERT_TRUE(c.call(core::kProgram, core::kVersion, core::kProcDeviceDocmd,
                     vxi11::EncodeToBytes(parms), resp));
  EXPECT_EQ(resp.error, core::kErrNotSupported);

  // Unlike the refused docmd above, these fail at the RPC layer, so the reply is decoded by hand
  // for its status rather than into a result type.
  for (std::uint32_t proc : {21u, 24u, 99u}) {
    const auto reply = c.call(core::kProgram, core::kVersion, proc, {});
    ASSERT_TRUE(reply);
    EXPECT_EQ(vxi11::rpc::DecodeReply(*reply, c.lastXid()).status, ReplyStatus::ProcUnavail);
  }
  const auto reply = c.call(core::kProgram, 2, core::kProcCreateLink, {});
  ASSERT_TRUE(reply);
  EXPECT_EQ(vxi11::rpc::DecodeReply(*reply, c.lastXid()).status, ReplyStatus::ProgMismatch);
}

TEST_F(CoreChannelTest, EveryLinkEndsWithItsConnection) {
  {
    // One link is destroyed by a call and the other is left to the end of this scope, which closes
    // the connection. Both ways must count as destroyed.
    WireClient c = core();
    createLink(c);
    const auto lid = createLink(c).lid;
    vxi11::Device_Error destroyed;
    c.call(core::kProgram, core::kVersion, core::kProcDestroyLink,
           vxi11::EncodeToBytes(vxi11::Device_Link{lid}), destroyed);
  }
  // The unit notices the closed connection in its own time, so this polls for about a second at
  // most before the counts are checked.
  for (int i = 0; i < 100 && unit_->snapshot().openLinks != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const auto snap = unit_->snapshot();
  EXPECT_EQ(snap.linksCreated, 2u);
  EXPECT_EQ(snap.linksDestroyed, 2u);
  EXPECT_EQ(snap.openLinks, 0u);
}

TEST_F(CoreChannelTest, OperationFaultsGiveTheirCode) {
  WireClient c = core();
  const auto lid = createLink(c).lid;
  unit_->failOperation(Operation::DeviceWrite, 17);
  EXPECT_EQ(write(c, lid, "*IDN?").error, 17);
  // A planted fault stays until it is set to 0. The write fault has to go first, or the write
  // below would fail and the read would have no answer to ask for.
  unit_->failOperation(Operation::DeviceWrite, 0);
  unit_->failOperation(Operation::DeviceRead, 15);
  ASSERT_EQ(write(c, lid, "*IDN?").error, 0);
  EXPECT_EQ(read(c, lid).error, 15);
  unit_->failOperation(Operation::CreateLink, 9);
  EXPECT_EQ(createLink(c).error, 9);
}

TEST_F(CoreChannelTest, RefusesACommandByItsHeaderAQueryToo) {
  UnitSettings settings;
  std::string error;
  ASSERT_TRUE(ApplyUnitSetting("", "fail-command", "CAL:LOCK?=17", settings, error)) << error;
  ASSERT_TRUE(ApplyUnitSetting("", "fail-command", "diag:sn=-203", settings, error)) << error;
  RefuseCommands(settings, *unit_);
  WireClient c = core();
  const auto lid = createLink(c).lid;
  // A rule matches the header without regard to case or to what follows it: "diag:sn" refuses
  // "DIAG:SN 7654321". The question mark is part of the header, so "CAL:LOCK 1" passes although
  // "CAL:LOCK?" is refused.
  const struct {
    const char* line;
    std::int32_t error;
  } cases[] = {
      {"CAL:LOCK?\n", 17}, {"cal:lock?\r\n", 17}, {"DIAG:SN 7654321\n", -203},
      {"CAL:LOCK 1\n", 0}, {"DIAG:SN?\n", 0},     {"*IDN?\n", 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.line);
    // The answers to the accepted queries are never read. The query after the loop must still get
    // its own answer and not one of these.
    EXPECT_EQ(write(c, lid, row.line).error, row.error);
  }
  // The command by the same name ran; the refused ones did not.
  unit_->failCommand("CAL:LOCK?", 0);
  EXPECT_EQ(query(c, lid, "CAL:LOCK?"), "1\n");
  EXPECT_EQ(unit_->snapshot().running.serial, "1234567");
}

}  // namespace
}  // namespace sim::test
