/*
 * Runs the library's search for units against simulated units on loopback addresses. In
 * findVXIserver() index 0 starts a new search, returns the number of units and writes the first
 * address; higher indices read further results of that search. Where several units run, the first
 * picks a free port and the others take the same one, because a search has one port for all its
 * targets. Two responders with threads of their own play peers that must not be listed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "TestSockets.h"
#include "sim/UnitSimulator.h"
#include "vxi11/Library.h"
#include "vxi11/messages.h"
#include "vxi11/rpc.h"
#include "vxi11/socket_util.h"

namespace {

// One datagram within a short wait, or -1.
long ReceiveProbe(vxi11::net::SocketHandle socket, std::uint8_t* buffer, std::size_t size,
                  sockaddr_in& from) {
  // The 20 ms limit lets the serving loops look at stop_ regularly, so that the join() in the
  // destructors ends soon.
  if (vxi11::net::WaitReadable(socket, vxi11::net::DeadlineIn(20)) !=
      vxi11::net::WaitResult::Ready) {
    return -1;
  }
  return vxi11::net::ReceiveFrom(socket, buffer, size, from);
}

// A plain portmapper that knows no instrument: it answers every GETPORT with port 0.
class PortZeroResponder {
 public:
  PortZeroResponder(const char* address, std::uint16_t port)
      : socket_(testnet::BoundSocket(vxi11::net::SocketType::Datagram, address, port)) {
    ok_ = socket_.valid();
    // The thread starts last because serve() uses the other members, which are all initialised by
    // now.
    thread_ = std::thread([this] { serve(); });
  }
  ~PortZeroResponder() {
    // The thread must end before the members it uses are destroyed, and destroying a std::thread
    // that is still joinable would end the program.
    stop_ = true;
    thread_.join();
  }
  bool ok() const { return ok_; }
  int answered() const { return answered_; }

 private:
  void serve() {
    while (!stop_) {
      std::uint8_t buffer[512];
      sockaddr_in from{};
      const long n = ReceiveProbe(socket_.get(), buffer, sizeof buffer, from);
      vxi11::rpc::Call call;
      // A time-out, an empty datagram and bytes that do not decode as a call all lead back to the
      // check of stop_, so answered_ counts replies to decoded calls only.
      if (n <= 0 || vxi11::rpc::DecodeCall(buffer, static_cast<std::size_t>(n), call) !=
                        vxi11::rpc::CallDecode::Ok) {
        continue;
      }
      // The four zero bytes are one XDR integer, port 0, which is how a portmapper says that a
      // program is not registered.
      vxi11::Bytes reply = vxi11::rpc::EncodeSuccess(call.xid, {0, 0, 0, 0});
      vxi11::net::SendTo(socket_.get(), reply.data(), reply.size(), from);
      ++answered_;
    }
  }

  vxi11::net::Socket socket_;
  bool ok_ = false;
  // Set by the test's thread and read by the serving thread; answered_ goes the other way. Both
  // are atomic because no lock guards them.
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

// A peer at a target address that never answers itself: every probe it gets is answered with
// the right xid from other addresses (on the same port) instead.
class ImpostorResponder {
 public:
  ImpostorResponder(const char* address, std::uint16_t port, std::vector<std::string> others)
      : socket_(testnet::BoundSocket(vxi11::net::SocketType::Datagram, address, port)) {
    ok_ = socket_.valid();
    for (const auto& other : others) {
      senders_.push_back(
          testnet::BoundSocket(vxi11::net::SocketType::Datagram, other.c_str(), port));
      // One socket that could not be bound makes ok() false for good, so a test does not run with
      // fewer senders than it asked for.
      ok_ = ok_ && senders_.back().valid();
    }
    // senders_ is complete before the thread starts and is not changed afterwards, so serve() can
    // walk it without a lock.
    thread_ = std::thread([this] { serve(); });
  }
  ~ImpostorResponder() {
    stop_ = true;
    thread_.join();
  }
  bool ok() const { return ok_; }
  int probes() const { return probes_; }

 private:
  void serve() {
    while (!stop_) {
      std::uint8_t buffer[512];
      sockaddr_in from{};
      const long n = ReceiveProbe(socket_.get(), buffer, sizeof buffer, from);
      vxi11::rpc::Call call;
      if (n <= 0 || vxi11::rpc::DecodeCall(buffer, static_cast<std::size_t>(n), call) !=
                        vxi11::rpc::CallDecode::Ok) {
        continue;
      }
      ++probes_;
      // The bytes 0x12 0x34 give port 4660, a plausible answer. With the right xid and a usable
      // port, only the sender's address tells the library to ignore the reply.
      const vxi11::Bytes reply = vxi11::rpc::EncodeSuccess(call.xid, {0, 0, 0x12, 0x34});
      // One probe brings one reply from each sender, 20 in the test below.
      for (const auto& sender : senders_) {
        vxi11::net::SendTo(sender.get(), reply.data(), reply.size(), from);
      }
    }
  }

  vxi11::net::Socket socket_;
  std::vector<vxi11::net::Socket> senders_;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<int> probes_{0};
  std::thread thread_;
};

std::unique_ptr<sim::UnitSimulator> StartUnit(const char* address, std::uint16_t portmapperPort,
                                              int rebootSilentMs = 300) {
  sim::UnitConfig config;
  config.bindAddress = address;
  config.portmapperPort = portmapperPort;
  config.rebootSilentMs = rebootSilentMs;
  auto unit = std::make_unique<sim::UnitSimulator>(config);
  // EXPECT_TRUE is used because the fatal ASSERT_TRUE works only in functions returning void. The
  // unit is therefore returned even if it did not start.
  EXPECT_TRUE(unit->start()) << unit->lastError();
  return unit;
}

vxi11::Config DiscoveryConfig(std::vector<std::string> targets, std::uint16_t port) {
  vxi11::Config config;
  config.discoveryTargets = std::move(targets);
  config.discoveryPort = port;
  // The search and the later link calls both have to reach the simulated portmapper, hence the
  // same port twice.
  config.portmapperPort = port;
  config.discoverySilenceMs = 300;
  config.discoveryMaxMs = 1500;
  config.connectTimeoutMs = 1000;
  config.ioTimeoutMs = 1000;
  config.callMarginMs = 300;
  return config;
}

TEST(LibraryDiscovery, FindsOneUnitAndWritesItsAddressNulClosed) {
  auto unit = StartUnit("127.0.0.1", 0);
  vxi11::Library library(DiscoveryConfig({"127.0.0.1"}, unit->portmapperPort()));
  std::string buffer(100, ' ');
  EXPECT_EQ(library.findVXIserver(0, buffer), 1);
  // The explicit length keeps the NUL in the expected text: nine characters of address and the NUL
  // make 10, and the other 90 of the buffer stay blank.
  EXPECT_EQ(buffer.substr(0, 10), std::string("127.0.0.1\0", 10));
  EXPECT_EQ(buffer.substr(10), std::string(90, ' '));
  EXPECT_EQ(library.findVXIserver(1, buffer), vxi11::kDiscoveryFailed);

  // A buffer too short for the address gets it cut, still NUL-closed.
  std::string small(5, ' ');
  EXPECT_EQ(library.findVXIserver(0, small), 1);
  EXPECT_EQ(small, std::string("127.\0", 5));
}

TEST(LibraryDiscovery, FindsThreeUnitsAndIgnoresAPortmapperWithoutTheProgram) {
  SKIP_UNLESS_LOOPBACK_ADDRESSES_SHARE_UDP_PORTS();
  auto first = StartUnit("127.0.0.2", 0);
  const std::uint16_t port = first->portmapperPort();
  auto second = StartUnit("127.0.0.3", port);
  auto third = StartUnit("127.0.0.4", port);
  // Repeated replies from one address must count once, so the search below still finds 3 units.
  second->setDuplicateDiscoveryReplies(3);
  PortZeroResponder plain("127.0.0.5", port);
  ASSERT_TRUE(plain.ok());

  vxi11::Library library(
      DiscoveryConfig({"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}, port));
  std::string buffer(100, ' ');
  ASSERT_EQ(library.findVXIserver(0, buffer), 3);
  std::vector<std::string> found = {buffer.substr(0, buffer.find('\0'))};
  for (int i = 1; i < 3; ++i) {
    ASSERT_EQ(library.findVXIserver(i, buffer), 0);
    found.push_back(buffer.substr(0, buffer.find('\0')));
  }
  // The units may answer in any order.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
  // Shows that the plain portmapper was asked and did answer, so its absence from the list is not
  // due to a lost probe.
  EXPECT_GE(plain.answered(), 1);
  EXPECT_EQ(library.findVXIserver(3, buffer), vxi11::kDiscoveryFailed);
}

TEST(LibraryDiscovery, StopsEarlyWhenEveryUnicastTargetAnswered) {
  auto unit = StartUnit("127.0.0.1", 0);
  vxi11::Config config = DiscoveryConfig({"127.0.0.1"}, unit->portmapperPort());
  // With a silence of 2000 ms, an end before 1500 ms can only mean that the search stopped once
  // its one target had answered.
  config.discoverySilenceMs = 2000;
  config.discoveryMaxMs = 3000;
  vxi11::Library library(config);
  std::string buffer(100, ' ');
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(library.findVXIserver(0, buffer), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST(LibraryDiscovery, ASearchToGivenAddressesListsOnlyThoseAddresses) {
  SKIP_UNLESS_LOOPBACK_ADDRESSES_SHARE_UDP_PORTS();
  auto unit = StartUnit("127.0.0.2", 0);
  const std::uint16_t port = unit->portmapperPort();
  std::vector<std::string> others;
  for (int i = 10; i < 30; ++i) others.push_back("127.0.0." + std::to_string(i));
  ImpostorResponder impostor("127.0.0.5", port, others);
  ASSERT_TRUE(impostor.ok());

  vxi11::Config config = DiscoveryConfig({"127.0.0.2", "127.0.0.5"}, port);
  vxi11::Library library(config);
  std::string buffer(100, ' ');
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(library.findVXIserver(0, buffer), 1);
  // The target that never answered keeps the search to its silence, not to its longest time.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(config.discoveryMaxMs));
  EXPECT_EQ(buffer.substr(0, buffer.find('\0')), "127.0.0.2");
  // Without this a search that never reached the impostor would pass as well.
  EXPECT_GE(impostor.probes(), 1);
}

TEST(LibraryDiscovery, AFailedSearchLeavesNoServersOfTheLastOne) {
  SKIP_UNLESS_LOOPBACK_ADDRESSES_SHARE_UDP_PORTS();
  auto first = StartUnit("127.0.0.2", 0);
  auto second = StartUnit("127.0.0.3", first->portmapperPort());
  vxi11::Config config = DiscoveryConfig({"127.0.0.2", "127.0.0.3"}, first->portmapperPort());
  vxi11::Library library(config);
  std::string buffer(100, ' ');
  ASSERT_EQ(library.findVXIserver(0, buffer), 2);

  // This text is no address, so the search itself fails, which differs from a search that ends
  // with 0 units.
  config.discoveryTargets = {"not an address"};
  library.setConfig(config);
  buffer.assign(100, ' ');
  EXPECT_EQ(library.findVXIserver(0, buffer), vxi11::kDiscoveryFailed);
  // Index 1 was valid after the first search, which found 2 units; the failed search must have
  // emptied that list.
  EXPECT_EQ(library.findVXIserver(1, buffer), vxi11::kDiscoveryFailed);
  EXPECT_EQ(buffer, std::string(100, ' '));
}

TEST(LibraryDiscovery, NoAnswerIsZeroServersAndTheBufferStays) {
  auto unit = StartUnit("127.0.0.1", 0);
  unit->setPortmapperSilent(true);
  vxi11::Library library(DiscoveryConfig({"127.0.0.1"}, unit->portmapperPort()));
  std::string buffer(100, ' ');
  // A valid target that stays silent gives 0, not kDiscoveryFailed.
  EXPECT_EQ(library.findVXIserver(0, buffer), 0);
  EXPECT_EQ(buffer, std::string(100, ' '));
}

TEST(LibraryDiscovery, RoutedAddressIsFoundUnderItsTextAndLinked) {
  auto unit = StartUnit("127.0.0.1", 0);
  vxi11::Config config = DiscoveryConfig({}, 0);
  config.routes = {vxi11::Route{"192.168.0.254", "127.0.0.1", unit->portmapperPort(), 0}};
  vxi11::Library library(config);
  std::string buffer(100, ' ');
  ASSERT_EQ(library.findVXIserver(0, buffer), 1);
  EXPECT_EQ(buffer.substr(0, buffer.find('\0')), "192.168.0.254");

  std::int32_t interfaceLink = 0;
  std::int32_t deviceLink = 0;
  ASSERT_EQ(library.create_link("192.168.0.254", 0, 0, 0, interfaceLink), 0);
  std::string name(10, ' ');
  ASSERT_EQ(library.interface_name(0, name), 0);
  EXPECT_NE(name.find("inst"), std::string::npos);
  ASSERT_EQ(library.create_link("inst0", 0, 0, 0, deviceLink), 0);
  // Two create_link() calls succeeded, but only the one for "inst0" opens a link on the unit.
  EXPECT_EQ(unit->snapshot().openLinks, 1u);
}

}  // namespace

namespace {

// Broadcasts only inside a private network namespace holding only loopback (see the
// vxi11_broadcast_discovery test in CMakeLists.txt); skipped anywhere else.
TEST(LibraryBroadcastDiscovery, LoopbackBroadcastFindsTheUnit) {
  if (std::getenv("VXI11_PRIVATE_NETNS") == nullptr) GTEST_SKIP() << "needs a private netns";
  auto unit = StartUnit("0.0.0.0", 0);
  vxi11::Library library(DiscoveryConfig({"127.255.255.255"}, unit->portmapperPort()));
  std::string buffer(100, ' ');
  ASSERT_EQ(library.findVXIserver(0, buffer), 1);
  EXPECT_EQ(buffer.substr(0, buffer.find('\0')), "127.0.0.1");
}

// Units bound to one address each, all on port 111 as real units are, still hear the broadcast
// of their network.
TEST(LibraryBroadcastDiscovery, UnitsBoundToTheirOwnAddressesHearTheNetworkBroadcast) {
  if (std::getenv("VXI11_PRIVATE_NETNS") == nullptr) GTEST_SKIP() << "needs a private netns";
  auto first = StartUnit("127.0.0.2", 111);
  auto second = StartUnit("127.0.0.3", 111);
  auto third = StartUnit("127.0.0.4", 111);
  vxi11::Library library(DiscoveryConfig({"127.255.255.255"}, 111));
  std::string buffer(100, ' ');
  // A single broadcast target brings three answers, so the search may not stop at the first one.
  ASSERT_EQ(library.findVXIserver(0, buffer), 3);
  std::vector<std::string> found = {buffer.substr(0, buffer.find('\0'))};
  for (int i = 1; i < 3; ++i) {
    ASSERT_EQ(library.findVXIserver(i, buffer), 0);
    found.push_back(buffer.substr(0, buffer.find('\0')));
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
}

}  // namespace
