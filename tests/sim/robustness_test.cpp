#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <ostream>
#include <thread>
#include <vector>

#include "ProcessMemory.h"
#include "SimulatorFixture.h"
#include "vxi11/Library.h"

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
  ASSERT_TRUE(c.sendRaw(bytes));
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
  vxi11::net::Shutdown(vanished.socket());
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

TEST_F(RobustnessTest, IdleConnectionsWithoutALinkAreClosedAndLinkedOnesStay) {
  UnitConfig config;
  config.idleCloseMs = 300;
  startUnit(config);
  WireClient linked = core();
  const auto lid = createLink(linked).lid;
  WireClient silent = core();
  WireClient serviceClient = service();
  WireClient portmapper("127.0.0.1", unit_->portmapperPort());
  // One byte every 100 ms: a call that never completes keeps nothing open.
  WireClient trickling = core();
  const auto start = std::chrono::steady_clock::now();
  const Bytes call = Marked(CallMessage(1, core::kProgram, core::kVersion, 0, {}), 0x80000028u);
  std::size_t sent = 0;
  bool trickleClosed = false;
  while (!trickleClosed && sent < call.size()) {
    trickleClosed = vxi11::net::Send(trickling.socket(), &call[sent++], 1) != 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(trickleClosed || trickling.closedByPeer());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  for (WireClient* idle : {&silent, &serviceClient, &portmapper}) EXPECT_TRUE(idle->closedByPeer());
  EXPECT_EQ(query(linked, lid, "CAL:LOCK?"), "0\n");
}

TEST_F(RobustnessTest, AFullUnitAnswersBusyAndCloses) {
  UnitConfig config;
  config.maxConnections = 2;
  startUnit(config);
  WireClient first = core();
  WireClient second = core();
  ASSERT_EQ(createLink(first).error, 0);
  WireClient third = core();
  const auto reply = third.call(core::kProgram, core::kVersion, 0, {});
  ASSERT_TRUE(reply);
  EXPECT_EQ(vxi11::rpc::DecodeReply(*reply, third.lastXid()).status, ReplyStatus::SystemErr);
  EXPECT_TRUE(third.closedByPeer());
  // The connections it serves go on.
  EXPECT_EQ(createLink(second).error, 0);
}

TEST_F(RobustnessTest, PortmapperAndAbortChannelsTakeOnlyCallsOfTheirSize) {
  struct Case {
    const char* channel;
    std::uint16_t port;
    std::uint32_t prog;
    std::uint32_t vers;
  };
  const Case cases[] = {
      {"portmapper", unit_->portmapperPort(), vxi11::pmap::kProgram, vxi11::pmap::kVersion},
      {"abort", unit_->snapshot().abortPort, core::kAbortProgram, core::kVersion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    WireClient normal("127.0.0.1", c.port);
    EXPECT_TRUE(normal.call(c.prog, c.vers, 0, {}));
    WireClient oversized("127.0.0.1", c.port);
    const Bytes big = CallMessage(9, c.prog, c.vers, 0, Bytes(2000, 0));
    SendRaw(oversized, Marked(big, 0x80000000u | static_cast<std::uint32_t>(big.size())));
    EXPECT_TRUE(oversized.closedByPeer());
  }
}

TEST_F(RobustnessTest, MemoryGrowsWithTheBytesThatArriveNotWithAnnouncedLengths) {
  // Both rounds together stay below the unit's connection limit, so none is refused.
  constexpr int kConnections = 30;
  // The same number of connections and bytes each time; only the announced length differs, so
  // what the connections themselves cost (threads, buffers) is counted alike.
  const auto growth = [&](std::uint32_t announced) {
    const std::size_t before = ResidentBytes();
    std::vector<WireClient> clients;
    for (int i = 0; i < kConnections; ++i) {
      clients.push_back(core());
      SendRaw(clients.back(), Marked(Bytes(16, 0), 0x80000000u | announced));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::size_t after = ResidentBytes();
    return after > before ? after - before : 0;
  };
  const std::size_t small = growth(64);
  const std::size_t large = growth(1u << 20);  // 30 MiB if announced lengths were believed
  EXPECT_LT(large, small + (8u << 20));
  expectUnitServes();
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

TEST_F(RobustnessTest, EveryConnectionOfABurstIsTakenWithoutARetransmission) {
  // Connects sent all at once, more than the unit serves or answers at once: the rest wait in
  // the listen queue, so each connect completes at once.
  constexpr int kConnects = 200;
  in_addr host{};
  vxi11::net::ParseIPv4("127.0.0.1", host);
  const auto address = vxi11::net::MakeAddress(host, unit_->corePort());
  std::vector<vxi11::net::Socket> sockets;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kConnects; ++i) {
    sockets.push_back(vxi11::net::OpenSocket(vxi11::net::SocketType::Stream, true));
    vxi11::net::Connect(sockets.back().get(), address);
  }
  // A SYN dropped from a full queue is sent again only after a second.
  const auto deadline = vxi11::net::DeadlineIn(900);
  for (const auto& socket : sockets) {
    ASSERT_EQ(vxi11::net::WaitWritable(socket.get(), deadline), vxi11::net::WaitResult::Ready);
    EXPECT_TRUE(vxi11::net::HasPeer(socket.get()));
  }
  std::cout << kConnects << " connects took "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count()
            << " ms\n";
}

class HostileClients;

// A client that abuses the unit's connections or links: while it holds them, a new client is
// told why it cannot be served (never "connection lost"), and the unit frees what the abuser
// holds by its own rules, so that a new client is served again within a bound.
struct HostileClient {
  const char* name;
  void (*configure)(UnitConfig& config);
  // Opens the abuser's connections; they stay open until the case ends.
  void (*abuse)(HostileClients& test, std::vector<WireClient>& held);
  // Done every 50 ms while the case waits for the unit to serve again (nullptr: nothing).
  void (*keepUp)(std::vector<WireClient>& held);
  std::int32_t refusedWith;
  int servedWithinMs;
};

void PrintTo(const HostileClient& c, std::ostream* out) {
  *out << c.name;
}

class HostileClients : public RobustnessTest, public ::testing::WithParamInterface<HostileClient> {
 public:
  WireClient coreClient() { return core(); }
  static std::int32_t link(WireClient& c) { return createLink(c).error; }

  // A new client of the library: link to the unit and ask it something; the first failure.
  std::int32_t libraryQuery() {
    vxi11::Config config;
    config.portmapperPort = unit_->portmapperPort();
    config.connectTimeoutMs = 1000;
    config.ioTimeoutMs = 800;
    config.callMarginMs = 300;
    vxi11::Library library(config);
    std::int32_t connection = 0;
    std::int32_t link = 0;
    std::int32_t result = library.create_link("127.0.0.1", 0, 0, 0, connection);
    if (result == 0) result = library.create_link("inst0", 0, 0, 0, link);
    if (result == 0) result = library.device_write(link, 8, "CAL:LOCK?\n");
    return result;
  }
};

TEST_P(HostileClients, ANewClientIsToldWhyAndServedAgainInTime) {
  const HostileClient& c = GetParam();
  UnitConfig config;
  c.configure(config);
  startUnit(config);
  std::vector<WireClient> held;
  c.abuse(*this, held);
  EXPECT_EQ(libraryQuery(), c.refusedWith);

  const auto start = std::chrono::steady_clock::now();
  const auto bound = std::chrono::milliseconds(c.servedWithinMs);
  bool served = false;
  while (!served && std::chrono::steady_clock::now() - start < bound) {
    if (c.keepUp != nullptr) c.keepUp(held);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    served = libraryQuery() == 0;
  }
  const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  std::cout << c.name << ": served again after " << tookMs.count() << " ms\n";
  EXPECT_TRUE(served);
}

using HC = HostileClients;

INSTANTIATE_TEST_SUITE_P(
    Abuse, HostileClients,
    ::testing::Values(
        // Four connections with four links each, all the unit has, and then silence.
        HostileClient{"sits_on_every_link",
                      [](UnitConfig& config) { config.linkedIdleCloseMs = 300; },
                      [](HC& test, std::vector<WireClient>& held) {
                        for (int i = 0; i < 4; ++i) {
                          held.push_back(test.coreClient());
                          for (int l = 0; l < 4; ++l) ASSERT_EQ(HC::link(held.back()), 0);
                        }
                      },
                      nullptr, core::kErrOutOfResources, 2000},
        // Every connection the unit serves, each kept busy with NULL calls and nothing else.
        HostileClient{"pings_every_connection",
                      [](UnitConfig& config) {
                        config.maxConnections = 3;
                        config.idleCloseMs = 400;
                      },
                      [](HC& test, std::vector<WireClient>& held) {
                        for (int i = 0; i < 3; ++i) {
                          held.push_back(test.coreClient());
                          ASSERT_TRUE(held.back().call(core::kProgram, core::kVersion, 0, {}));
                        }
                      },
                      [](std::vector<WireClient>& held) {
                        for (auto& client : held)
                          client.call(core::kProgram, core::kVersion, 0, {});
                      },
                      vxi11::kUnitBusy, 2000},
        // More refused connections at once than the unit once answered; each says nothing.
        HostileClient{"many_refused_at_once",
                      [](UnitConfig& config) {
                        config.maxConnections = 1;
                        config.idleCloseMs = 500;
                      },
                      [](HC& test, std::vector<WireClient>& held) {
                        for (int i = 0; i < 13; ++i) held.push_back(test.coreClient());
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                      },
                      nullptr, vxi11::kUnitBusy, 2500}),
    [](const ::testing::TestParamInfo<HostileClient>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace sim::test
