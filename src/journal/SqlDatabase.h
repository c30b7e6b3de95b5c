#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One SQL interface for the journal's two kinds of database, the bench's SQLite file and the
// shop's PostgreSQL server, in SQL that both take. Values always go as bound parameters ('?'
// in the statement), never inside its text.

// A value bound to a statement or read from a row. Texts are bytes, one byte a character (the
// unit's texts as it sent them); each database stores them as characters (TextBytes.h).
struct SqlValue {
  enum class Kind { Null, Integer, Text };
  Kind kind = Kind::Null;
  std::int64_t number = 0;
  std::string text;

  static SqlValue Integer(std::int64_t value) { return {Kind::Integer, value, {}}; }
  static SqlValue Text(std::string value) { return {Kind::Text, 0, std::move(value)}; }
  bool isNull() const { return kind == Kind::Null; }
};
using SqlValues = std::vector<SqlValue>;

// One row of a statement's result, read by column index from 0.
class SqlRow {
 public:
  virtual ~SqlRow() = default;
  virtual bool isNull(int column) const = 0;
  virtual std::int64_t number(int column) const = 0;
  // Into `bytes`, whose room is kept from one row to the next.
  virtual void text(int column, std::string& bytes) const = 0;
};
using SqlRowHandler = std::function<void(const SqlRow&)>;

// Why a statement failed: for the values it was given (one record the database cannot hold:
// the others may still go), for a table the database does not have, or anything else (the
// connection, the server, a lock, the rights), which any other statement may meet as well.
enum class SqlFailure { None, Values, NoTable, Other };

class SqlDatabase {
 public:
  virtual ~SqlDatabase() = default;
  // Runs one statement with `values` for its '?' marks, handing each row it gives to `each`
  // (may be empty). False with `problem` (the database's reason).
  virtual bool run(const std::string& sql, const SqlValues& values, const SqlRowHandler& each,
                   std::string& problem) = 0;
  bool run(const std::string& sql, const SqlValues& values, std::string& problem) {
    return run(sql, values, {}, problem);
  }
  // The rows the last statement run inserted, changed or deleted.
  virtual std::int64_t changes() const = 0;

  // Why the last statement that failed did, until forgetFailure(): a transaction's rollback
  // after a failure leaves it as the failure made it.
  SqlFailure failure() const { return failure_; }
  void forgetFailure() { failure_ = SqlFailure::None; }

  // How a statement selects text column `name` so that no more than `most` characters of it
  // reach the program; more than `most` characters read means the value is longer.
  virtual std::string boundedText(const std::string& name, std::size_t most) const {
    (void)most;
    return name;
  }

  // Whether sessions can hold advisory locks, by which a bench shows the update it runs to the
  // others (PostgreSQL's); a database without them shows none under way.
  virtual bool hasAdvisoryLocks() const { return false; }

 protected:
  void failed(SqlFailure failure) { failure_ = failure; }

 private:
  SqlFailure failure_ = SqlFailure::None;
};

// Runs `work` in one transaction on `db`: committed when it returns true, rolled back when it
// returns false or the commit fails. False with `problem` (the database's reason, or what
// `work` set) when nothing was kept.
bool InTransaction(SqlDatabase& db, const std::function<bool(std::string& problem)>& work,
                   std::string& problem);
