#include "SqliteDatabase.h"

#include "TextBytes.h"

#include <sqlite3.h>

namespace {
// Lets the other connection (the shop's outbox, or a program reading the history) finish a
// write before one of ours fails.
constexpr int kBusyTimeoutMs = 5000;

// A row of a statement as the journal reads it.
class SqliteRow : public SqlRow {
 public:
  explicit SqliteRow(sqlite3_stmt* statement) : statement_(statement) {}
  bool isNull(int column) const override {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
  }
  std::int64_t number(int column) const override {
    return sqlite3_column_int64(statement_, column);
  }
  void text(int column, std::string& bytes) const override {
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    BytesFromUtf8(utf8 != nullptr ? utf8 : "", utf8 != nullptr ? static_cast<std::size_t>(size) : 0,
                  bytes);
  }

 private:
  sqlite3_stmt* statement_;
};

// A constraint the values break, or a value too large, refuses the values.
SqlFailure FailureOf(int result) {
  const int primary = result & 0xFF;
  if (primary == SQLITE_CONSTRAINT || primary == SQLITE_TOOBIG || primary == SQLITE_MISMATCH)
    return SqlFailure::Values;
  return SqlFailure::Other;
}

// The journal cannot promise what it wrote is on disk unless each of these takes.
bool SetUp(SqliteDatabase& db, std::string& problem) {
  std::string mode;
  if (!db.run(
          "PRAGMA journal_mode=WAL", {}, [&mode](const SqlRow& row) { row.text(0, mode); },
          problem))
    return false;
  if (mode != "wal") {
    problem = "the write-ahead log cannot be used";
    return false;
  }
  return db.run("PRAGMA synchronous=NORMAL", {}, problem) &&
         db.run("PRAGMA foreign_keys=ON", {}, problem);
}
}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path,
                                                     std::string& problem) {
  sqlite3* handle = nullptr;
  // Each connection is used on one thread; SQLite's own locks between connections stay.
  const int opened =
      sqlite3_open_v2(path.c_str(), &handle,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (opened != SQLITE_OK) {
    problem = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(opened);
    sqlite3_close(handle);
    return nullptr;
  }
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(handle));
  if (!SetUp(*db, problem)) return nullptr;
  return db;
}

SqliteDatabase::~SqliteDatabase() {
  for (const auto& entry : statements_) sqlite3_finalize(entry.second);
  sqlite3_close(db_);
}

sqlite3_stmt* SqliteDatabase::prepared(const std::string& sql, std::string& problem) {
  const auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    problem = sqlite3_errmsg(db_);
    // SQLite says so in words only, when it prepares the statement.
    failed(problem.rfind("no such table", 0) == 0 ? SqlFailure::NoTable : SqlFailure::Other);
    return nullptr;
  }
  statements_.emplace(sql, statement);
  return statement;
}

bool SqliteDatabase::bind(sqlite3_stmt* statement, const SqlValues& values, std::string& problem) {
  if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(statement)) {
    problem = "the statement takes " + std::to_string(sqlite3_bind_parameter_count(statement)) +
              " values, not " + std::to_string(values.size());
    return false;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    const SqlValue& value = values[i];
    int result = SQLITE_OK;
    switch (value.kind) {
      case SqlValue::Kind::Null:
        result = sqlite3_bind_null(statement, index);
        break;
      case SqlValue::Kind::Integer:
        result = sqlite3_bind_int64(statement, index, value.number);
        break;
      case SqlValue::Kind::Text:
        bound_.clear();
        AppendUtf8(value.text, bound_);
        result = sqlite3_bind_text(statement, index, bound_.data(), static_cast<int>(bound_.size()),
                                   SQLITE_TRANSIENT);
        break;
    }
    if (result != SQLITE_OK) {
      problem = sqlite3_errmsg(db_);
      failed(SqlFailure::Values);
      return false;
    }
  }
  return true;
}

bool SqliteDatabase::run(const std::string& sql, const SqlValues& values, const SqlRowHandler& each,
                         std::string& problem) {
  sqlite3_stmt* statement = prepared(sql, problem);
  if (statement == nullptr) return false;
  bool ok = bind(statement, values, problem);
  if (ok) {
    const SqliteRow row(statement);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW)
      if (each) each(row);
    ok = result == SQLITE_DONE;
    if (!ok) {
      problem = sqlite3_errmsg(db_);
      failed(FailureOf(result));
    }
  }
  // Reset at once: a statement left stepping would keep its read open.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

bool SqliteDatabase::readOnly() const {
  return sqlite3_db_readonly(db_, "main") == 1;
}

std::int64_t SqliteDatabase::changes() const {
  return sqlite3_changes(db_);
}

SyncedCommits::SyncedCommits(SqliteDatabase& db) : db_(db) {
  std::string ignored;  // a setting that did not take leaves the commit as durable as before
  db_.run("PRAGMA synchronous=FULL", {}, ignored);
}

SyncedCommits::~SyncedCommits() {
  std::string ignored;
  db_.run("PRAGMA synchronous=NORMAL", {}, ignored);
}
