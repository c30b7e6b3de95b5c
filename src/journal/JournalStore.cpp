#include "journal/JournalStore.h"

#include "HistoryRows.h"
#include "SqlTransaction.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace {
constexpr char kOpen[] = "open";
constexpr char kFinished[] = "finished";

// Texts are bytes, one byte a character: stored as the characters U+0000 to U+00FF.
QString Text(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Into `bytes`, whose room is kept from one record to the next.
void ReadBytes(const QVariant& value, std::string& bytes) {
  const QString text = value.toString();
  bytes.resize(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t code = text[i].unicode();
    bytes[static_cast<std::size_t>(i)] = static_cast<char>(code < 0x100 ? code : '?');
  }
}

std::string Bytes(const QVariant& value) {
  std::string bytes;
  ReadBytes(value, bytes);
  return bytes;
}

QVariant Null() {
  return QVariant(QMetaType::fromType<QString>());
}

QVariant UserIdentification(const UnitFacts& facts) {
  return facts.hasUserIdentification ? QVariant(Text(facts.userIdentification)) : Null();
}

struct Statement {
  QString sql;
  QVariantList values;  // for the '?' placeholders, in order
};

bool Exec(QSqlDatabase& db, const Statement& statement, QString& problem) {
  QSqlQuery query(db);
  if (!query.prepare(statement.sql)) {
    problem = query.lastError().text();
    return false;
  }
  for (const QVariant& value : statement.values) query.addBindValue(value);
  if (query.exec()) return true;
  problem = query.lastError().text();
  return false;
}

// All or nothing, in one transaction.
bool ExecAll(QSqlDatabase& db, const std::vector<Statement>& statements, QString& problem) {
  if (statements.size() == 1) return Exec(db, statements.front(), problem);
  return InTransaction(
      db,
      [&](QString& failure) {
        for (const Statement& statement : statements)
          if (!Exec(db, statement, failure)) return false;
        return true;
      },
      problem);
}

UnitFacts FactsBefore(const QSqlQuery& q, int from) {
  UnitFacts facts;
  facts.identification = Bytes(q.value(from));
  facts.serialNumber = Bytes(q.value(from + 1));
  facts.macAddress = Bytes(q.value(from + 2));
  facts.hasUserIdentification = !q.value(from + 3).isNull();
  facts.userIdentification = Bytes(q.value(from + 3));
  facts.locked = q.value(from + 4).toInt() != 0;
  return facts;
}

// The columns every reading of a record takes, in this order.
constexpr char kRecordColumns[] =
    "id, started_ms, utc_offset_s, bench, address, identification_before, serial_before, "
    "mac_before, user_idn_before, locked_before, calibration_date_before, step_reached";
constexpr int kFactsColumn = 5;

UnfinishedUpdate UnfinishedFrom(const QSqlQuery& q) {
  UnfinishedUpdate record;
  record.id = Bytes(q.value(0));
  record.startedAt = JournalTimeText(q.value(1).toLongLong(), q.value(2).toInt());
  record.bench = Bytes(q.value(3));
  record.facts.address = Bytes(q.value(4));
  record.facts = FactsBefore(q, kFactsColumn);
  record.facts.calibrationDate = Bytes(q.value(10));
  record.stepReached = StepNamed(Bytes(q.value(11)));
  return record;
}

// A row of a query as ReadHistoryRow reads it.
class QueryRow {
 public:
  explicit QueryRow(const QSqlQuery& query) : query_(query) {}
  bool isNull(int column) const { return query_.isNull(column); }
  void text(int column, std::string& bytes) const { ReadBytes(query_.value(column), bytes); }
  std::int64_t number(int column) const { return query_.value(column).toLongLong(); }

 private:
  const QSqlQuery& query_;
};

QVariantList AfterValues(const std::optional<UnitFacts>& after) {
  if (!after) return {Null(), Null(), Null(), Null(), QVariant(QMetaType::fromType<int>())};
  return {Text(after->identification), Text(after->serialNumber), Text(after->macAddress),
          UserIdentification(*after), after->locked ? 1 : 0};
}
}  // namespace

