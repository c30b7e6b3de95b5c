/*
 * Copies update records both ways between a bench's own journal and the shop's PostgreSQL
 * database, over one Qt connection opened on first need and then reused. An exchange may first
 * pull the shop's copies of the records open here, then sends each local record whose revision is
 * above its sent_revision. A failure in an exchange or in the search for records open elsewhere
 * drops the connection and starts a pause, during which both return at once. Fetching one record
 * and reading the history do not look at the pause and hand their problem to the caller.
 */
#include "journal/ShopHistory.h"

#include "journal/JournalSchema.h"
#include "journal/JournalStore.h"

#include "RecordCopy.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <set>
#include <vector>

namespace {
// After a failure the server is tried again no sooner than this.
constexpr std::chrono::seconds kRetryAfter{60};
// Makes one program at a time create or upgrade the tables.
constexpr qint64 kSchemaLock = 62100;

bool Run(QSqlDatabase& db, const QString& sql, QString& problem) {
  QSqlQuery query(db);
  if (query.exec(sql)) return true;
  problem = query.lastError().text();
  return false;
}

// The advisory lock belongs to the database session, not to a transaction, so it is given back
// explicitly whether or not the tables could be prepared. The unlock's own error goes to
// `ignored`, which keeps the reason PrepareJournalSchema gave.
bool PrepareShared(QSqlDatabase& db, QString& problem) {
  if (!Run(db, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kSchemaLock), problem))
    return false;
  const bool prepared = PrepareJournalSchema(db, problem);
  QString ignored;
  Run(db, QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(kSchemaLock), ignored);
  return prepared;
}

// The identifiers and revisions a query gives.
bool Identifiers(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                 std::vector<std::pair<QString, qint64>>& out, QString& problem) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.prepare(sql)) {
    problem = query.lastError().text();
    return false;
  }
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) {
    problem = query.lastError().text();
    return false;
  }
  while (query.next()) out.emplace_back(query.value(0).toString(), query.value(1).toLongLong());
  return true;
}

// Stores the revision that was copied, not the one the record has by now: a record copied at
// revision 7 that has moved on to 8 still has revision > sent_revision and goes with the next
// send.
bool MarkSent(QSqlDatabase& local, const QString& id, qint64 revision, QString& problem) {
  QSqlQuery query(local);
  query.prepare(QStringLiteral("UPDATE update_records SET sent_revision = ? WHERE id = ?"));
  query.addBindValue(revision);
  query.addBindValue(id);
  if (query.exec()) return true;
  problem = query.lastError().text();
  return false;
}

// The shop's copy of record `id` into the bench's journal, unless the bench's is further along.
bool Fetch(QSqlDatabase shop, QSqlDatabase& local, const QString& id, QString& problem) {
  CopiedRecord copied;
  if (!CopyRecord(shop, local, id, copied, problem)) return false;
  // A record just taken from the shop counts as sent, or the next send would copy it straight
  // back. When the bench's copy stayed, its sent_revision stays too, so newer local work is still
  // sent.
  return !copied.replaced || MarkSent(local, id, copied.revision, problem);
}
}  // namespace

QString ShopProblemText(const ShopAddress& address, const QString& reason) {
  return (QStringLiteral("shop history ") + address.shown + QStringLiteral(": ") + reason)
      .simplified();
}

// Null with `problem` untouched means no shop is set; null with `problem` filled means the setting
// cannot be read. The server is not contacted here.
std::unique_ptr<ShopHistory> MakeShopHistory(const QString& setting, QString& problem) {
  if (setting.isEmpty()) return nullptr;
  ShopAddress address;
  if (!ReadShopAddress(setting, address, problem)) return nullptr;
  return std::make_unique<ShopHistory>(std::move(address));
}

ShopHistory::ShopHistory(ShopAddress address) : address_(std::move(address)) {}

ShopHistory::~ShopHistory() {
  disconnect();
}

void ShopHistory::setNotice(std::function<void(const std::string&)> notice,
                            std::function<void()> answered) {
  notice_ = std::move(notice);
  answered_ = std::move(answered);
}

const QString& ShopHistory::shown() const {
  return address_.shown;
}

QString ShopHistory::problemText(const QString& reason) const {
  return ShopProblemText(address_, reason);
}

QSqlDatabase ShopHistory::database() const {
  // With false Qt does not open a closed connection by itself; opening is left to connect(), which
  // also prepares the tables.
  return QSqlDatabase::database(connection_, false);
}

void ShopHistory::disconnect() {
  if (connection_.isEmpty()) return;
  database().close();
  QSqlDatabase::removeDatabase(connection_);
  connection_.clear();
}

