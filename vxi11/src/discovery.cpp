#include "discovery.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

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

bool SameEndpoint(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

struct Probe {
  const DiscoveryTarget* target;
  bool unicast = true;  // sent without SO_BROADCAST
  bool answered = false;
};

// Sends without SO_BROADCAST first; only a target the kernel treats as a broadcast address
// (EACCES) gets the socket option.
bool SendProbe(int fd, Probe& probe, const Bytes& message, bool& broadcastEnabled) {
  for (;;) {
    ssize_t n = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(&probe.target->endpoint),
                         sizeof probe.target->endpoint);
    if (n >= 0) return true;
    if (errno == EINTR) continue;
    if (errno == EACCES && !broadcastEnabled) {
      int one = 1;
      if (::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0) return false;
      broadcastEnabled = true;
      probe.unicast = false;
      continue;
    }
    if (errno == EACCES) probe.unicast = false;
    return false;
  }
}

}  // namespace

std::vector<in_addr> InterfaceBroadcastAddresses() {
  std::vector<in_addr> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    if (!(it->ifa_flags & IFF_UP) || !(it->ifa_flags & IFF_BROADCAST)) continue;
    if (it->ifa_broadaddr == nullptr || it->ifa_broadaddr->sa_family != AF_INET) continue;
    in_addr address = reinterpret_cast<const sockaddr_in*>(it->ifa_broadaddr)->sin_addr;
    bool seen = std::any_of(out.begin(), out.end(),
                            [&](const in_addr& a) { return a.s_addr == address.s_addr; });
    if (!seen) out.push_back(address);
  }
  ::freeifaddrs(list);
  return out;
}

std::int32_t Discover(const std::vector<DiscoveryTarget>& targets, const DiscoveryTiming& timing,
                      std::vector<std::string>& found) {
  found.clear();
  net::Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return kDiscoveryFailed;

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
    for (auto& probe : probes) any = SendProbe(fd.get(), probe, message, broadcastEnabled) || any;
    return any;
  };
  // A target that cannot be reached at all (no route) does not stop the others.
  if (!sendAll() && !probes.empty()) return kDiscoveryFailed;

  const net::Deadline end = net::DeadlineIn(timing.maxMs);
  net::Deadline resendAt = net::DeadlineIn(timing.resendMs);
  bool resent = false;
  net::Deadline silenceEnd = net::DeadlineIn(timing.silenceMs);
  const bool allUnicast =
      std::all_of(probes.begin(), probes.end(), [](const Probe& p) { return p.unicast; });

  for (;;) {
    if (allUnicast &&
        std::all_of(probes.begin(), probes.end(), [](const Probe& p) { return p.answered; })) {
      break;
    }
    net::Deadline waitUntil = std::min(end, silenceEnd);
    if (!resent) waitUntil = std::min(waitUntil, resendAt);
    net::WaitResult waited = net::WaitReadable(fd.get(), waitUntil);
    if (waited == net::WaitResult::Error) return kDiscoveryFailed;
    if (waited == net::WaitResult::Timeout) {
      const auto now = net::Clock::now();
      if (now >= end || now >= silenceEnd) break;
      if (!resent && now >= resendAt) {
        sendAll();
        resent = true;
        silenceEnd = std::max(silenceEnd, net::DeadlineIn(timing.silenceMs));
      }
      continue;
    }
    std::uint8_t datagram[kMaxDatagramBytes];
    sockaddr_in source{};
    socklen_t sourceLength = sizeof source;
    ssize_t n = ::recvfrom(fd.get(), datagram, sizeof datagram, 0,
                           reinterpret_cast<sockaddr*>(&source), &sourceLength);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNREFUSED) {
        continue;  // ECONNREFUSED: an ICMP answer to a unicast probe
      }
      return kDiscoveryFailed;
    }
    rpc::Reply reply = rpc::DecodeReply(datagram, static_cast<std::size_t>(n), xid);
    if (reply.status != rpc::ReplyStatus::Success) continue;
    XdrReader in(datagram + reply.resultsOffset, static_cast<std::size_t>(n) - reply.resultsOffset);
    std::uint32_t port = 0;
    if (!in.u32(port) || port == 0 || port > 0xffff) continue;

    std::string name = net::FormatIPv4(source.sin_addr);
    bool asked = false;
    for (auto& probe : probes) {
      if (SameEndpoint(probe.target->endpoint, source)) {
        asked = true;
        probe.answered = true;
        if (!probe.target->reportAs.empty()) name = probe.target->reportAs;
      }
    }
    // Without a broadcast only the addresses asked can answer; anyone else that sends a
    // matching reply is not a server that was found.
    if (allUnicast && !asked) continue;
    if (std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
    silenceEnd = net::DeadlineIn(timing.silenceMs);
  }
  return kSuccess;
}

}  // namespace vxi11
