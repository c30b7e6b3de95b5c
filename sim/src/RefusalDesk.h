#pragma once

// The connections the unit has no room for. One thread reads each one's first call and
// answers it "busy" (SYSTEM_ERR), then closes the connection, so that every client that got
// in is told why it is turned away; none is closed without an answer.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "vxi11/socket_util.h"

namespace sim {

// Refused connections handled at once. While the desk is full the listeners take no new
// connection: clients wait in the listen queue instead of being closed unanswered.
constexpr std::size_t kMaxRefusalsPending = 64;
// A refused connection has this long to send its first call.
constexpr int kRefusalReadMs = 1000;

class RefusalDesk {
 public:
  // `maxCallBytes`: the longest first call read (and dropped) before the answer.
  explicit RefusalDesk(std::size_t maxCallBytes) : maxCallBytes_(maxCallBytes) {}
  ~RefusalDesk() { stop(); }
  RefusalDesk(const RefusalDesk&) = delete;
  RefusalDesk& operator=(const RefusalDesk&) = delete;

  void start();
  // Closes every connection still waiting, unanswered, and ends the thread.
  void stop();
  // Takes over a connection that is to be refused.
  void refuse(vxi11::net::Socket socket);
  bool full() const { return count_.load() >= kMaxRefusalsPending; }

 private:
  // One refused connection: its first call is read as it arrives, only its xid is kept.
  struct Pending {
    vxi11::net::Socket socket;
    vxi11::net::Deadline until;
    std::uint8_t mark[4] = {};
    std::size_t markBytes = 0;
    std::uint32_t fragmentLeft = 0;
    bool lastFragment = false;
    std::uint8_t xid[4] = {};
    std::size_t xidBytes = 0;
    std::size_t callBytes = 0;
  };
  enum class Progress { Waiting, Complete, Failed };

  void loop();
  // Reads what has arrived of the call.
  Progress readSome(Pending& pending);
  static void answerBusy(const Pending& pending);

  const std::size_t maxCallBytes_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> count_{0};  // taken over and not yet closed
  std::mutex mu_;                      // guards incoming_
  std::vector<vxi11::net::Socket> incoming_;
  std::list<Pending> pending_;  // the thread's own
};

}  // namespace sim
