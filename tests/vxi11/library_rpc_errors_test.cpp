/*
 * Runs a one-connection-at-a-time fake portmapper against the real client library and checks which
 * result code each kind of portmapper answer produces. A background thread accepts a connection,
 * reads one call record, passes its xid to the case's answer function and writes back the bytes it
 * returns. The table pairs such functions with the expected code, and the loop gives each row its
 * own peer and its own library, so no state passes from one case to the next.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "TestSockets.h"
#include "vxi11/Library.h"
#include "vxi11/record_marking.h"
#include "vxi11/rpc.h"
#include "vxi11/socket_util.h"

namespace {

// A TCP peer on 127.0.0.1 that answers each call record with whatever `answer` makes of its xid
// (nothing: it closes the connection).
class ScriptedPeer {
 public:
  explicit ScriptedPeer(std::function<vxi11::Bytes(std::uint32_t xid)> answer)
      : answer_(std::move(answer)) {
    listener_ = testnet::BoundSocket(vxi11::net::SocketType::Stream, "127.0.0.1");
    port_ = vxi11::net::BoundPort(listener_.get());
    // Started last, once the listener is bound and the port known, because serve() uses the
    // listener at once.
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedPeer() {
    // The flag is looked at between connections, so the join may wait for an accept or a record
    // read to reach its time limit.
    stop_ = true;
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      vxi11::net::Socket connection = testnet::AcceptWithin(listener_.get(), 20);
      if (!connection.valid()) continue;
      vxi11::Bytes call;
      if (vxi11::rm::ReadRecord(connection.get(), call, 4096, vxi11::net::DeadlineIn(2000)) !=
          vxi11::rm::IoStatus::Ok) {
        continue;
      }
      vxi11::rpc::Call header;
      vxi11::rpc::DecodeCall(call, header);
      const vxi11::Bytes reply = answer_(header.xid);
      // An empty reply writes nothing, and the socket closes as it leaves scope at the end of this
      // pass. The "closed" case gets its lost connection this way.
      if (!reply.empty()) {
        vxi11::rm::WriteRecord(connection.get(), reply, vxi11::net::DeadlineIn(2000));
        // Like a server that goes on serving: the connection stays until the client ends it.
        vxi11::rm::ReadRecord(connection.get(), call, 4096, vxi11::net::DeadlineIn(2000));
      }
    }
  }

  std::function<vxi11::Bytes(std::uint32_t)> answer_;
  vxi11::net::Socket listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct PortmapperAnswer {
  const char* name;
  std::function<vxi11::Bytes(std::uint32_t)> answer;
  std::int32_t result;
};

using vxi11::rpc::AcceptStat;

TEST(LibraryRpcErrors, EachPortmapperAnswerHasItsOwnResult) {
  const PortmapperAnswer cases[] = {
      {"port 0",
       [](std::uint32_t x) {
         return vxi11::rpc::EncodeSuccess(x, {0, 0, 0, 0});
       },
       vxi11::kServiceNotRegistered},
      {"port above 65535",
       [](std::uint32_t x) {
         // Big-endian 00 01 00 00 is 65536, the first value that no longer fits a 16-bit port.
         return vxi11::rpc::EncodeSuccess(x, {0, 1, 0, 0});
       },
       vxi11::kProtocolError},
      {"prog unavail",
       [](std::uint32_t x) { return vxi11::rpc::EncodeAccepted(x, AcceptStat::ProgUnavail); },
       vxi11::kRpcProgUnavail},
      {"prog mismatch", [](std::uint32_t x) { return vxi11::rpc::EncodeProgMismatch(x, 3, 4); },
       vxi11::kRpcProgMismatch},
      {"proc unavail",
       [](std::uint32_t x) { return vxi11::rpc::EncodeAccepted(x, AcceptStat::ProcUnavail); },
       vxi11::kRpcProcUnavail},
      {"garbage args",
       [](std::uint32_t x) { return vxi11::rpc::EncodeAccepted(x, AcceptStat::GarbageArgs); },
       vxi11::kRpcGarbageArgs},
      {"system err",
       [](std::uint32_t x) { return vxi11::rpc::EncodeAccepted(x, AcceptStat::SystemErr); },
       vxi11::kRpcSystemErr},
      {"rpc mismatch", [](std::uint32_t x) { return vxi11::rpc::EncodeRpcMismatch(x, 2, 2); },
       vxi11::kRpcMismatch},
      {"auth error", [](std::uint32_t x) { return vxi11::rpc::EncodeAuthError(x, 1); },
       vxi11::kRpcAuthError},
      {"reply to another call",
       [](std::uint32_t x) {
         // The port here is 1024, a valid one, so the wrong xid alone must cause the refusal.
         return vxi11::rpc::EncodeSuccess(x + 1, {0, 0, 4, 0});
       },
       vxi11::kProtocolError},
      {"result cut",
       [](std::uint32_t x) {
         // Two bytes where the port needs a four-byte word.
         return vxi11::rpc::EncodeSuccess(x, {0, 0});
       },
       vxi11::kProtocolError},
      {"closed", [](std::uint32_t) { return vxi11::Bytes{}; }, vxi11::kConnectionLost},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPeer portmapper(c.answer);
    vxi11::Config config;
    config.portmapperPort = portmapper.port();
    config.connectTimeoutMs = 1000;
    config.ioTimeoutMs = 1000;
    config.callMarginMs = 300;
    vxi11::Library library(config);
    std::int32_t id = 0;
    EXPECT_EQ(library.create_link("127.0.0.1", 0, 0, 0, id), c.result);
    // A failed link must leave no half-open connection behind: a device name given right
    // afterwards still finds the library unconnected.
    EXPECT_EQ(library.create_link("inst0", 0, 0, 0, id), vxi11::kNotConnected);
  }
}

}  // namespace
