/*
 * Copies one record with its steps from one journal database to another. The record and steps are
 * first read into memory from the source, then written to the target in one transaction. The
 * upsert's condition decides whether the target's own copy gives way, and the steps are replaced
 * only when the record was, so that a record and its steps come from the same copy.
 */
#include "RecordCopy.h"
#include "SqlTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace {
// Every column of a record that travels; the revision a bench's shop holds stays on the bench.
const QStringList& RecordColumns() {
  // The order carries meaning: the id must stay first, where UpsertSql and WriteCopy expect it,
  // and the revision last, where CopyRecord reads it. New columns belong between them.
  static const QStringList columns{"id",
                                   "state",
                                   "started_ms",
                                   "utc_offset_s",
                                   "ended_ms",
                                   "bench",
                                   "address",
                                   "identification_before",
                                   "serial_before",
                                   "mac_before",
                                   "user_idn_before",
                                   "locked_before",
                                   "calibration_date_before",
                                   "identification_after",
                                   "serial_after",
                                   "mac_after",
                                   "user_idn_after",
                                   "locked_after",
                                   "step_reached",
                                   "result",
                                   "error_line",
                                   "program_version",
                                   "image_checksums",
                                   "revision"};
  return columns;
}

const QStringList& StepColumns() {
  static const QStringList columns{"record_id", "seq",     "step",   "started_ms",
                                   "ended_ms",  "outcome", "status", "error_line"};
  return columns;
}

// A count of 3 gives "?, ?, ?".
QString Placeholders(int count) {
  QStringList marks;
  for (int i = 0; i < count; ++i) marks << QStringLiteral("?");
  return marks.join(QStringLiteral(", "));
}

// Inserts an unknown id; for a known one, `excluded` is the incoming row. A closed copy replaces
// an open one whatever the revisions, and an open copy never replaces a closed one. With equal
// states the higher revision wins: open at 4 replaces open at 3, but a second copy at 4 changes
// nothing.
QString UpsertSql() {
  QStringList assignments;
  // Skips the id, which is the conflict key and equal on both sides.
  for (const QString& column : RecordColumns().mid(1))
    assignments << column + QStringLiteral(" = excluded.") + column;
  return QStringLiteral(
             "INSERT INTO update_records (%1) VALUES (%2) ON CONFLICT (id) DO UPDATE SET %3 "
             "WHERE (update_records.state = 'open' AND excluded.state <> 'open') OR "
             "(update_records.state = excluded.state AND "
             "update_records.revision < excluded.revision)")
      .arg(RecordColumns().join(QStringLiteral(", ")),
           Placeholders(static_cast<int>(RecordColumns().size())),
           assignments.join(QStringLiteral(", ")));
}

using Row = QVariantList;

// Returns false so that a caller can report the error and leave in one statement. It must run
// before the query is used again, which would replace the error.
bool Fail(const QSqlQuery& query, QString& problem) {
  problem = query.lastError().text();
  return false;
}

bool ReadRows(QSqlDatabase& db, const QString& sql, const QString& id, std::vector<Row>& rows,
              QString& problem) {
  QSqlQuery query(db);
  query.setForwardOnly(true);
  if (!query.prepare(sql)) return Fail(query, problem);
  query.addBindValue(id);
  if (!query.exec()) return Fail(query, problem);
  while (query.next()) {
    Row row;
    // Values keep the order of the SELECT, which is built from the same column list as the INSERT
    // they are later bound to.
    for (int i = 0; i < query.record().count(); ++i) row << query.value(i);
    rows.push_back(row);
  }
  return true;
}

bool Write(QSqlQuery& query, const QString& sql, const Row& values, QString& problem) {
  if (!query.prepare(sql)) return Fail(query, problem);
  for (const QVariant& value : values) query.addBindValue(value);
  return query.exec() || Fail(query, problem);
}

// Into `to`, inside its transaction.
bool WriteCopy(QSqlDatabase& to, const Row& record, const std::vector<Row>& steps, bool& replaced,
               QString& problem) {
  QSqlQuery query(to);
  if (!Write(query, UpsertSql(), record, problem)) return false;
  // No affected row means that the upsert's condition kept the target's copy. That is a success,
  // and its steps must then stay as they are.
  replaced = query.numRowsAffected() > 0;
  if (!replaced) return true;
  // The old steps have to go first: incoming ones may reuse their numbers and break the primary
  // key, and leftovers would mix two copies.
  if (!Write(query, QStringLiteral("DELETE FROM update_steps WHERE record_id = ?"),
             {record.front()}, problem))
    return false;
  const QString insertStep = QStringLiteral("INSERT INTO update_steps (%1) VALUES (%2)")
                                 .arg(StepColumns().join(QStringLiteral(", ")),
                                      Placeholders(static_cast<int>(StepColumns().size())));
  for (const Row& step : steps)
    if (!Write(query, insertStep, step, problem)) return false;
  return true;
}
}  // namespace

bool CopyRecord(QSqlDatabase& from, QSqlDatabase& to, const QString& id, CopiedRecord& copied,
                QString& problem) {
  std::vector<Row> records;
  std::vector<Row> steps;
  if (!ReadRows(from,
                QStringLiteral("SELECT %1 FROM update_records WHERE id = ?")
                    .arg(RecordColumns().join(QStringLiteral(", "))),
                id, records, problem) ||
      !ReadRows(from,
                QStringLiteral("SELECT %1 FROM update_steps WHERE record_id = ? ORDER BY seq")
                    .arg(StepColumns().join(QStringLiteral(", "))),
                id, steps, problem))
    return false;
  if (records.empty()) {
    problem = QStringLiteral("no record ") + id;
    return false;
  }
  // The revision as read from the source, reported even when the target keeps its own copy.
  copied.revision = records.front().back().toLongLong();
  copied.replaced = false;
  // `copied.replaced` is set before the steps are written, so it counts only when the whole call
  // returns true.
  return InTransaction(
      to,
      [&](QString& failure) {
        return WriteCopy(to, records.front(), steps, copied.replaced, failure);
      },
      problem);
}
