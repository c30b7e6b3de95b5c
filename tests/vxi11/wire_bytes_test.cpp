// What the library puts on the wire, byte for byte, against calls written out by hand from the
// ONC RPC (RFC 5531: messages and record marking), portmapper (RFC 1833), XDR (RFC 4506) and
// VXI-11 definitions and from docs/unit-service-protocol.md; and the library reading replies
// written out the same way. The peer here parses nothing with the library's code.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScratchFolder.h"
#include "TestSockets.h"
#include "vxi11/Library.h"
#include "vxi11/socket_util.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Words(std::initializer_list<std::uint32_t> words) {
  Bytes out;
  for (const std::uint32_t w : words) {
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<std::uint8_t>(w >> shift));
  }
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Text(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::uint32_t WordAt(const Bytes& bytes, std::size_t index) {
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < 4; ++i) w = w << 8 | bytes.at(index * 4 + i);
  return w;
}

// A TCP peer on 127.0.0.1 for any number of connections at once. Each call record it gets is
// kept as it arrived (mark included) and answered with the next scripted reply, whose first
// word (the xid) is taken from the call.
class RecordingPeer {
 public:
  RecordingPeer() {
    listener_ = testnet::BoundSocket(vxi11::net::SocketType::Stream, "127.0.0.1");
    port_ = vxi11::net::BoundPort(listener_.get());
    thread_ = std::thread([this] { serve(); });
  }
  ~RecordingPeer() {
    stop_ = true;
    thread_.join();
  }
  std::uint16_t port() const { return port_; }
  void setReplies(const std::vector<Bytes>& replies) {
    std::lock_guard<std::mutex> lock(mu_);
    replies_.assign(replies.begin(), replies.end());
  }
  std::vector<Bytes> calls() {
    std::lock_guard<std::mutex> lock(mu_);
    return calls_;
  }

 private:
  struct Connection {
    vxi11::net::Socket socket;
    Bytes pending;
  };

  void serve() {
    std::vector<Connection> connections;
    while (!stop_) {
      std::vector<vxi11::net::PollEntry> polled{{listener_.get(), true, false, false}};
      for (const auto& c : connections) polled.push_back({c.socket.get(), true, false, false});
      if (vxi11::net::Poll(polled.data(), polled.size(), 20) <= 0) continue;
      if (polled[0].ready) {
        vxi11::net::Socket accepted = vxi11::net::Accept(listener_.get());
        if (accepted.valid()) connections.push_back({std::move(accepted), {}});
      }
      for (std::size_t i = 1; i < polled.size(); ++i) {
        if (polled[i].ready) receive(connections[i - 1]);
      }
    }
  }

  void receive(Connection& c) {
    std::uint8_t chunk[65536];
    const long n =
        vxi11::net::Receive(c.socket.get(), chunk, sizeof chunk, vxi11::net::ReceiveMode::NoWait);
    if (n <= 0) return;
    c.pending.insert(c.pending.end(), chunk, chunk + n);
    // Single-fragment records, as the library sends them.
    while (c.pending.size() >= 4) {
      const std::size_t length = WordAt(c.pending, 0) & 0x7fffffffu;
      if (c.pending.size() < 4 + length) return;
      Bytes call(c.pending.begin(), c.pending.begin() + 4 + length);
      c.pending.erase(c.pending.begin(), c.pending.begin() + 4 + length);
      Bytes reply;
      {
        std::lock_guard<std::mutex> lock(mu_);
        calls_.push_back(call);
        if (replies_.empty()) continue;
        reply = replies_.front();
        replies_.pop_front();
      }
      std::copy(call.begin() + 4, call.begin() + 8, reply.begin());  // the call's xid
      const Bytes framed = Words({0x80000000u | static_cast<std::uint32_t>(reply.size())}) + reply;
      testnet::SendAll(c.socket.get(), framed);
    }
  }

