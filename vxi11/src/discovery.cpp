/*
 * Finds servers by sending one portmapper GETPORT query for the VXI-11 core program to each target
 * over a single UDP socket, then collecting the senders that answer with a usable port. The query
 * is repeated at most once. Collection ends at the overall time limit, after a stretch of silence,
 * or as soon as every target has answered when none needed a broadcast.
 */
#include "discovery.h"

#include <algorithm>

#include "rpc_channel.h"
#include "vxi11/Result.h"
#include "vxi11/messages.h"
#include "vxi11/protocol.h"
#include "vxi11/rpc.h"
#include "vxi11/socket_util.h"

namespace vxi11 {

namespace {

// A GETPORT reply is 28 bytes; anything much larger is not one.
constexpr std::size_t kMaxDatagramBytes = 1500;

// Both sides are in network byte order, so equality needs no conversion.
bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

struct Probe {
  // Points into the caller's target list, which must outlive the probe.
  const DiscoveryTarget* target;
  bool unicast = true;  // sent without SO_BROADCAST
  bool answered = false;
};

// Sends without SO_BROADCAST first; only a target the kernel treats as a broadcast address
// (EACCES) gets the socket option.
bool SendProbe(net::SocketHandle socket, Probe& probe, const Bytes& message,
               bool& broadcastEnabled) {
  for (;;) {
    const long n = net::SendTo(socket, message.data(), message.size(), probe.target->endpoint);
    if (n >= 0) return true;
    const net::SocketError error = net::LastSocketError();
    if (error == net::SocketError::Interrupted) continue;
    // The option belongs to the shared socket, so later broadcast targets succeed at the first try
    // and keep unicast true. One cleared flag is enough, since Discover() only asks whether all
    // are unicast.
    if (error == net::SocketError::NotPermitted && !broadcastEnabled) {
      if (!net::SetBroadcast(socket)) return false;
      broadcastEnabled = true;
      probe.unicast = false;
      continue;
    }
    if (error == net::SocketError::NotPermitted) probe.unicast = false;
    return false;
  }
}

}  // namespace

std::int32_t Discover(const std::vector<DiscoveryTarget>& targets, const DiscoveryTiming& timing,
                      std::vector<std::string>& found) {
  found.clear();
  net::Socket socket = net::OpenSocket(net::SocketType::Datagram, true);
  if (!socket.valid()) return kDiscoveryFailed;

  // One id serves all targets and the repeat, so a late answer to the first round still matches.
  const std::uint32_t xid = RandomXid();
  XdrWriter writer;
  rpc::EncodeCallHeader(writer, xid, pmap::kProgram, pmap::kVersion, pmap::kProcGetPort);
  Encode(writer, PmapMapping{core::kProgram, core::kVersion, pmap::kProtTcp, 0});
  const Bytes message = writer.take();

  std::vector<Probe> probes;
  for (const auto& target : targets) probes.push_back(Probe{&target});
  bool broadcastEnabled = false;
  auto sendAll = [&] {
    bool any = false;
    // SendProbe() stands left of the "or", so an earlier success does not skip the remaining
    // targets.
    for (auto& probe : probes)
      any = SendProbe(socket.get(), probe, message, broadcastEnabled) || any;
    return any;
  };
  // A target that cannot be reached at all (no route) does not stop the others.
  if (!sendAll() && !probes.empty()) return kDiscoveryFailed;

  const net::Deadline end = net::DeadlineIn(timing.maxMs);
  net::Deadline resendAt = net::DeadlineIn(timing.resendMs);
  bool resent = false;
  net::Deadline silenceEnd = net::DeadlineIn(timing.silenceMs);
  // Taken after the first round, because sending is what clears the unicast flags.
  const bool allUnicast =
      std::all_of(probes.begin(), probes.end(), [](const Probe& p) { return p.unicast; });

  for (;;) {
    // With no targets both tests hold at once, and the result is success with an empty list.
    if (allUnicast &&
        std::all_of(probes.begin(), probes.end(), [](const Probe& p) { return p.answered; })) {
      break;
    }
    net::Deadline waitUntil = std::min(end, silenceEnd);
    if (!resent) waitUntil = std::min(waitUntil, resendAt);
    net::WaitResult waited = net::WaitReadable(socket.get(), waitUntil);
    if (waited == net::WaitResult::Error) return kDiscoveryFailed;
    if (waited == net::WaitResult::Timeout) {
      const auto now = net::Clock::now();
      if (now >= end || now >= silenceEnd) break;
      if (!resent && now >= resendAt) {
        sendAll();
        resent = true;
        // Gives the repeat a full silence period. With resendMs 300 and silenceMs 500, the end
        // moves from 500 to 800 ms after the start if nothing has answered.
        silenceEnd = std::max(silenceEnd, net::DeadlineIn(timing.silenceMs));
      }
      continue;
    }
    std::uint8_t datagram[kMaxDatagramBytes];
    sockaddr_in source{};
    const long n = net::ReceiveFrom(socket.get(), datagram, sizeof datagram, source);
    if (n < 0) {
      switch (net::LastSocketError()) {
        case net::SocketError::WouldBlock:
        case net::SocketError::Interrupted:
        case net::SocketError::Refused:   // an ICMP answer to a unicast probe
        case net::SocketError::TooLarge:  // not a GETPORT reply
          continue;
        default:
          return kDiscoveryFailed;
      }
    }
    rpc::Reply reply = rpc::DecodeReply(datagram, static_cast<std::size_t>(n), xid);
    if (reply.status != rpc::ReplyStatus::Success) continue;
    XdrReader in(datagram + reply.resultsOffset, static_cast<std::size_t>(n) - reply.resultsOffset);
    std::uint32_t port = 0;
    // Port 0 is the portmapper's way of saying that the program is not registered.
    if (!in.u32(port) || port == 0 || port > 0xffff) continue;

    std::string name = net::FormatIPv4(source.sin_addr);
    bool asked = false;
    for (auto& probe : probes) {
      if (SameEndpoint(probe.target->endpoint, source)) {
        asked = true;
        // No break here: targets that share an endpoint are all marked, or the early end would
        // never come.
        probe.answered = true;
        if (!probe.target->reportAs.empty()) name = probe.target->reportAs;
      }
    }
    // Without a broadcast only the addresses asked can answer; anyone else that sends a
    // matching reply is not a server that was found.
    if (allUnicast && !asked) continue;
    // A server may answer both rounds or several targets, but its name is listed once. Even a
    // repeated answer restarts the silence period.
    if (std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
    silenceEnd = net::DeadlineIn(timing.silenceMs);
  }
  return kSuccess;
}

}  // namespace vxi11