std::string JournalTimeText(std::int64_t ms, int utcOffsetSeconds) {
  return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, utcOffsetSeconds)
      .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
      .toStdString();
}

bool JournalStore::insertRecord(const NewRecord& r, QString& problem) {
  const UnitFacts& unit = r.facts;
  return Exec(
      db_,
      {QStringLiteral("INSERT INTO update_records (id, state, started_ms, utc_offset_s, "
                      "bench, address, identification_before, serial_before, mac_before, "
                      "user_idn_before, locked_before, calibration_date_before, "
                      "program_version, image_checksums) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
       {Text(r.id), QLatin1String(kOpen), qint64(r.startedMs), r.utcOffsetSeconds, Text(r.bench),
        Text(r.facts.address), Text(unit.identification), Text(unit.serialNumber),
        Text(unit.macAddress), UserIdentification(unit), unit.locked ? 1 : 0,
        Text(r.facts.calibrationDate), Text(r.programVersion), Text(r.imageChecksums)}},
      problem);
}

bool JournalStore::updateFacts(const std::string& id, const UnitFacts& facts,
                               const std::string& checksums, QString& problem) {
  const UnitFacts& unit = facts;
  return Exec(db_,
              {QStringLiteral("UPDATE update_records SET revision = revision + 1, address = ?, "
                              "identification_before = ?, "
                              "serial_before = ?, mac_before = ?, user_idn_before = ?, "
                              "locked_before = ?, calibration_date_before = ?, "
                              "image_checksums = ? WHERE id = ?"),
               {Text(facts.address), Text(unit.identification), Text(unit.serialNumber),
                Text(unit.macAddress), UserIdentification(unit), unit.locked ? 1 : 0,
                Text(facts.calibrationDate), Text(checksums), Text(id)}},
              problem);
}

bool JournalStore::startStep(const std::string& id, int seq, UpdateStep step, std::int64_t ms,
                             QString& problem) {
  const QString name = QLatin1String(StepName(step));
  return ExecAll(
      db_,
      {{QStringLiteral("INSERT INTO update_steps (record_id, seq, step, started_ms) "
                       "VALUES (?, ?, ?, ?)"),
        {Text(id), seq, name, qint64(ms)}},
       {QStringLiteral(
            "UPDATE update_records SET step_reached = ?, revision = revision + 1 WHERE id = ?"),
        {name, Text(id)}}},
      problem);
}

bool JournalStore::endStep(const std::string& id, int seq, std::int64_t ms,
                           const StepOutcome& outcome, QString& problem) {
  return ExecAll(db_,
                 {{QStringLiteral("UPDATE update_steps SET ended_ms = ?, outcome = ?, status = ?, "
                                  "error_line = ? WHERE record_id = ? AND seq = ?"),
                   {qint64(ms), QLatin1String(outcome.succeeded ? "ok" : "failed"),
                    int(outcome.status), Text(outcome.errorLine), Text(id), seq}},
                  {QStringLiteral("UPDATE update_records SET revision = revision + 1 WHERE id = ?"),
                   {Text(id)}}},
                 problem);
}

bool JournalStore::endRecord(const std::string& id, std::int64_t ms, const std::string& result,
                             const std::string& errorLine, const std::optional<UnitFacts>& after,
                             bool finished, QString& problem) {
  QVariantList values{qint64(ms), Text(result), Text(errorLine),
                      QLatin1String(finished ? kFinished : kOpen)};
  values << AfterValues(after) << Text(id);
  return Exec(db_,
              {QStringLiteral("UPDATE update_records SET revision = revision + 1, ended_ms = ?, "
                              "result = ?, error_line = ?, "
                              "state = ?, identification_after = ?, serial_after = ?, "
                              "mac_after = ?, user_idn_after = ?, locked_after = ? WHERE id = ?"),
               values},
              problem);
}

bool JournalStore::setAfter(const std::string& id, const UnitFacts& after, QString& problem) {
  QVariantList values = AfterValues(after);
  values << Text(id);
  return Exec(db_,
              {QStringLiteral(
                   "UPDATE update_records SET revision = revision + 1, identification_after = ?, "
                   "serial_after = ?, mac_after = ?, user_idn_after = ?, "
                   "locked_after = ? WHERE id = ?"),
               values},
              problem);
}

bool JournalStore::markFinished(const std::string& id, QString& problem) {
  return Exec(
      db_,
      {QStringLiteral("UPDATE update_records SET revision = revision + 1, state = ? WHERE id = ?"),
       {QLatin1String(kFinished), Text(id)}},
      problem);
}

bool JournalStore::deleteRecord(const std::string& id, QString& problem) {
  return ExecAll(db_,
                 {{QStringLiteral("DELETE FROM update_steps WHERE record_id = ?"), {Text(id)}},
                  {QStringLiteral("DELETE FROM update_records WHERE id = ?"), {Text(id)}}},
                 problem);
}

bool JournalStore::progress(const std::string& id, Progress& out, QString& problem) {
  QSqlQuery query(db_);
  query.prepare(QStringLiteral("SELECT locked_before FROM update_records WHERE id = ?"));
  query.addBindValue(Text(id));
  if (!query.exec() || !query.next()) {
    problem = query.lastError().text();
    if (problem.isEmpty()) problem = QStringLiteral("no record ") + Text(id);
    return false;
  }
  out = Progress{};
  out.locked = query.value(0).toInt() != 0;
  query.prepare(QStringLiteral("SELECT seq, step FROM update_steps WHERE record_id = ?"));
  query.addBindValue(Text(id));
  if (!query.exec()) {
    problem = query.lastError().text();
    return false;
  }
  while (query.next()) {
    out.lastSeq = std::max(out.lastSeq, query.value(0).toInt());
    const std::optional<UpdateStep> step = StepNamed(Bytes(query.value(1)));
    if (!step) continue;
    out.updateStarted = out.updateStarted || *step != UpdateStep::Identification;
    out.valuesAtRisk = out.valuesAtRisk || ValuesAtRiskFrom(*step);
  }
  return true;
}

std::vector<UnfinishedUpdate> JournalStore::unfinished(QString& problem) {
  std::vector<UnfinishedUpdate> records;
  QSqlQuery query(db_);
  query.setForwardOnly(true);
  query.prepare(QStringLiteral("SELECT %1 FROM update_records WHERE state = ? "
                               "ORDER BY started_ms DESC")
                    .arg(QLatin1String(kRecordColumns)));
  query.addBindValue(QLatin1String(kOpen));
  if (!query.exec()) {
    problem = query.lastError().text();
    return records;
  }
  while (query.next()) records.push_back(UnfinishedFrom(query));
  return records;
}

bool JournalStore::history(const std::optional<std::string>& serialNumber,
                           const std::function<void(const HistoryEntry&)>& each, QString& problem) {
  QSqlQuery query(db_);
  query.setForwardOnly(true);
  query.prepare(HistorySql(serialNumber.has_value()));
  if (serialNumber) query.addBindValue(Text(*serialNumber));
  if (!query.exec()) {
    problem = query.lastError().text();
    return false;
  }
  HistoryEntry entry;
  const QueryRow row(query);
  while (query.next()) {
    ReadHistoryRow(row, entry);
    each(entry);
  }
  return true;
}

QString HistorySql(bool bySerial) {
  return QStringLiteral(
             "SELECT %1, ended_ms, state, result, error_line, identification_after, "
             "program_version, image_checksums FROM update_records %2 "
             "ORDER BY started_ms DESC")
      .arg(QLatin1String(kRecordColumns),
           bySerial ? QStringLiteral("WHERE serial_before = ?") : QString());
}

std::optional<UpdateStep> StepNamed(const std::string& name) {
  for (const StepDescription& d : UpdateSteps())
    if (name == d.name) return d.step;
  return std::nullopt;
}
