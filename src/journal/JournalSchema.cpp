#include "JournalSchema.h"

#include <cstdint>
#include <limits>

namespace {
constexpr char kVersionTable[] = "journal_schema";

// Each version's statements, oldest first. Texts are kept as the unit sent them (one byte a
// character); times are milliseconds since 1970 in UTC, with the bench's offset from UTC.
const std::vector<std::vector<std::string>>& Steps() {
  static const std::vector<std::vector<std::string>> steps{
      // Version 1: each update with the unit's facts before and after it, and its steps.
      {"CREATE TABLE update_records ("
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
       "error_line TEXT)",
       "CREATE TABLE update_steps ("
       "record_id TEXT NOT NULL REFERENCES update_records (id) ON DELETE CASCADE, "
       "seq INTEGER NOT NULL, "
       "step TEXT NOT NULL, "
       "started_ms BIGINT NOT NULL, "
       "ended_ms BIGINT, "
       "outcome TEXT, "
       "status INTEGER, "
       "error_line TEXT, "
       "PRIMARY KEY (record_id, seq))",
       "CREATE INDEX update_records_state ON update_records (state)"},
      // Version 2: the program's version and the image files' checksums with each record; the
      // history read newest first and by serial number.
      {"ALTER TABLE update_records ADD COLUMN program_version TEXT",
       "ALTER TABLE update_records ADD COLUMN image_checksums TEXT",
       "CREATE INDEX update_records_started ON update_records (started_ms)",
       "CREATE INDEX update_records_serial ON update_records (serial_before)"},
      // Version 3: each change of a record counts up its revision, so that a copy in a shop's
      // database is replaced only by a newer one; a bench keeps the revision its shop holds.
      {"ALTER TABLE update_records ADD COLUMN revision BIGINT NOT NULL DEFAULT 1",
       "ALTER TABLE update_records ADD COLUMN sent_revision BIGINT NOT NULL DEFAULT 0"},
      // Version 4: a bench keeps the revision of a record that its shop refused, or that could
      // not be read to be sent, and why, so that the others are sent meanwhile.
      {"ALTER TABLE update_records ADD COLUMN refused_revision BIGINT NOT NULL DEFAULT 0",
       "ALTER TABLE update_records ADD COLUMN shop_refusal TEXT"},
  };
  return steps;
}

// The version the database carries; 0 for a new one, which has no version table yet. A version
// table that cannot be read (no right to, a damaged file) gives the database's reason.
bool ReadVersion(SqlDatabase& db, int& version, std::string& problem) {
  version = 0;
  bool read = false;
  std::int64_t number = 0;
  db.forgetFailure();
  std::string reason;
  if (!db.run(
          std::string("SELECT version FROM ") + kVersionTable, {},
          [&](const SqlRow& row) {
            if (row.isNull(0)) return;
            number = row.number(0);
            read = true;
          },
          reason)) {
    if (db.failure() == SqlFailure::NoTable) return true;
    problem = "the journal's version cannot be read: " + reason;
    return false;
  }
  if (read && number >= 0 && number <= std::numeric_limits<int>::max()) {
    version = static_cast<int>(number);
    return true;
  }
  problem = read ? "the journal's version is damaged" : "the journal's version is missing";
  return false;
}

// The version table comes with the first version, in the same transaction.
std::vector<std::string> UpgradeStatements(int to) {
  std::vector<std::string> statements;
  if (to == 1) {
    statements.push_back(std::string("CREATE TABLE ") + kVersionTable +
                         " (version INTEGER NOT NULL)");
    statements.push_back(std::string("INSERT INTO ") + kVersionTable + " (version) VALUES (0)");
  }
  for (const std::string& statement : JournalSchemaSteps(to)) statements.push_back(statement);
  statements.push_back(std::string("UPDATE ") + kVersionTable +
                       " SET version = " + std::to_string(to));
  return statements;
}

bool Upgrade(SqlDatabase& db, int to, std::string& problem) {
  return InTransaction(
      db,
      [&](std::string& failure) {
        for (const std::string& statement : UpgradeStatements(to))
          if (!db.run(statement, {}, failure)) return false;
        return true;
      },
      problem);
}
}  // namespace

int JournalSchemaVersion() {
  return static_cast<int>(Steps().size());
}

const std::vector<std::string>& JournalSchemaSteps(int version) {
  return Steps().at(static_cast<std::size_t>(version - 1));
}

bool PrepareJournalSchema(SqlDatabase& db, std::string& problem) {
  int version = 0;
  if (!ReadVersion(db, version, problem)) return false;
  if (version > JournalSchemaVersion()) {
    problem = "written by a newer version of the program (journal version " +
              std::to_string(version) + "; this program reads up to version " +
              std::to_string(JournalSchemaVersion()) + "): use that version or a newer one";
    return false;
  }
  for (int to = version + 1; to <= JournalSchemaVersion(); ++to) {
    if (!Upgrade(db, to, problem)) return false;
  }
  return true;
}
