#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <thread>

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
    in_addr host{};
    vxi11::net::ParseIPv4("127.0.0.1", host);
    listener_.reset(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = vxi11::net::MakeAddress(host, 0);
    socklen_t length = sizeof address;
    ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_.get(), 4);
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedPeer() {
    stop_ = true;
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_.get(), POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      vxi11::net::Fd connection(::accept(listener_.get(), nullptr, nullptr));
      vxi11::Bytes call;
      if (vxi11::rm::ReadRecord(connection.get(), call, 4096, vxi11::net::DeadlineIn(2000)) !=
          vxi11::rm::IoStatus::Ok) {
        continue;
      }
      vxi11::rpc::Call header;
      vxi11::rpc::DecodeCall(call, header);
      const vxi11::Bytes reply = answer_(header.xid);
      if (!reply.empty()) {
        vxi11::rm::WriteRecord(connection.get(), reply, vxi11::net::DeadlineIn(2000));
        // Like a server that goes on serving: the connection stays until the client ends it.
        vxi11::rm::ReadRecord(connection.get(), call, 4096, vxi11::net::DeadlineIn(2000));
      }
    }
  }

  std::function<vxi11::Bytes(std::uint32_t)> answer_;
  vxi11::net::Fd listener_;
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
         return vxi11::rpc::EncodeSuccess(x + 1, {0, 0, 4, 0});
       },
       vxi11::kProtocolError},
      {"result cut",
       [](std::uint32_t x) {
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
    EXPECT_EQ(library.create_link("inst0", 0, 0, 0, id), vxi11::kNotConnected);
  }
}

}  // namespace
