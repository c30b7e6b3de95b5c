#include "ServerSession.h"

#include <algorithm>
#include <chrono>

#include "CoreChannel.h"
#include "ServiceProgram.h"
#include "vxi11/big_endian.h"
#include "vxi11/protocol.h"
#include "vxi11/record_marking.h"
#include "vxi11/rpc.h"

namespace sim {
namespace {

using vxi11::Bytes;
using vxi11::net::Socket;
using vxi11::net::SocketHandle;
using vxi11::net::SocketType;
namespace net = vxi11::net;
namespace rpc = vxi11::rpc;

// Threads look at the closing flag this often while they wait for a peer.
constexpr int kPollSliceMs = 50;
// The longest a reply is held back for a client being cut (ChangeCut::HoldReply).
constexpr int kHeldReplyMs = 60000;
// A call record has this long to arrive in full once it has begun, a reply to leave.
constexpr int kRecordTimeoutMs = 10000;
constexpr int kReplyTimeoutMs = 10000;
// Largest call accepted: a transfer piece or a write far above maxRecvSize (refused with
// error 5, not by a dropped connection), plus headers.
constexpr std::size_t kMaxCallRecordBytes = vxi11::service::kMaxDataPieceBytes + 4096;
// The portmapper's and the abort channel's calls have fixed-size arguments: a header with both
// authenticators at their largest, and a mapping or a link id, fit.
constexpr std::size_t kMaxSmallCallBytes = 1024;
constexpr std::size_t kMaxDatagramBytes = 8192;
// Room for a burst of connects while the accept loops take them, so that none waits for a
// TCP retransmission.
constexpr int kListenBacklog = 1024;
// Accepted replies carry a 24-byte header before their results.
constexpr std::size_t kReplyHeaderBytes = 24;
constexpr int kRebindAttempts = 20;

// `use`: Shared for a UDP socket that other units' sockets may share (broadcast addresses).
bool Bind(Socket& socket, SocketType type, in_addr host, std::uint16_t port, std::string& error,
          net::PortUse use = net::PortUse::Exclusive) {
  socket = net::OpenSocket(type, false);
  if (!socket.valid()) {
    error = "socket: " + net::LastSocketErrorText();
    return false;
  }
  if (!net::Bind(socket.get(), type, net::MakeAddress(host, port), use) ||
      (type == SocketType::Stream && !net::Listen(socket.get(), kListenBacklog)) ||
      !net::SetBlocking(socket.get(), false)) {
    error = std::string("cannot bind ") + (type == SocketType::Stream ? "TCP " : "UDP ") +
            net::FormatIPv4(host) + ":" + std::to_string(port) + ": " + net::LastSocketErrorText();
    socket.reset();
    return false;
  }
  return true;
}

// A TCP listener on `wanted`, or on a fresh ephemeral port other than `avoid` when 0.
bool BindProgram(Socket& socket, in_addr host, std::uint16_t wanted, std::uint16_t avoid,
                 std::string& error) {
  for (int attempt = 0; attempt < kRebindAttempts; ++attempt) {
    if (!Bind(socket, SocketType::Stream, host, wanted, error)) return false;
    if (wanted != 0 || avoid == 0 || net::BoundPort(socket.get()) != avoid) return true;
  }
  error = "no new port";
  return false;
}

// When a silent connection is closed: see kIdleConnectionCloseMs and kLinkedIdleCloseMs.
class Silence {
 public:
  explicit Silence(const SharedUnit& unit) : unit_(unit) {}
  // A call that does something was answered.
  void called() { lastCall_ = net::Clock::now(); }
  // Until when a connection without a link may stay silent.
  net::Deadline unlinkedUntil() const {
    return lastCall_ + std::chrono::milliseconds(unit_.config.idleCloseMs);
  }
  bool over(bool holdsLink) const {
    const auto now = net::Clock::now();
    if (!holdsLink) return now >= unlinkedUntil();
    if (now - lastCall_ < std::chrono::milliseconds(unit_.config.linkedIdleCloseMs)) return false;
    std::lock_guard<std::mutex> lock(unit_.mu);
    return unit_.linkRefusedAt > lastCall_;
  }