bool ShopHistory::connect(QString& problem) {
  // isOpen() does not ask the server. One that went away is noticed by the next statement that
  // fails.
  if (!connection_.isEmpty() && database().isOpen()) return true;
  disconnect();
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
    problem =
        QStringLiteral("Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)");
    return false;
  }
  connection_ = QStringLiteral("shop-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
  db.setHostName(address_.host);
  db.setPort(address_.port);
  db.setUserName(address_.user);
  db.setPassword(address_.password);
  db.setDatabaseName(address_.database);
  db.setConnectOptions(address_.options.join(QLatin1Char(';')));
  if (db.open() && PrepareShared(db, problem)) return true;
  // PrepareShared gives its own reason; a failed open leaves `problem` empty, and the connection's
  // error is used.
  if (problem.isEmpty()) problem = db.lastError().text();
  // Qt wants no handle left on a connection when it is removed, so this one is let go before
  // disconnect().
  db = QSqlDatabase();
  disconnect();
  return false;
}

// Each failure starts the pause anew, but only the first in a row is told. If the server fails at
// 0 s and again at 75 s, the second failure is silent and the next try comes no sooner than 135 s.
void ShopHistory::failed(const QString& problem) {
  disconnect();
  const bool told = failedAt_.has_value();
  failedAt_ = std::chrono::steady_clock::now();
  if (told || !notice_) return;
  notice_((ShopProblemText(address_, problem) +
           QStringLiteral("; the records stay in this bench's journal and are sent later"))
              .toStdString());
}

bool ShopHistory::available() const {
  return !failedAt_ || std::chrono::steady_clock::now() - *failedAt_ >= kRetryAfter;
}

// The refresh comes before the sending, so a shop copy that is further along is taken over first
// and the older local one is no longer waiting. `except` names a record to hold back; an empty one
// holds back nothing.
bool ShopHistory::exchange(QSqlDatabase& local, const QString& except, bool refresh) {
  if (!available()) return false;
  QString problem;
  if (connect(problem) && (!refresh || refreshOpen(local, problem)) &&
      send(local, except, problem)) {
    // Told only when a failure came before, hence ahead of the reset, which also lets the next
    // failure be told again.
    if (failedAt_ && answered_) answered_();
    failedAt_.reset();
    return true;
  }
  failed(problem);
  return false;
}

bool ShopHistory::refreshOpen(QSqlDatabase& local, QString& problem) {
  std::vector<std::pair<QString, qint64>> localOpen;
  if (!Identifiers(local, QStringLiteral("SELECT id, revision FROM update_records WHERE state = ?"),
                   {QStringLiteral("open")}, localOpen, problem))
    return false;
  QSqlDatabase shop = database();
  for (const auto& record : localOpen) {
    std::vector<std::pair<QString, qint64>> held;
    if (!Identifiers(shop, QStringLiteral("SELECT id, revision FROM update_records WHERE id = ?"),
                     {record.first}, held, problem))
      return false;
    // A record the shop does not hold yet is passed over, not treated as a failure.
    if (!held.empty() && !Fetch(shop, local, record.first, problem)) return false;
  }
  return true;
}

// Leaves out every record the bench's journal knows, whatever its state there: one finished here
// but still open in the shop's copy must not be offered again.
std::vector<UnfinishedUpdate> ShopHistory::openElsewhere(QSqlDatabase& local) {
  if (!available()) return {};
  QString problem;
  std::vector<UnfinishedUpdate> records;
  if (connect(problem)) {
    records = JournalStore(database()).unfinished(problem);
    std::vector<std::pair<QString, qint64>> known;
    for (auto r = records.begin(); problem.isEmpty() && r != records.end();) {
      known.clear();
      if (!Identifiers(local,
                       QStringLiteral("SELECT id, revision FROM update_records WHERE id = ?"),
                       {QString::fromStdString(r->id)}, known, problem))
        break;
      r = known.empty() ? r + 1 : records.erase(r);
    }
  }
  // A lookup that failed halfway leaves the list only partly filtered, so it is given up as a
  // whole.
  if (problem.isEmpty()) return records;
  failed(problem);
  return {};
}

bool ShopHistory::fetch(QSqlDatabase& local, const std::string& id, QString& problem) {
  return connect(problem) && Fetch(database(), local, QString::fromStdString(id), problem);
}

// Sends the oldest first and marks each record right after its copy: if the third of five fails,
// the first two stay marked and three wait. Whether the shop replaced its copy does not matter,
// since one that is further along settles the record as well. A record copied but not marked is
// simply sent again.
bool ShopHistory::send(QSqlDatabase& local, const QString& except, QString& problem) {
  // A null text would be bound as NULL, which no identifier differs from.
  std::vector<std::pair<QString, qint64>> waiting;
  if (!Identifiers(local,
                   QStringLiteral("SELECT id, revision FROM update_records "
                                  "WHERE revision > sent_revision AND id <> ? ORDER BY started_ms"),
                   {except.isNull() ? QStringLiteral("") : except}, waiting, problem))
    return false;
  QSqlDatabase shop = database();
  for (const auto& record : waiting) {
    CopiedRecord copied;
    if (!CopyRecord(local, shop, record.first, copied, problem) ||
        !MarkSent(local, record.first, copied.revision, problem))
      return false;
  }
  return true;
}

bool ShopHistory::history(const std::optional<std::string>& serialNumber,
                          const std::function<void(const HistoryEntry&)>& each, QString& problem) {
  if (!connect(problem)) return false;
  return JournalStore(database()).history(serialNumber, each, problem);
}
