// The shop's copy never holds the bench up: against a server that accepts connections and
// never answers, every call of the journal returns at once (identification's look at the
// shop's open records within its short wait), the program is told once, and the records stay
// in the journal, waiting to be sent.
#include "JournalFolder.h"

#include "ShopOutbox.h"
#include "journal/JournalFiles.h"
#include "journal/ShopHistory.h"

#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A TCP server on loopback that takes every connection and says nothing.
class SilentServer {
 public:
  SilentServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
    taker_ = std::thread([this] {
      for (;;) {
        const int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        accepted_++;
        const std::lock_guard<std::mutex> lock(mutex_);
        held_.push_back(connection);
      }
    });
  }
  ~SilentServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    if (taker_.joinable()) taker_.join();
    for (const int connection : held_) ::close(connection);
  }
  int port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::mutex mutex_;
  std::vector<int> held_;
  std::thread taker_;
};

milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

class ShopOutboxTest : public JournalFolder {
 protected:
  void SetUp() override {
    ASSERT_NE(server.port(), 0);
    std::string problem;
    shop = MakeShopHistory(
        "postgresql://bench@127.0.0.1:" + std::to_string(server.port()) + "/shop?connect_timeout=2",
        problem);
    ASSERT_TRUE(shop) << problem;
    shop->setNotice([this](const std::string& line) {
      const std::lock_guard<std::mutex> lock(mutex);
      notices.push_back(line);
      noticed.notify_all();
    });
  }
  std::vector<std::string> noticesSoFar() {
    const std::lock_guard<std::mutex> lock(mutex);
    return notices;
  }
  // Until the program has been told something, for at most `within`.
  void awaitNotice(milliseconds within) {
    std::unique_lock<std::mutex> lock(mutex);
    noticed.wait_for(lock, within, [this] { return !notices.empty(); });
  }

  SilentServer server;
  std::unique_ptr<ShopHistory> shop;
  std::mutex mutex;
  std::condition_variable noticed;
  std::vector<std::string> notices;
};

TEST_F(ShopOutboxTest, SilentServerHoldsNothingUpAndIsToldOnce) {
  // Well below the address's connect_timeout of 2 s, which a wait on the silent server would
  // take, and wide enough for a loaded machine under the sanitizers.
  const milliseconds kAtOnce{1000};
  {
    SqliteJournal journal(folder(), std::string());
    journal.setShop(shop.get());
    auto start = Clock::now();
    std::string problem;
    ASSERT_TRUE(journal.open(problem)) << problem;
    Run(journal, Facts("7654321"), StepsUpTo(UpdateStep::RebootAndRelink), UpdateResult::Failed);
    EXPECT_LT(Since(start), kAtOnce);

    start = Clock::now();
    EXPECT_EQ(journal.unfinished().size(), 1u);
    EXPECT_LT(Since(start), milliseconds(kShopLookUpWaitMs) + kAtOnce);

    // The connection's own time-out ends the attempt, and the program is told why.
    awaitNotice(milliseconds(5000));
    EXPECT_GE(server.accepted(), 1);
    // Left alone now: the next look does not wait, and the end of the program neither.
    start = Clock::now();
    EXPECT_EQ(journal.unfinished().size(), 1u);
    EXPECT_LT(Since(start), kAtOnce);
    start = Clock::now();
  }
  const std::vector<std::string> told = noticesSoFar();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told.front().find("shop history postgresql://bench@127.0.0.1:"), std::string::npos);
  EXPECT_NE(told.front().find("timeout expired"), std::string::npos) << told.front();
  EXPECT_NE(told.front().find("the records stay in this bench's journal and are sent later"),
            std::string::npos);

  // The record waits in the journal, not sent.
  sqlite3* db = nullptr;
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_open_v2(JournalFilePath(folder()).c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT count(*) FROM update_records WHERE revision > sent_revision",
                         -1, &query, nullptr),
      SQLITE_OK);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(query, 0), 1);
  sqlite3_finalize(query);
  sqlite3_close(db);
}

// A program that ends while the server keeps silent waits a short while only, whatever the
// connection's own time-out, and says so.
TEST_F(ShopOutboxTest, EndOfTheProgramWaitsForASilentServerOnlyABit) {
  std::string problem;
  const std::unique_ptr<ShopHistory> patient = MakeShopHistory(
      "postgresql://bench@127.0.0.1:" + std::to_string(server.port()) + "/shop?connect_timeout=60",
      problem);
  ASSERT_TRUE(patient) << problem;
  std::vector<std::string> told;
  patient->setNotice([&told](const std::string& line) { told.push_back(line); });
  Clock::time_point end;
  {
    SqliteJournal journal(folder(), std::string());
    journal.setShop(patient.get());
    ASSERT_TRUE(journal.open(problem)) << problem;
    Run(journal, Facts("7654321"), StepsUpTo(UpdateStep::BootSector), UpdateResult::Failed);
    end = Clock::now();
  }
  EXPECT_LT(Since(end), milliseconds(kShopCloseWaitMs + 500));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told.front().find("the program ended before the server answered"), std::string::npos)
      << told.front();
}

}  // namespace
