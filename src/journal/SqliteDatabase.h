#pragma once

#include "SqlDatabase.h"

#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// A journal file through SQLite's own interface: one connection, each statement prepared once
// and kept for the next run, with a write-ahead log. Used on one thread.
class SqliteDatabase : public SqlDatabase {
 public:
  // Opens or makes the file at `path` (UTF-8) and sets up the write-ahead log: a commit survives
  // a killed program at once and reaches the disk with the next synced one (SyncedCommits).
  // Null with `problem` (SQLite's reason) when it cannot.
  static std::unique_ptr<SqliteDatabase> Open(const std::string& path, std::string& problem);
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  bool run(const std::string& sql, const SqlValues& values, const SqlRowHandler& each,
           std::string& problem) override;
  using SqlDatabase::run;
  std::int64_t changes() const override;
  // SQLite opened the file for reading only (the file or its folder may not be written).
  bool readOnly() const;

 private:
  explicit SqliteDatabase(sqlite3* db) : db_(db) {}
  sqlite3_stmt* prepared(const std::string& sql, std::string& problem);
  bool bind(sqlite3_stmt* statement, const SqlValues& values, std::string& problem);

  sqlite3* db_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
  std::string bound_;  // room for one text in UTF-8
};

// While it lives, every commit on `db` is on the disk before it returns: for what a crashed
// computer must not lose (the unit's facts, the record's end). A step's start or end, written
// many times an update, is only as durable as the next such commit, which keeps the update fast.
class SyncedCommits {
 public:
  explicit SyncedCommits(SqliteDatabase& db);
  ~SyncedCommits();
  SyncedCommits(const SyncedCommits&) = delete;
  SyncedCommits& operator=(const SyncedCommits&) = delete;

 private:
  SqliteDatabase& db_;
};
