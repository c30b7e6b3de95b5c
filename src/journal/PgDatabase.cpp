#include "PgDatabase.h"

#include "SocketWait.h"
#include "TextBytes.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace {
using Clock = std::chrono::steady_clock;

const std::string kNoAnswer =
    "no answer from the server within " + std::to_string(kShopReplyTimeoutMs / 1000) + " s";

// libpq's type numbers of what the journal binds (pg_type.h).
constexpr Oid kInt8Oid = 20;
constexpr Oid kTextOid = 25;

// libpq's reason in one piece, without its line ends.
std::string Reason(const char* message) {
  std::string reason = message != nullptr ? message : "";
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
  return reason.empty() ? "the server's connection failed" : reason;
}

// The seconds libpq was told for the connection (the address, the service file or the
// environment); libpq's own reading: none or 0 is "for ever", which the program never waits,
// and less than 2 is 2.
int ConnectTimeoutSeconds(PGconn* connection) {
  int seconds = 0;
  PQconninfoOption* options = PQconninfo(connection);
  for (PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o)
    if (std::string(o->keyword) == "connect_timeout" && o->val != nullptr)
      seconds = std::atoi(o->val);
  PQconninfoFree(options);
  if (seconds <= 0) return kShopConnectTimeoutSeconds;
  return seconds < 2 ? 2 : seconds;
}

// `timedOut`: what a wait that took too long says (libpq's own words for the connection).
std::string WaitProblem(SocketWait wait, const std::string& timedOut) {
  switch (wait) {
    case SocketWait::TimedOut:
      return timedOut;
    case SocketWait::Stopped:
      return "the program ended before the server answered";
    default:
      return "the connection to the server failed";
  }
}

// What the server's error code (SQLSTATE) says of the statement: classes 22 (data exception),
// 23 (integrity constraint violation) and 54 (program limit exceeded, a row too large for an
// index) refuse the values; 42P01 is an undefined table.
SqlFailure FailureOf(const char* state) {
  const std::string code = state != nullptr ? state : "";
  if (code == "42P01") return SqlFailure::NoTable;
  const std::string kind = code.substr(0, 2);
  if (kind == "22" || kind == "23" || kind == "54") return SqlFailure::Values;
  return SqlFailure::Other;
}

// The statement with libpq's numbered marks for the '?' outside quoted texts.
std::string Numbered(const std::string& sql) {
  std::string numbered;
  bool quoted = false;
  int mark = 0;
  for (const char c : sql) {
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted) {
      numbered += "$" + std::to_string(++mark);
    } else {
      numbered += c;
    }
  }
  return numbered;
}

// A row of a result in single-row mode, as the journal reads it.
class PgRow : public SqlRow {
 public:
  explicit PgRow(const PGresult* result) : result_(result) {}
  bool isNull(int column) const override { return PQgetisnull(result_, 0, column) != 0; }
  std::int64_t number(int column) const override {
    return std::strtoll(PQgetvalue(result_, 0, column), nullptr, 10);
  }
  void text(int column, std::string& bytes) const override {
    BytesFromUtf8(PQgetvalue(result_, 0, column),
                  static_cast<std::size_t>(PQgetlength(result_, 0, column)), bytes);
  }

 private:
  const PGresult* result_;
};
}  // namespace

std::unique_ptr<PgDatabase> PgDatabase::Connect(const ShopAddress& address,
                                                const std::atomic<bool>* stop,
                                                std::string& problem) {
  std::vector<const char*> keywords;
  std::vector<const char*> values;
  for (const auto& [keyword, value] : address.keywords) {
    keywords.push_back(keyword.c_str());
    values.push_back(value.c_str());
  }
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  // The first "dbname" is the address's URL, which libpq reads as it stands.
  PGconn* connection = PQconnectStartParams(keywords.data(), values.data(), 1);
  if (connection == nullptr) {
    problem = "out of memory";
    return nullptr;
  }
  const Clock::time_point deadline =
      Clock::now() + std::chrono::seconds(ConnectTimeoutSeconds(connection));
  PostgresPollingStatusType status =
      PQstatus(connection) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
  while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
    const SocketWait wait = WaitForSocket(PQsocket(connection), status == PGRES_POLLING_READING,
                                          status == PGRES_POLLING_WRITING, deadline, stop);
    if (wait != SocketWait::Ready) {
      problem = WaitProblem(wait, "timeout expired");
      PQfinish(connection);
      return nullptr;
    }
    status = PQconnectPoll(connection);
  }
  if (status == PGRES_POLLING_FAILED || PQsetnonblocking(connection, 1) != 0) {
    problem = Reason(PQerrorMessage(connection));
    PQfinish(connection);
    return nullptr;
  }
  // The server's remarks (a notice, a warning) are no failure; libpq would print them.
  PQsetNoticeProcessor(
      connection, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<PgDatabase>(new PgDatabase(connection, stop));
}

