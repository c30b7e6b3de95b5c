#pragma once

#include "SqlDatabase.h"

#include "journal/ShopAddress.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

struct pg_conn;

// A shop's PostgreSQL database through libpq. Values go as bound parameters, texts in UTF-8
// with their length. Every wait on the server is bounded and polled on the connection's socket,
// so that a server that accepts and never answers ends the call: the connection by its connect
// time-out, each statement by kShopReplyTimeoutMs (a server's host name is looked up by the
// system's resolver, with its own time-outs). `stop`, when given and set, ends a wait within a
// tenth of a second. After a wait that failed the connection is closed, and every later
// statement fails. Used on one thread.
class PgDatabase : public SqlDatabase {
 public:
  // Null with `problem` (libpq's reason, or "timeout expired") when no connection was made.
  static std::unique_ptr<PgDatabase> Connect(const ShopAddress& address,
                                             const std::atomic<bool>* stop, std::string& problem);
  ~PgDatabase() override;
  PgDatabase(const PgDatabase&) = delete;
  PgDatabase& operator=(const PgDatabase&) = delete;

  bool run(const std::string& sql, const SqlValues& values, const SqlRowHandler& each,
           std::string& problem) override;
  using SqlDatabase::run;
  std::int64_t changes() const override { return changes_; }
  // substr(): a field of any size on the server costs the program `most` characters at most.
  std::string boundedText(const std::string& name, std::size_t most) const override;
  bool hasAdvisoryLocks() const override { return true; }
  // Whether the connection is encrypted, or stays on this computer (a Unix socket, loopback),
  // where nothing is seen on a network.
  bool encryptedOrLocal() const;

 private:
  PgDatabase(pg_conn* connection, const std::atomic<bool>* stop)
      : connection_(connection), stop_(stop) {}
  bool send(const std::string& sql, const SqlValues& values, std::string& problem);
  bool receive(const SqlRowHandler& each, std::string& problem);
  bool waitForInput(std::string& problem);
  // Waits for the socket (to read, and to write when `writing`) until the statement's deadline,
  // then reads what the server sent. False with `problem` when it cannot.
  bool waitAndRead(bool writing, std::string& problem);
  void fail(std::string& problem, const std::string& reason);

  pg_conn* connection_;
  const std::atomic<bool>* stop_;
  std::int64_t changes_ = 0;
  std::chrono::steady_clock::time_point deadline_;
};

// How long one statement may wait for the server's answer. The server's own statement_timeout
// (15 s unless the address says otherwise) ends a statement that waits there before this does.
constexpr int kShopReplyTimeoutMs = 20000;