 private:
  const SharedUnit& unit_;
  net::Clock::time_point lastCall_ = net::Clock::now();
};

}  // namespace

ServerSession::ServerSession(SharedUnit& unit, std::function<void()> requestReboot)
    : unit_(unit), requestReboot_(std::move(requestReboot)), refusals_(kMaxCallRecordBytes) {}

ServerSession::~ServerSession() {
  close();
}

ServerSession::Served::Served(SharedUnit& unit, Program served) : program(served) {
  if (program == Program::Core) core = std::make_unique<CoreChannel>(unit);
  if (program == Program::Service) service = std::make_unique<ServiceProgram>(unit);
}

ServerSession::Served::~Served() = default;

bool ServerSession::open(const SessionPorts& wanted, const ProgramPorts& avoid,
                         std::string& error) {
  in_addr host{};
  if (!net::ParseIPv4(unit_.config.bindAddress, host)) {
    error = "bad bind address " + unit_.config.bindAddress;
    return false;
  }
  // The portmapper takes the same number over TCP and UDP.
  bool mapped = false;
  for (int attempt = 0; attempt < kRebindAttempts && !mapped; ++attempt) {
    if (!Bind(portmapperTcp_, SocketType::Stream, host, wanted.portmapper, error)) return false;
    ports_.portmapper = net::BoundPort(portmapperTcp_.get());
    mapped = Bind(portmapperUdp_, SocketType::Datagram, host, ports_.portmapper, error);
    if (!mapped && wanted.portmapper != 0) return false;
  }
  const bool service = unit_.config.offersServiceProgram;
  if (!mapped || !bindBroadcastListeners(host, error) ||
      !BindProgram(core_, host, wanted.programs.core, avoid.core, error) ||
      !BindProgram(abort_, host, 0, avoid.abort, error) ||
      (service && !BindProgram(service_, host, wanted.programs.service, avoid.service, error))) {
    return false;
  }
  // Without a service program its port stays 0: the portmapper answers that it is not there.
  ports_.programs = {net::BoundPort(core_.get()), net::BoundPort(abort_.get()),
                     service ? net::BoundPort(service_.get()) : std::uint16_t{0}};
  {
    std::lock_guard<std::mutex> lock(unit_.mu);
    unit_.abortPort = ports_.programs.abort;
  }
  refusals_.start();
  loops_.emplace_back(&ServerSession::portmapperUdpLoop, this);
  listenersOpen_ = service ? 4 : 3;
  loops_.emplace_back(&ServerSession::acceptLoop, this, &portmapperTcp_, Program::Portmapper);
  loops_.emplace_back(&ServerSession::acceptLoop, this, &core_, Program::Core);
  loops_.emplace_back(&ServerSession::acceptLoop, this, &abort_, Program::Abort);
  if (service) loops_.emplace_back(&ServerSession::acceptLoop, this, &service_, Program::Service);
  return true;
}

bool ServerSession::bindBroadcastListeners(in_addr host, std::string& error) {
  for (const in_addr& address : net::BroadcastListenAddresses(host)) {
    Socket socket;
    if (!Bind(socket, SocketType::Datagram, address, ports_.portmapper, error,
              net::PortUse::Shared)) {
      return false;
    }
    broadcastUdp_.push_back(std::move(socket));
  }
  return true;
}

void ServerSession::close() {
  // Listeners are closed before any connection ends, so that a client that sees its connection
  // close finds the unit gone. Where the system can shut a listener down, it refuses new
  // connections from here on; each accept loop closes its own within one poll slice.
  for (Socket* socket : {&portmapperTcp_, &core_, &abort_, &service_}) {
    if (socket->valid()) net::Shutdown(socket->get());
  }
  stopListening_ = true;
  {
    std::unique_lock<std::mutex> lock(listenersMu_);
    listenersClosed_.wait(lock, [this] { return listenersOpen_ == 0; });
  }
  closing_ = true;
  {
    std::lock_guard<std::mutex> lock(connectionsMu_);
    for (const SocketHandle socket : connections_) net::Shutdown(socket);
  }
  for (auto& loop : loops_) loop.join();
  loops_.clear();
  refusals_.stop();
  for (Socket* socket : {&portmapperTcp_, &portmapperUdp_, &core_, &abort_, &service_}) {
    socket->reset();
  }
  broadcastUdp_.clear();
}

void ServerSession::pause(int ms) const {
  const auto until = net::DeadlineIn(ms);
  while (!closing_ && net::Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(
        std::min(kPollSliceMs, std::max(1, net::MillisecondsLeft(until)))));
  }
}