PgDatabase::~PgDatabase() {
  if (connection_ != nullptr) PQfinish(connection_);
}

void PgDatabase::fail(std::string& problem, const std::string& reason) {
  problem = reason;
  failed(SqlFailure::Other);
  // A statement may still be on its way: the connection cannot be used for the next one.
  PQfinish(connection_);
  connection_ = nullptr;
}

bool PgDatabase::send(const std::string& sql, const SqlValues& values, std::string& problem) {
  const std::size_t count = values.size();
  std::vector<std::string> texts(count);
  std::vector<Oid> types(count, 0);
  std::vector<const char*> data(count, nullptr);
  std::vector<int> lengths(count, 0);
  std::vector<int> formats(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const SqlValue& value = values[i];
    if (value.kind == SqlValue::Kind::Integer) {
      texts[i] = std::to_string(value.number);
      types[i] = kInt8Oid;
    } else if (value.kind == SqlValue::Kind::Text) {
      // As bytes with their length (binary format), never cut at a NUL byte.
      texts[i] = Utf8(value.text);
      types[i] = kTextOid;
      formats[i] = 1;
    }
    if (!value.isNull()) data[i] = texts[i].c_str();
    lengths[i] = static_cast<int>(texts[i].size());
  }
  if (PQsendQueryParams(connection_, Numbered(sql).c_str(), static_cast<int>(count), types.data(),
                        data.data(), lengths.data(), formats.data(), 0) == 0 ||
      PQsetSingleRowMode(connection_) == 0) {
    fail(problem, Reason(PQerrorMessage(connection_)));
    return false;
  }
  for (;;) {
    const int flushed = PQflush(connection_);
    if (flushed == 0) return true;
    if (flushed < 0) {
      fail(problem, Reason(PQerrorMessage(connection_)));
      return false;
    }
    if (!waitAndRead(true, problem)) return false;
  }
}

bool PgDatabase::waitForInput(std::string& problem) {
  while (PQisBusy(connection_) != 0)
    if (!waitAndRead(false, problem)) return false;
  return true;
}

bool PgDatabase::waitAndRead(bool writing, std::string& problem) {
  const SocketWait wait = WaitForSocket(PQsocket(connection_), true, writing, deadline_, stop_);
  if (wait != SocketWait::Ready) {
    fail(problem, WaitProblem(wait, kNoAnswer));
    return false;
  }
  if (PQconsumeInput(connection_) == 0) {
    fail(problem, Reason(PQerrorMessage(connection_)));
    return false;
  }
  return true;
}

bool PgDatabase::receive(const SqlRowHandler& each, std::string& problem) {
  bool ok = true;
  for (;;) {
    if (!waitForInput(problem)) return false;
    PGresult* result = PQgetResult(connection_);
    if (result == nullptr) return ok;
    switch (PQresultStatus(result)) {
      case PGRES_SINGLE_TUPLE:
        if (each) each(PgRow(result));
        break;
      case PGRES_TUPLES_OK:
        break;
      case PGRES_COMMAND_OK:
        changes_ = std::strtoll(PQcmdTuples(result), nullptr, 10);
        break;
      default:
        // The first reason counts; the rest of the results are read to free the connection.
        if (ok) {
          problem = Reason(PQresultErrorMessage(result));
          failed(FailureOf(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
        }
        ok = false;
        break;
    }
    PQclear(result);
  }
}

std::string PgDatabase::boundedText(const std::string& name, std::size_t most) const {
  return "substr(" + name + ", 1, " + std::to_string(most) + ")";
}

bool PgDatabase::encryptedOrLocal() const {
  if (connection_ == nullptr) return false;
  if (PQsslInUse(connection_) != 0) return true;
  return SocketIsLocal(PQsocket(connection_));
}

bool PgDatabase::run(const std::string& sql, const SqlValues& values, const SqlRowHandler& each,
                     std::string& problem) {
  if (connection_ == nullptr) {
    problem = "the connection was closed after an earlier failure";
    failed(SqlFailure::Other);
    return false;
  }
  changes_ = 0;
  deadline_ = Clock::now() + std::chrono::milliseconds(kShopReplyTimeoutMs);
  return send(sql, values, problem) && receive(each, problem);
}
