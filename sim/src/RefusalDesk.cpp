#include "RefusalDesk.h"

#include <algorithm>
#include <chrono>

#include "vxi11/big_endian.h"
#include "vxi11/record_marking.h"
#include "vxi11/rpc.h"

namespace sim {
namespace {

namespace net = vxi11::net;

// The thread looks for new connections and for stop this often while it waits.
constexpr int kSliceMs = 20;
constexpr int kAnswerTimeoutMs = 1000;
constexpr std::size_t kXidBytes = 4;

enum class Received { Some, Nothing, Ended };

// A receive that never waits: Nothing when no byte is there yet, Ended on EOF or an error.
Received ReceiveSome(net::SocketHandle socket, std::uint8_t* data, std::size_t size, long& got) {
  for (;;) {
    got = net::Receive(socket, data, size, net::ReceiveMode::NoWait);
    if (got > 0) return Received::Some;
    if (got == 0) return Received::Ended;
    const net::SocketError error = net::LastSocketError();
    if (error == net::SocketError::Interrupted) continue;
    return error == net::SocketError::WouldBlock ? Received::Nothing : Received::Ended;
  }
}

}  // namespace

void RefusalDesk::start() {
  stop_ = false;
  thread_ = std::thread(&RefusalDesk::loop, this);
}

void RefusalDesk::stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  thread_.join();
}

void RefusalDesk::refuse(net::Socket socket) {
  ++count_;
  std::lock_guard<std::mutex> lock(mu_);
  incoming_.push_back(std::move(socket));
}

RefusalDesk::Progress RefusalDesk::readSome(Pending& p) {
  for (;;) {
    long got = 0;
    if (p.markBytes < sizeof p.mark) {
      const Received r =
          ReceiveSome(p.socket.get(), p.mark + p.markBytes, sizeof p.mark - p.markBytes, got);
      if (r != Received::Some) return r == Received::Nothing ? Progress::Waiting : Progress::Failed;
      p.markBytes += static_cast<std::size_t>(got);
      if (p.markBytes < sizeof p.mark) continue;
      const std::uint32_t word = vxi11::be::Get32(p.mark);
      p.fragmentLeft = word & ~vxi11::rm::kLastFragment;
      p.lastFragment = (word & vxi11::rm::kLastFragment) != 0;
      p.callBytes += p.fragmentLeft;
      if (p.callBytes > maxCallBytes_) return Progress::Failed;
    }
    if (p.fragmentLeft == 0) {
      if (p.lastFragment) return p.xidBytes == kXidBytes ? Progress::Complete : Progress::Failed;
      p.markBytes = 0;  // the next fragment's mark
      continue;
    }
    // The call's bytes are dropped as they come; only the xid at its start is kept.
    std::uint8_t scratch[4096];
    const Received r = ReceiveSome(p.socket.get(), scratch,
                                   std::min<std::size_t>(p.fragmentLeft, sizeof scratch), got);
    if (r != Received::Some) return r == Received::Nothing ? Progress::Waiting : Progress::Failed;
    const std::size_t n = static_cast<std::size_t>(got);
    const std::size_t forXid = std::min(n, kXidBytes - p.xidBytes);
    std::copy(scratch, scratch + forXid, p.xid + p.xidBytes);
    p.xidBytes += forXid;
    p.fragmentLeft -= static_cast<std::uint32_t>(n);
  }
}

void RefusalDesk::answerBusy(const Pending& p) {
  const vxi11::Bytes reply =
      vxi11::rpc::EncodeAccepted(vxi11::be::Get32(p.xid), vxi11::rpc::AcceptStat::SystemErr);
  vxi11::rm::WriteRecord(p.socket.get(), reply, net::DeadlineIn(kAnswerTimeoutMs));
}

void RefusalDesk::loop() {
  while (!stop_) {
    {
      // A connection's time to send its call starts when the desk turns to it.
      std::lock_guard<std::mutex> lock(mu_);
      std::size_t taken = 0;
      for (; taken < incoming_.size() && pending_.size() < kMaxRefusalsPending; ++taken) {
        pending_.push_back(Pending{std::move(incoming_[taken]), net::DeadlineIn(kRefusalReadMs)});
      }
      incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<long>(taken));
    }
    if (pending_.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
      continue;
    }
    std::vector<net::PollEntry> entries;
    for (const Pending& p : pending_) entries.push_back({p.socket.get(), true, false, false});
    if (net::Poll(entries.data(), entries.size(), kSliceMs) < 0) continue;
    std::size_t i = 0;
    const auto now = net::Clock::now();
    for (auto it = pending_.begin(); it != pending_.end(); ++i) {
      Progress progress = entries[i].ready ? readSome(*it) : Progress::Waiting;
      if (progress == Progress::Complete) answerBusy(*it);
      // A client that says nothing in time is closed without an answer: it asked nothing.
      if (progress == Progress::Waiting && now < it->until) {
        ++it;
        continue;
      }
      it = pending_.erase(it);  // closes the connection
      --count_;
    }
  }
  std::lock_guard<std::mutex> lock(mu_);
  count_ -= pending_.size() + incoming_.size();
  pending_.clear();
  incoming_.clear();
}

}  // namespace sim