  std::mutex mu_;
  std::deque<Bytes> replies_;
  std::vector<Bytes> calls_;
  vxi11::net::Socket listener_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

constexpr std::uint32_t kCore = 0x000607af;
constexpr std::uint32_t kService = 0x20062100;
constexpr int kIoTimeoutMs = 3000;

// Call header after the mark, with the xid left 0: CALL (0), RPC version 2, program, version,
// procedure, credential and verifier AUTH_NONE with no body.
Bytes CallHeader(std::uint32_t prog, std::uint32_t vers, std::uint32_t proc) {
  return Words({0, 0, 2, prog, vers, proc, 0, 0, 0, 0});
}

// Accepted SUCCESS reply header; the peer puts the xid in.
Bytes ReplyHeader() {
  return Words({0, 1, 0, 0, 0, 0});
}

// Compares a call with what it should be, where the words at `free` (counted from the mark)
// may hold any value; they are returned in order.
std::vector<std::uint32_t> ExpectCall(const Bytes& actual, Bytes expected,
                                      std::initializer_list<std::size_t> free) {
  std::vector<std::uint32_t> values;
  for (const std::size_t word : free) {
    if (actual.size() < (word + 1) * 4 || expected.size() < (word + 1) * 4) break;
    values.push_back(WordAt(actual, word));
    std::copy(actual.begin() + word * 4, actual.begin() + word * 4 + 4,
              expected.begin() + word * 4);
  }
  EXPECT_EQ(actual, expected);
  return values;
}

TEST(LibraryWireBytes, LinkWriteReadAndDestroy) {
  RecordingPeer peer;
  peer.setReplies({
      // create_link: error 0, lid 205, abortPort 58625, maxRecvSize 1024.
      ReplyHeader() + Words({0, 205, 58625, 1024}),
      // device_write: error 0, size 5.
      ReplyHeader() + Words({0, 5}),
      // device_read: error 0, reason END, "my instrument zero" (18 bytes, 2 pad).
      ReplyHeader() + Words({0, 4, 18}) + Text("my instrument zero") + Bytes(2, 0),
      // destroy_link: error 0.
      ReplyHeader() + Words({0}),
  });
  vxi11::Config config;
  config.portmapperPort = peer.port();
  config.ioTimeoutMs = kIoTimeoutMs;
  // The route names the core port, so the core channel's calls come first.
  config.routes = {vxi11::Route{"unit", "127.0.0.1", peer.port(), peer.port()}};
  vxi11::Library library(config);
  std::int32_t connection = 0;
  std::int32_t link = 0;
  ASSERT_EQ(library.create_link("unit", 0, 0, 0, connection), 0);
  ASSERT_EQ(library.create_link("inst0", 0, 0, 0, link), 0);
  ASSERT_EQ(library.device_write(link, 8, "*IDN?"), 0);
  std::string buffer(100, ' ');
  std::int32_t size = 100;
  ASSERT_EQ(library.device_read(link, 128, buffer, size, '\n'), 0);
  EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(size)), "my instrument zero");
  ASSERT_EQ(library.disconnectEth488(), 0);

  const auto calls = peer.calls();
  ASSERT_EQ(calls.size(), 4u);
  // create_link: clientId (any), lockDevice false, lock_timeout 0, "inst0" (5 bytes, 3 pad).
  const auto create = ExpectCall(calls[0],
                                 Words({0x80000040}) + CallHeader(kCore, 1, 10) +
                                     Words({0, 0, 0, 5}) + Text("inst0") + Bytes(3, 0),
                                 {1, 11});
  // device_write: lid 205, io_timeout (what is left of the write's time-out), lock_timeout 0,
  // flags END (8), "*IDN?" (5 bytes, 3 pad).
  const auto write = ExpectCall(calls[1],
                                Words({0x80000044}) + CallHeader(kCore, 1, 11) +
                                    Words({205, 0, 0, 8, 5}) + Text("*IDN?") + Bytes(3, 0),
                                {1, 12});
  // device_read: lid 205, requestSize 100 (the buffer), io_timeout, lock_timeout 0, flags
  // termchrset (128), termChar line feed.
  const auto read = ExpectCall(
      calls[2], Words({0x80000040}) + CallHeader(kCore, 1, 12) + Words({205, 100, 0, 0, 128, 10}),
      {1, 13});
  // destroy_link: lid 205.
  ExpectCall(calls[3], Words({0x8000002c}) + CallHeader(kCore, 1, 23) + Words({205}), {1});
  ASSERT_EQ(write.size(), 2u);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_NE(create[0], write[0]);  // each call its own xid
  for (const std::uint32_t ioTimeout : {write[1], read[1]}) {
    EXPECT_LE(ioTimeout, static_cast<std::uint32_t>(kIoTimeoutMs));
    EXPECT_GT(ioTimeout, static_cast<std::uint32_t>(kIoTimeoutMs - 1000));
  }
}

TEST(LibraryWireBytes, PortmapperAndServiceProgramCalls) {
  const ScratchFolder scratch("vxi11-wire");
  ASSERT_TRUE(scratch.valid());
  const std::string folder = scratch.path();
  std::ofstream(folder + "/a.htm", std::ios::binary) << "abc";

  // One peer is portmapper, core channel and service program at once.
  RecordingPeer peer;
  const Bytes ok = ReplyHeader() + Words({0});
  const Bytes port = ReplyHeader() + Words({peer.port()});
  peer.setReplies({port, port, ok, ok, ok, ok});
  vxi11::Config config;
  config.portmapperPort = peer.port();
  config.ioTimeoutMs = kIoTimeoutMs;
  config.fileFolder = folder;
  vxi11::Library library(config);
  std::int32_t connection = 0;
  ASSERT_EQ(library.create_link("127.0.0.1", 0, 0, 0, connection), 0);
  std::string mac = "00-0d-3f-aa-bb-cc";
  ASSERT_EQ(library.mac_address(1, mac), 0);
  std::string pages = "a.htm";
  ASSERT_EQ(library.flash_webservice(pages), 0);

  const auto calls = peer.calls();
  ASSERT_EQ(calls.size(), 6u);
  // GETPORT (portmapper 100000, version 2, procedure 3): mapping {program, 1, TCP (6), 0}.
  ExpectCall(calls[0], Words({0x80000038}) + CallHeader(100000, 2, 3) + Words({kCore, 1, 6, 0}),
             {1});
  ExpectCall(calls[1], Words({0x80000038}) + CallHeader(100000, 2, 3) + Words({kService, 1, 6, 0}),
             {1});
  // SET_MAC: the text upper-cased (17 bytes, 3 pad).
  ExpectCall(calls[2],
             Words({0x80000040}) + CallHeader(kService, 1, 3) + Words({17}) +
                 Text("00-0D-3F-AA-BB-CC") + Bytes(3, 0),
             {1});
  // TRANSFER_BEGIN: target 1000 (a web page), name "a.htm" (5 bytes, 3 pad), length 3.
  ExpectCall(calls[3],
             Words({0x8000003c}) + CallHeader(kService, 1, 4) + Words({1000, 5}) + Text("a.htm") +
                 Bytes(3, 0) + Words({3}),
             {1});
  // TRANSFER_DATA: offset 0, data "abc" (1 pad).
  ExpectCall(
      calls[4],
      Words({0x80000034}) + CallHeader(kService, 1, 5) + Words({0, 3}) + Text("abc") + Bytes(1, 0),
      {1});
  // TRANSFER_END: the CRC-32 of "abc".
  ExpectCall(calls[5], Words({0x8000002c}) + CallHeader(kService, 1, 6) + Words({0x352441c2}), {1});
}

}  // namespace
