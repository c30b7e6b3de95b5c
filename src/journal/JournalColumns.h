#pragma once

#include "SqlDatabase.h"

#include "core/UnfinishedUpdate.h"
#include "journal/HistoryEntry.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The columns of the journal's two tables, each listed once with the kind of value it holds:
// every statement on records and steps takes its column names from here, and every reading
// goes through one row reader. The order is the tables' own (JournalSchema.cpp).

enum class RecordColumn {
  Id,
  State,  // kOpenState until nothing is owed to the unit, then kFinishedState
  StartedMs,
  UtcOffsetSeconds,
  EndedMs,
  Bench,
  Address,
  IdentificationBefore,
  SerialBefore,
  MacBefore,
  UserIdentificationBefore,  // NULL: the unit held none
  LockedBefore,
  CalibrationDateBefore,
  IdentificationAfter,  // NULL: not read
  SerialAfter,
  MacAfter,
  UserIdentificationAfter,
  LockedAfter,
  StepReached,
  Result,
  ErrorLine,
  ProgramVersion,
  ImageChecksums,
  Revision,  // counts every change, so that a copy is replaced only by a newer one
};
constexpr std::size_t kRecordColumns = 24;
// Not in RecordColumn: the revision a bench's shop holds stays on the bench (sent_revision).

enum class StepColumn { RecordId, Seq, Step, StartedMs, EndedMs, Outcome, Status, ErrorLine };
constexpr std::size_t kStepColumns = 8;

constexpr char kOpenState[] = "open";
constexpr char kFinishedState[] = "finished";
// The result of a record closed without its update finished, followed by the reason given.
constexpr char kClosedResult[] = "closed without finishing: ";

const char* ColumnName(RecordColumn column);
const char* ColumnName(StepColumn column);

// One row of each table, a value per column in the table's order.
class RecordRow {
 public:
  SqlValue& operator[](RecordColumn column) { return values_[static_cast<std::size_t>(column)]; }
  const SqlValue& operator[](RecordColumn column) const {
    return values_[static_cast<std::size_t>(column)];
  }
  const std::array<SqlValue, kRecordColumns>& values() const { return values_; }
  std::array<SqlValue, kRecordColumns>& values() { return values_; }

 private:
  std::array<SqlValue, kRecordColumns> values_;
};
using StepRow = std::array<SqlValue, kStepColumns>;

// "SELECT <every record column> FROM update_records <tail>" on `db`, every text bounded to one
// character more than its column holds (SqlDatabase::boundedText); the same for steps.
std::string SelectRecords(const SqlDatabase& db, const std::string& tail);
std::string SelectSteps(const SqlDatabase& db, const std::string& tail);
// "INSERT INTO update_records (<every column>) VALUES (?, ...)"; the same for steps.
std::string InsertRecord();
std::string InsertStep();
// "UPDATE update_records SET <column> = ?, ..., revision = revision + 1 WHERE id = ?".
std::string UpdateRecord(const std::vector<RecordColumn>& columns);
// The values UpdateRecord(columns) takes, from `row`, and the record's identifier.
SqlValues UpdateValues(const RecordRow& row, const std::vector<RecordColumn>& columns);
// "UPDATE update_steps SET <column> = ?, ... WHERE record_id = ? AND seq = ?", and its values
// from `row`.
std::string UpdateStepRow(const std::vector<StepColumn>& columns);
SqlValues UpdateStepValues(const StepRow& row, const std::vector<StepColumn>& columns);

// The row reader: a row of SelectRecords() or SelectSteps(), in place, so that its texts keep
// their room from one row to the next. False with `damage` ("its user_idn_before is longer
// than 256 characters") for a row the program never wrote: a text longer than its column holds.
bool ReadRecordRow(const SqlRow& row, RecordRow& record, std::string& damage);
bool ReadStepRow(const SqlRow& row, StepRow& step, std::string& damage);

// The unit's facts into a record's "before" columns (and its address), or "after" ones.
void PutFactsBefore(const UnitFacts& facts, RecordRow& row);
void PutFactsAfter(const std::optional<UnitFacts>& facts, RecordRow& row);

// What a record's row says, for the history (in place, as ReadRecordRow) and for finishing.
void EntryFromRecord(const RecordRow& row, HistoryEntry& entry);
UnfinishedUpdate UnfinishedFromRecord(const RecordRow& row);

// The step a stored name stands for; empty for none.
std::optional<UpdateStep> StepNamed(const std::string& name);
