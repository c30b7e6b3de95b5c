#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>

#include "SimulatorFixture.h"

namespace sim::test {
namespace {

namespace core = vxi11::core;
using vxi11::Bytes;
using vxi11::rpc::ReplyStatus;

class RobustnessTest : public SimulatorFixture {
 protected:
  // The unit still serves a new client.
  void expectUnitServes() {
    WireClient c = core();
    const auto lid = createLink(c).lid;
    EXPECT_EQ(query(c, lid, "CAL:LOCK?"), "0\n");
  }
};

void SendRaw(WireClient& c, const Bytes& bytes) {
  ASSERT_EQ(::send(c.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(bytes.size()));
}

Bytes Marked(const Bytes& body, std::uint32_t mark) {
  Bytes out = {static_cast<std::uint8_t>(mark >> 24), static_cast<std::uint8_t>(mark >> 16),
               static_cast<std::uint8_t>(mark >> 8), static_cast<std::uint8_t>(mark)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST_F(RobustnessTest, BadRecordsCloseTheirConnectionOnly) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      {"garbage record", Marked(Bytes(13, 0xee), 0x80000000u | 13)},
      {"absurd length", Marked({}, 0xffffffffu)},
      {"too short for a call", Marked({0, 0, 0, 1}, 0x80000004u)},
  };
  for (const auto& c : cases) {
    WireClient client = core();
    SendRaw(client, c.bytes);
    EXPECT_TRUE(client.closedByPeer()) << c.what;
  }
  expectUnitServes();
}

TEST_F(RobustnessTest, ClientsThatStopMidRecordDoNotBlockOthers) {
  WireClient stalled = core();
  SendRaw(stalled, Marked(Bytes(10, 0), 0x80000000u | 200));  // 190 bytes never come
  WireClient vanished = core();
  SendRaw(vanished, Marked(Bytes(10, 0), 0x80000000u | 200));
  ::shutdown(vanished.fd(), SHUT_RDWR);
  expectUnitServes();
}

TEST_F(RobustnessTest, MalformedCutAndSlowReplies) {
  WireClient c = core();
  const auto lid = createLink(c).lid;
  ASSERT_EQ(write(c, lid, "*IDN?").error, 0);

  unit_->setMalformedReplies(true);
  const auto broken =
      c.call(core::kProgram, core::kVersion, core::kProcDeviceRead,
             vxi11::EncodeToBytes(vxi11::Device_ReadParms{lid, 100, 1000, 0, 0, 0}));
  ASSERT_TRUE(broken);
  const auto decoded = vxi11::rpc::DecodeReply(*broken, c.lastXid());
  vxi11::XdrReader in(broken->data() + decoded.resultsOffset,
                      broken->size() - decoded.resultsOffset);
  vxi11::Device_ReadResp resp;
  EXPECT_FALSE(vxi11::Decode(in, resp));

  unit_->setMalformedReplies(false);
  unit_->setCutReplies(true);
  EXPECT_FALSE(c.call(core::kProgram, core::kVersion, 0, {}));

  unit_->setCutReplies(false);
  unit_->setReplyDelayMs(200);
  WireClient slow = core();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(createLink(slow).error, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(RobustnessTest, StopIsPromptWithClientsConnected) {
  WireClient idle = core();
  createLink(idle);
  WireClient stalled = core();
  SendRaw(stalled, Marked(Bytes(4, 0), 0x80000000u | 100));
  const auto start = std::chrono::steady_clock::now();
  unit_->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(idle.closedByPeer());
  EXPECT_EQ(unit_->snapshot().openLinks, 0u);
}

}  // namespace
}  // namespace sim::test
