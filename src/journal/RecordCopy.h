#pragma once

#include "JournalColumns.h"
#include "SqlDatabase.h"

#include <cstdint>
#include <string>
#include <vector>

// A record with its steps copied from one journal database to another (a bench's SQLite file,
// a shop's PostgreSQL database), in SQL both take. The copy replaces the one already there
// only when it is further along: a closed record over an open one, or a higher revision of the
// same state; so a record is stored once however often it is copied, and an older copy never
// undoes a newer one.
struct RecordCopy {
  RecordRow record;
  std::vector<StepRow> steps;  // in order
  std::int64_t revision() const { return record[RecordColumn::Revision].number; }
};

// The most steps a record has: each run that finishes it adds a dozen.
constexpr std::size_t kMostSteps = 1000;

// Reads record `id` with its steps; false with "no record <id>" when `from` has none, and with
// "record <id> is damaged: <why>" (and `damaged` set) when a value is larger than the program
// writes (JournalColumns.h) or it has more than kMostSteps steps.
bool ReadRecordCopy(SqlDatabase& from, const std::string& id, RecordCopy& copy,
                    std::string& problem, bool* damaged = nullptr);
// Writes `copy` into `to` in one transaction; `replaced` when `to` took it.
bool WriteRecordCopy(SqlDatabase& to, const RecordCopy& copy, bool& replaced, std::string& problem);

struct CopiedRecord {
  std::int64_t revision = 0;  // the revision read from `from`
  bool replaced = false;      // `to` took it
  bool damaged = false;       // `from` holds it damaged (ReadRecordCopy)
};
bool CopyRecord(SqlDatabase& from, SqlDatabase& to, const std::string& id, CopiedRecord& copied,
                std::string& problem);
