#include "WireClient.h"

#include <sys/socket.h>

#include "vxi11/record_marking.h"

namespace sim::test {

namespace net = vxi11::net;

WireClient::WireClient(const std::string& host, std::uint16_t port) {
  in_addr address{};
  if (!net::ParseIPv4(host, address)) return;
  net::ConnectTcp(net::MakeAddress(address, port), kWireTimeoutMs, fd_);
}

vxi11::Bytes CallMessage(std::uint32_t xid, std::uint32_t prog, std::uint32_t vers,
                         std::uint32_t proc, const vxi11::Bytes& args) {
  vxi11::XdrWriter out;
  vxi11::rpc::EncodeCallHeader(out, xid, prog, vers, proc);
  vxi11::Bytes message = out.take();
  message.insert(message.end(), args.begin(), args.end());
  return message;
}

std::optional<vxi11::Bytes> WireClient::call(std::uint32_t prog, std::uint32_t vers,
                                             std::uint32_t proc, const vxi11::Bytes& args) {
  ++lastXid_;
  const auto deadline = net::DeadlineIn(kWireTimeoutMs);
  if (vxi11::rm::WriteRecord(fd_.get(), CallMessage(lastXid_, prog, vers, proc, args), deadline) !=
      vxi11::rm::IoStatus::Ok) {
    return std::nullopt;
  }
  vxi11::Bytes reply;
  if (vxi11::rm::ReadRecord(fd_.get(), reply, 1 << 20, deadline) != vxi11::rm::IoStatus::Ok) {
    return std::nullopt;
  }
  return reply;
}

bool WireClient::closedByPeer() {
  const auto deadline = net::DeadlineIn(kWireTimeoutMs);
  std::uint8_t byte = 0;
  while (net::WaitReadable(fd_.get(), deadline) == net::WaitResult::Ready) {
    const ssize_t n = ::recv(fd_.get(), &byte, 1, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  }
  return false;
}

std::vector<vxi11::Bytes> UdpCall(const std::string& host, std::uint16_t port,
                                  const vxi11::Bytes& call, int windowMs) {
  std::vector<vxi11::Bytes> replies;
  in_addr address{};
  if (!net::ParseIPv4(host, address)) return replies;
  net::Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const sockaddr_in to = net::MakeAddress(address, port);
  ::sendto(fd.get(), call.data(), call.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
  const auto deadline = net::DeadlineIn(windowMs);
  while (net::WaitReadable(fd.get(), deadline) == net::WaitResult::Ready) {
    vxi11::Bytes datagram(8192);
    const ssize_t n = ::recv(fd.get(), datagram.data(), datagram.size(), 0);
    if (n <= 0) break;
    datagram.resize(static_cast<std::size_t>(n));
    replies.push_back(std::move(datagram));
  }
  return replies;
}

}  // namespace sim::test
