#pragma once

#include "PgDatabase.h"
#include "ShopExchange.h"
#include "SqliteDatabase.h"

#include "journal/ShopHistory.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The shop's copy of a bench's journal, sent from a thread of its own after the bench's
// commits: the journal marks what the shop has not got, and this thread, with its own
// connections to the journal file and to the shop, sends it. So a slow or silent server never
// holds up the window, the command line or an update. After a failure the server is left
// alone for kShopRetryAfter and then tried again, so that a dead server costs nothing but one
// notice.
class ShopOutbox {
 public:
  ShopOutbox(const ShopHistory& shop, std::string journalPath);
  // Gives what is waiting at most kShopCloseWaitMs to go, then ends the thread (a wait on the
  // server under way ends within a tenth of a second).
  ~ShopOutbox();
  ShopOutbox(const ShopOutbox&) = delete;
  ShopOutbox& operator=(const ShopOutbox&) = delete;

  // Wakes the thread to send what the journal has not sent, apart from `except` (empty: none).
  void post(const std::string& except);
  // Keeps record `id` from the shop until a post says otherwise; told before the record is
  // written, so that the thread never finds it without knowing.
  void holdBack(const std::string& id);
  // The update of record `id` runs on this bench (empty: none runs): the thread's connection
  // holds the record in the shop's database (HoldRunning) before it sends the record, so that
  // another bench never finds it open without finding it held.
  void setRunning(const std::string& id);

  // The shop's open records elsewhere for identification: asks the thread to take the shop's
  // newer copies of the bench's open records, send what waits and read the shop's open
  // records, and waits for that at most `wait`. What the latest such reading found; at once,
  // without asking, while the server is left alone after a failure or an earlier reading has
  // not ended yet.
  std::vector<ShopRecord> lookUp(const std::string& except, std::chrono::milliseconds wait);

 private:
  using Clock = std::chrono::steady_clock;
  void serve();
  // One exchange with the shop; `lookUp`: the look-up it answers (0: none).
  bool pass(std::uint64_t lookUp, std::string& problem);
  void published(std::uint64_t asked, std::vector<ShopRecord> found);
  bool listWaiting(Revisions& waiting, std::string& problem);
  bool holdRunning(std::string& problem);
  bool available(Clock::time_point now) const;
  bool workDue(Clock::time_point now) const;
  void waitForWork(std::unique_lock<std::mutex>& lock);

  const ShopHistory& shop_;
  const std::string journalPath_;
  std::atomic<bool> stop_{false};  // ends the thread's waits on the server
  // The thread's own; only it touches them.
  std::unique_ptr<SqliteDatabase> local_;
  std::unique_ptr<PgDatabase> remote_;
  bool toldEncryption_ = false;  // whether the connection is encrypted is told once

  std::mutex mutex_;
  std::condition_variable wake_;  // work for the thread
  std::condition_variable done_;  // a pass ended
  bool sendWanted_ = false;
  std::string except_;   // read where the waiting records are listed, under the lock
  std::string running_;  // the record whose update runs here, under the lock
  std::string held_;     // the thread's own: the record its connection holds
  std::uint64_t lookUpsAsked_ = 0;
  std::uint64_t lookUpsDone_ = 0;
  std::vector<ShopRecord> elsewhere_;
  std::optional<Clock::time_point> failedAt_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts when everything above is ready
};

// How long the server is left alone after a failure.
constexpr std::chrono::seconds kShopRetryAfter{60};
// How long the end of a program waits for the journal's last records to reach the shop.
constexpr int kShopCloseWaitMs = 3000;
