#include "journal/JournalSchema.h"

#include "SqlTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <vector>

namespace {
constexpr char kVersionTable[] = "journal_schema";

// Each version's statements, oldest first. Texts are kept as the unit sent them (one byte a
// character); times are milliseconds since 1970 in UTC, with the bench's offset from UTC.
const std::vector<QStringList>& Steps() {
  static const std::vector<QStringList> steps{
      // Version 1: each update with the unit's facts before and after it, and its steps.
      {QStringLiteral("CREATE TABLE update_records ("
                      "id TEXT PRIMARY KEY, "
                      "state TEXT NOT NULL, "  // 'open' until nothing is owed to the unit
                      "started_ms BIGINT NOT NULL, "
                      "utc_offset_s INTEGER NOT NULL, "
                      "ended_ms BIGINT, "
                      "bench TEXT NOT NULL, "
                      "address TEXT NOT NULL, "
                      "identification_before TEXT NOT NULL, "
                      "serial_before TEXT NOT NULL, "
                      "mac_before TEXT NOT NULL, "
                      "user_idn_before TEXT, "  // NULL: the unit held none
                      "locked_before INTEGER NOT NULL, "
                      "calibration_date_before TEXT NOT NULL, "
                      "identification_after TEXT, "  // NULL: not read
                      "serial_after TEXT, "
                      "mac_after TEXT, "
                      "user_idn_after TEXT, "
                      "locked_after INTEGER, "
                      "step_reached TEXT, "
                      "result TEXT, "
                      "error_line TEXT)"),
       QStringLiteral("CREATE TABLE update_steps ("
                      "record_id TEXT NOT NULL REFERENCES update_records (id) ON DELETE CASCADE, "
                      "seq INTEGER NOT NULL, "
                      "step TEXT NOT NULL, "
                      "started_ms BIGINT NOT NULL, "
                      "ended_ms BIGINT, "
                      "outcome TEXT, "
                      "status INTEGER, "
                      "error_line TEXT, "
                      "PRIMARY KEY (record_id, seq))"),
       QStringLiteral("CREATE INDEX update_records_state ON update_records (state)")},
      // Version 2: the program's version and the image files' checksums with each record; the
      // history read newest first and by serial number.
      {QStringLiteral("ALTER TABLE update_records ADD COLUMN program_version TEXT"),
       QStringLiteral("ALTER TABLE update_records ADD COLUMN image_checksums TEXT"),
       QStringLiteral("CREATE INDEX update_records_started ON update_records (started_ms)"),
       QStringLiteral("CREATE INDEX update_records_serial ON update_records (serial_before)")},
      // Version 3: each change of a record counts up its revision, so that a copy in a shop's
      // database is replaced only by a newer one; a bench keeps the revision its shop holds.
      {QStringLiteral("ALTER TABLE update_records ADD COLUMN revision BIGINT NOT NULL DEFAULT 1"),
       QStringLiteral(
           "ALTER TABLE update_records ADD COLUMN sent_revision BIGINT NOT NULL DEFAULT 0")},
  };
  return steps;
}

bool Run(QSqlDatabase& db, const QString& statement, QString& problem) {
  QSqlQuery query(db);
  if (query.exec(statement)) return true;
  problem = query.lastError().text();
  return false;
}

// The version the database carries; 0 for a new one, which has no version table yet (a
// damaged file fails again at the first statement of the upgrade).
bool ReadVersion(QSqlDatabase& db, int& version, QString& problem) {
  QSqlQuery query(db);
  version = 0;
  if (!query.exec(QStringLiteral("SELECT version FROM %1").arg(kVersionTable))) return true;
  if (!query.next()) {
    problem = QStringLiteral("the journal's version is missing");
    return false;
  }
  version = query.value(0).toInt();
  return true;
}

// The version table comes with the first version, in the same transaction.
QStringList UpgradeStatements(int to) {
  QStringList statements;
  if (to == 1) {
    statements << QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL)").arg(kVersionTable)
               << QStringLiteral("INSERT INTO %1 (version) VALUES (0)").arg(kVersionTable);
  }
  statements << JournalSchemaSteps(to);
  statements << QStringLiteral("UPDATE %1 SET version = %2").arg(kVersionTable).arg(to);
  return statements;
}

bool Upgrade(QSqlDatabase& db, int to, QString& problem) {
  return InTransaction(
      db,
      [&](QString& failure) {
        for (const QString& statement : UpgradeStatements(to))
          if (!Run(db, statement, failure)) return false;
        return true;
      },
      problem);
}
}  // namespace

int JournalSchemaVersion() {
  return static_cast<int>(Steps().size());
}

const QStringList& JournalSchemaSteps(int version) {
  return Steps().at(static_cast<std::size_t>(version - 1));
}

bool PrepareJournalSchema(QSqlDatabase& db, QString& problem) {
  int version = 0;
  if (!ReadVersion(db, version, problem)) return false;
  if (version > JournalSchemaVersion()) {
    problem = QStringLiteral(
                  "written by a newer version of the program (journal version %1; this program "
                  "reads up to version %2): use that version or a newer one")
                  .arg(version)
                  .arg(JournalSchemaVersion());
    return false;
  }
  for (int to = version + 1; to <= JournalSchemaVersion(); ++to) {
    if (!Upgrade(db, to, problem)) return false;
  }
  return true;
}