void ServerSession::acceptLoop(Socket* listenerSocket, Program program) {
  const SocketHandle listener = listenerSocket->get();
  std::list<Connection> connections;
  const auto reap = [&connections] {
    connections.remove_if([](Connection& c) {
      if (!c.done->load()) return false;
      c.thread.join();
      return true;
    });
  };
  while (!stopListening_) {
    reap();
    const bool full = connections.size() >= unit_.config.maxConnections;
    // Connections wait in the kernel's queue: never served, or until a refusal can be answered.
    if (unit_.faults.notAccepting() || (full && refusals_.full())) {
      pause(kPollSliceMs);
      continue;
    }
    if (net::WaitReadable(listener, net::DeadlineIn(kPollSliceMs)) != net::WaitResult::Ready ||
        unit_.faults.notAccepting()) {
      continue;
    }
    Socket socket = net::Accept(listener);
    if (!socket.valid()) continue;
    net::SetNoDelay(socket.get());
    if (full) {
      refusals_.refuse(std::move(socket));
      continue;
    }
    const KeepAlive& keepAlive = unit_.config.keepAlive;
    net::SetKeepAlive(socket.get(), keepAlive.idleMs, keepAlive.intervalMs, keepAlive.probes);
    {
      std::lock_guard<std::mutex> lock(connectionsMu_);
      if (stopListening_) break;
      connections_.insert(socket.get());
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    const SocketHandle raw = socket.release();
    std::thread thread([this, raw, program, done] {
      serveConnection(raw, program);
      done->store(true);
    });
    connections.push_back({std::move(thread), done});
  }
  listenerSocket->reset();
  {
    std::lock_guard<std::mutex> lock(listenersMu_);
    --listenersOpen_;
  }
  listenersClosed_.notify_all();
  for (auto& c : connections) c.thread.join();
}

void ServerSession::forgetConnection(SocketHandle socket) {
  {
    std::lock_guard<std::mutex> lock(connectionsMu_);
    connections_.erase(socket);
  }
  net::CloseSocket(socket);
}

void ServerSession::portmapperUdpLoop() {
  Bytes datagram(kMaxDatagramBytes);
  std::vector<SocketHandle> sockets = {portmapperUdp_.get()};
  for (const Socket& socket : broadcastUdp_) sockets.push_back(socket.get());
  while (!closing_) {
    std::size_t ready = 0;
    if (net::WaitAnyReadable(sockets, net::DeadlineIn(kPollSliceMs), ready) !=
        net::WaitResult::Ready) {
      continue;
    }
    sockaddr_in peer{};
    const long n = net::ReceiveFrom(sockets[ready], datagram.data(), datagram.size(), peer);
    if (n <= 0 || stopListening_ || unit_.faults.portmapperSilent()) continue;
    const Bytes reply =
        AnswerPortmapperCall(datagram.data(), static_cast<std::size_t>(n), ports_.programs);
    if (reply.empty()) continue;
    pause(unit_.faults.replyDelayMs());
    const int copies = std::max(1, unit_.faults.discoveryReplyCopies());
    for (int i = 0; i < copies && !closing_; ++i) {
      net::SendTo(portmapperUdp_.get(), reply.data(), reply.size(), peer);
    }
  }
}

bool ServerSession::sendReply(SocketHandle socket, Program program, const Bytes& reply) {
  pause(unit_.faults.replyDelayMs());
  if (closing_) return false;
  const bool faultable = program == Program::Core || program == Program::Service;
  if (faultable && unit_.faults.cutReplies()) {
    // The mark announces the whole reply, half of it follows, then the connection ends.
    Bytes framed(4);
    vxi11::be::Put32(framed.data(),
                     vxi11::rm::kLastFragment | static_cast<std::uint32_t>(reply.size()));
    framed.insert(framed.end(), reply.begin(), reply.begin() + reply.size() / 2);
    net::Send(socket, framed.data(), framed.size());
    return false;
  }
  if (faultable && unit_.faults.malformedReplies()) {
    // Header intact, results cut short: the reply cannot decode.
    Bytes broken(reply.begin(), reply.begin() + std::min(reply.size(), kReplyHeaderBytes + 2));
    return vxi11::rm::WriteRecord(socket, broken, net::DeadlineIn(kReplyTimeoutMs),
                                  vxi11::rm::kMaxFragmentBytes,
                                  &closing_) == vxi11::rm::IoStatus::Ok;
  }
  return vxi11::rm::WriteRecord(socket, reply, net::DeadlineIn(kReplyTimeoutMs),
                                vxi11::rm::kMaxFragmentBytes, &closing_) == vxi11::rm::IoStatus::Ok;
}

bool ServerSession::answerCall(Served& served, const Bytes& record, std::size_t length,
                               CallOutcome& outcome, bool& ping) {
  rpc::Call call;
  const auto decoded = rpc::DecodeCall(record.data(), length, call);
  ping = decoded == rpc::CallDecode::Ok && call.proc == 0;
  if (served.program == Program::Portmapper) {
    outcome.reply = AnswerPortmapperCall(record.data(), length, ports_.programs);
    return !outcome.reply.empty();
  }
  std::uint32_t prog = vxi11::core::kProgram;
  std::uint32_t vers = vxi11::core::kVersion;
  if (served.program == Program::Abort) prog = vxi11::core::kAbortProgram;
  if (served.program == Program::Service) {
    prog = vxi11::service::kProgram;
    vers = vxi11::service::kVersion;
  }
  if (decoded == rpc::CallDecode::BadRpcVersion) {
    outcome.reply = rpc::EncodeRpcMismatch(call.xid, rpc::kRpcVersion, rpc::kRpcVersion);
  } else if (decoded != rpc::CallDecode::Ok) {
    return false;  // not a message this stream can carry on from
  } else if (call.prog != prog) {
    outcome.reply = rpc::EncodeAccepted(call.xid, rpc::AcceptStat::ProgUnavail);
  } else if (call.vers != vers) {
    outcome.reply = rpc::EncodeProgMismatch(call.xid, vers, vers);
  } else if (served.core) {
    outcome = served.core->handle(call, record.data(), length);
  } else if (served.service) {
    outcome = served.service->handle(call, record.data(), length);
  } else {
    outcome = HandleAbortCall(unit_, call, record.data(), length);
  }
  return true;
}

// A reply held back for a client that is being cut: until the client's end of the connection
// closes (a killed program), at most kHeldReplyMs.
void ServerSession::waitForClientToClose(SocketHandle socket) const {
  const net::Deadline until = net::DeadlineIn(kHeldReplyMs);
  while (!closing_ && net::Clock::now() < until) {
    const auto waited = net::WaitReadable(socket, net::DeadlineIn(kPollSliceMs));
    if (waited == net::WaitResult::Error) return;
    if (waited != net::WaitResult::Ready) continue;
    char byte = 0;
    if (::recv(socket, &byte, 1, MSG_PEEK) <= 0) return;
    pause(kPollSliceMs);  // a call read ahead waits for the reply as well
  }
}

void ServerSession::serveConnection(SocketHandle socket, Program program) {
  Served served(unit_, program);
  const std::size_t maxCall = program == Program::Portmapper || program == Program::Abort
                                  ? kMaxSmallCallBytes
                                  : kMaxCallRecordBytes;
  // The call is the first `length` bytes of `record`, whose room is kept from call to call.
  Bytes record;
  std::size_t length = 0;
  vxi11::rm::RecordReader reader;
  reader.stopWhen(&closing_);
  Silence silence(unit_);
  while (!closing_) {
    const bool holdsLink = served.core && served.core->holdsLinks();
    // A call already read ahead needs no wait.
    if (!reader.buffered()) {
      const auto waited = net::WaitReadable(socket, net::DeadlineIn(kPollSliceMs));
      if (waited == net::WaitResult::Error) break;
      if (waited == net::WaitResult::Timeout) {
        if (silence.over(holdsLink)) break;
        continue;
      }
    }
    // A call that trickles in counts as idle time too, unless the connection holds a link.
    net::Deadline recordDeadline = net::DeadlineIn(kRecordTimeoutMs);
    if (!holdsLink) recordDeadline = std::min(recordDeadline, silence.unlinkedUntil());
    if (reader.readInto(socket, record, length, maxCall, recordDeadline) !=
        vxi11::rm::IoStatus::Ok) {
      break;
    }
    if (program == Program::Portmapper && unit_.faults.portmapperSilent()) continue;
    CallOutcome outcome;
    bool ping = false;
    if (!answerCall(served, record, length, outcome, ping)) break;
    if (outcome.stopReading) {
      // The unit hangs in the middle of the call: nothing more is read until the fault is
      // cleared or the unit stops.
      while (!closing_ && unit_.faults.stallTransferAfterBytes() >= 0) pause(kPollSliceMs);
      break;
    }
    if (outcome.linkDown) {
      // The change is made; the unit vanishes before its reply leaves.
      unit_.faults.requestOutage();
      requestReboot_();
      break;
    }
    if (outcome.holdReply) waitForClientToClose(socket);
    const bool sent = outcome.reply.empty() || sendReply(socket, program, outcome.reply);
    if (outcome.reboot) requestReboot_();
    if (!sent || outcome.closeConnection) break;
    // A NULL call does nothing, so it keeps no connection open.
    if (!ping) silence.called();
  }
  // Links made on this connection end with it.
  served.core.reset();
  forgetConnection(socket);
}

}  // namespace sim
