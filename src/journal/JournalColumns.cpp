/*
 * Builds the SQL for the journal's records and steps and turns their rows into the program's own
 * types and back. Two column tables drive all of it: the enum value of a column is its index in
 * the table, in the SELECT list and in the row array, so the enum, the table and the row must keep
 * one order. A selected row goes through Read() into a RecordRow, from which EntryFromRecord() or
 * UnfinishedFromRecord() takes its fields. In the other direction the Put functions fill a row,
 * and the Update functions pair a statement with its values.
 */
#include "JournalColumns.h"

#include "RecordStamps.h"

#include <algorithm>

namespace {
using Kind = SqlValue::Kind;

// The most characters a text column holds: a unit's texts come in replies of
// kReplyBufferLength bytes, the program's own are short; a database's value beyond its column's
// size was not written by the program, and its record is refused as damaged.
constexpr std::size_t kUnitText = 256;
constexpr std::size_t kProgramText = 4096;

// `most` counts only for a text: Read() does not compare it for an integer column.
struct Column {
  const char* name;
  Kind kind;
  std::size_t most = kUnitText;  // characters, for a text
};

// An entry's place must equal its RecordColumn value, so a new column goes at the same place in
// both, with kRecordColumns raised. The compiler rejects only too many entries; with too few, the
// last ones have a null name.
constexpr std::array<Column, kRecordColumns> kRecordTable{{
    {"id", Kind::Text},
    {"state", Kind::Text},
    {"started_ms", Kind::Integer},
    {"utc_offset_s", Kind::Integer},
    {"ended_ms", Kind::Integer},
    {"bench", Kind::Text},
    {"address", Kind::Text},
    {"identification_before", Kind::Text},
    {"serial_before", Kind::Text},
    {"mac_before", Kind::Text},
    {"user_idn_before", Kind::Text},
    {"locked_before", Kind::Integer},
    {"calibration_date_before", Kind::Text},
    {"identification_after", Kind::Text},
    {"serial_after", Kind::Text},
    {"mac_after", Kind::Text},
    {"user_idn_after", Kind::Text},
    {"locked_after", Kind::Integer},
    {"step_reached", Kind::Text},
    {"result", Kind::Text, kProgramText},
    {"error_line", Kind::Text, kProgramText},
    {"program_version", Kind::Text},
    {"image_checksums", Kind::Text, kProgramText},
    {"revision", Kind::Integer},
}};

// Indexed by StepColumn under the same rule: Seq is 1 and finds "seq".
constexpr std::array<Column, kStepColumns> kStepTable{{
    {"record_id", Kind::Text},
    {"seq", Kind::Integer},
    {"step", Kind::Text},
    {"started_ms", Kind::Integer},
    {"ended_ms", Kind::Integer},
    {"outcome", Kind::Text},
    {"status", Kind::Integer},
    {"error_line", Kind::Text, kProgramText},
}};

// The columns as a statement on `db` selects them: each text bounded to one character more
// than its column holds, so that a longer one shows without reaching the program whole.
template <std::size_t N>
std::string BoundedNames(const SqlDatabase& db, const std::array<Column, N>& table) {
  std::string names;
  for (const Column& column : table) {
    if (!names.empty()) names += ", ";
    // With `most` at 256 the statement asks for 257 characters: a text of 256 arrives whole and
    // passes Read(), one of 300 arrives as 257 and is refused.
    names += column.kind == Kind::Text ? db.boundedText(column.name, column.most + 1)
                                       : std::string(column.name);
  }
  return names;
}

template <std::size_t N>
std::string Names(const std::array<Column, N>& table) {
  std::string names;
  for (const Column& column : table) {
    if (!names.empty()) names += ", ";
    names += column.name;
  }
  return names;
}

template <std::size_t N>
std::string Insert(const char* table, const std::array<Column, N>& columns) {
  std::string marks;
  // One mark for each column, in table order, so the values of a whole row can be bound as they
  // stand.
  for (std::size_t i = 0; i < N; ++i) marks += i == 0 ? "?" : ", ?";
  return std::string("INSERT INTO ") + table + " (" + Names(columns) + ") VALUES (" + marks + ")";
}

// Overwrites kind, number and text of each value, since `out` may still hold the row before. On
// false the row is filled all the same, with the overlong text as it came, so the caller must look
// at the result before using more than its keys.
template <std::size_t N>
bool Read(const SqlRow& row, const std::array<Column, N>& columns, std::array<SqlValue, N>& out,
          std::string& damage) {
  damage.clear();
  for (std::size_t i = 0; i < N; ++i) {
    const int index = static_cast<int>(i);
    SqlValue& value = out[i];
    // NULL keeps its own kind whatever the column, so that "the unit held none" stays apart from
    // an empty text.
    if (row.isNull(index)) {
      value.kind = Kind::Null;
      value.number = 0;
      value.text.clear();
    } else if (columns[i].kind == Kind::Integer) {
      value.kind = Kind::Integer;
      value.number = row.number(index);
      value.text.clear();
    } else {
      value.kind = Kind::Text;
      value.number = 0;
      row.text(index, value.text);
      // The first damage is told; the row is read to its end, for the keys it holds.
      if (value.text.size() > columns[i].most && damage.empty())
        damage = std::string("its ") + columns[i].name + " is longer than " +
                 std::to_string(columns[i].most) + " characters";
    }
  }
  return damage.empty();
}

SqlValue Text(const std::string& bytes) {
  return SqlValue::Text(bytes);
}

SqlValue Flag(bool set) {
  return SqlValue::Integer(set ? 1 : 0);
}

// A text read into `out`, empty for NULL (whose text is empty); its room is kept.
void TextOf(const SqlValue& value, std::string& out) {
  out = value.text;
}

// Fills five facts from the before or the after columns. The address and the calibration date have
// no after column, so callers copy them for the before facts themselves.
void FactsOf(const RecordRow& row, bool after, UnitFacts& facts) {
  using C = RecordColumn;
  TextOf(row[after ? C::IdentificationAfter : C::IdentificationBefore], facts.identification);
  TextOf(row[after ? C::SerialAfter : C::SerialBefore], facts.serialNumber);
  TextOf(row[after ? C::MacAfter : C::MacBefore], facts.macAddress);
  const SqlValue& user = row[after ? C::UserIdentificationAfter : C::UserIdentificationBefore];
  // A user identification that is empty but not NULL still counts as held.
  facts.hasUserIdentification = !user.isNull();
  TextOf(user, facts.userIdentification);
  // NULL was read as number 0, so an unknown lock comes out as not locked.
  facts.locked = row[after ? C::LockedAfter : C::LockedBefore].number != 0;
}
}  // namespace

const char* ColumnName(RecordColumn column) {
  return kRecordTable[static_cast<std::size_t>(column)].name;
}

const char* ColumnName(StepColumn column) {
  return kStepTable[static_cast<std::size_t>(column)].name;
}

// `tail` is appended as it stands and may carry its own marks. The names come in table order
// because Read() finds a column by its index.
std::string SelectRecords(const SqlDatabase& db, const std::string& tail) {
  return "SELECT " + BoundedNames(db, kRecordTable) + " FROM update_records " + tail;
}

std::string SelectSteps(const SqlDatabase& db, const std::string& tail) {
  return "SELECT " + BoundedNames(db, kStepTable) + " FROM update_steps " + tail;
}

std::string InsertRecord() {
  return Insert("update_records", kRecordTable);
}

std::string InsertStep() {
  return Insert("update_steps", kStepTable);
}

// For State and EndedMs this gives "UPDATE update_records SET state = ?, ended_ms = ?, revision =
// revision + 1 WHERE id = ?". An empty list still makes a valid statement that only raises the
// revision. Leave Revision out of `columns`, as the statement assigns it already.
std::string UpdateRecord(const std::vector<RecordColumn>& columns) {
  std::string sql = "UPDATE update_records SET ";
  for (const RecordColumn column : columns) sql += std::string(ColumnName(column)) + " = ?, ";
  return sql + "revision = revision + 1 WHERE id = ?";
}

// Follows the marks of UpdateRecord(), so both need the same list in the same order; the
// identifier comes last, for the WHERE.
SqlValues UpdateValues(const RecordRow& row, const std::vector<RecordColumn>& columns) {
  SqlValues values;
  for (const RecordColumn column : columns) values.push_back(row[column]);
  values.push_back(row[RecordColumn::Id]);
  return values;
}

// Needs at least one column: nothing else follows SET here, so an empty list would not be valid
// SQL.
std::string UpdateStepRow(const std::vector<StepColumn>& columns) {
  std::string sql = "UPDATE update_steps SET ";
  for (std::size_t i = 0; i < columns.size(); ++i)
    sql += std::string(i == 0 ? "" : ", ") + ColumnName(columns[i]) + " = ?";
  return sql + " WHERE " + ColumnName(StepColumn::RecordId) + " = ? AND " +
         ColumnName(StepColumn::Seq) + " = ?";
}

SqlValues UpdateStepValues(const StepRow& row, const std::vector<StepColumn>& columns) {
  SqlValues values;
  for (const StepColumn column : columns) values.push_back(row[static_cast<std::size_t>(column)]);
  // The two keys follow in the order of the WHERE marks, record_id before seq.
  values.push_back(row[static_cast<std::size_t>(StepColumn::RecordId)]);
  values.push_back(row[static_cast<std::size_t>(StepColumn::Seq)]);
  return values;
}

bool ReadRecordRow(const SqlRow& row, RecordRow& record, std::string& damage) {
  return Read(row, kRecordTable, record.values(), damage);
}

bool ReadStepRow(const SqlRow& row, StepRow& step, std::string& damage) {
  return Read(row, kStepTable, step, damage);
}

void PutFactsBefore(const UnitFacts& facts, RecordRow& row) {
  using C = RecordColumn;
  row[C::Address] = Text(facts.address);
  row[C::IdentificationBefore] = Text(facts.identification);
  row[C::SerialBefore] = Text(facts.serialNumber);
  row[C::MacBefore] = Text(facts.macAddress);
  // NULL records that the unit held no user identification; FactsOf() reads it back as such.
  row[C::UserIdentificationBefore] =
      facts.hasUserIdentification ? Text(facts.userIdentification) : SqlValue{};
  row[C::LockedBefore] = Flag(facts.locked);
  row[C::CalibrationDateBefore] = Text(facts.calibrationDate);
}

void PutFactsAfter(const std::optional<UnitFacts>& facts, RecordRow& row) {
  using C = RecordColumn;
  // Cleared first, so that a row used before keeps nothing of an earlier reading when `facts` is
  // empty, nor an old user identification when the new facts have none.
  for (const C column : {C::IdentificationAfter, C::SerialAfter, C::MacAfter,
                         C::UserIdentificationAfter, C::LockedAfter})
    row[column] = SqlValue{};
  if (!facts) return;
  row[C::IdentificationAfter] = Text(facts->identification);
  row[C::SerialAfter] = Text(facts->serialNumber);
  row[C::MacAfter] = Text(facts->macAddress);
  if (facts->hasUserIdentification)
    row[C::UserIdentificationAfter] = Text(facts->userIdentification);
  row[C::LockedAfter] = Flag(facts->locked);
}

void EntryFromRecord(const RecordRow& row, HistoryEntry& entry) {
  using C = RecordColumn;
  TextOf(row[C::Id], entry.id);
  entry.startedMs = row[C::StartedMs].number;
  // Any number a database holds fits; beyond a day it is no offset (RecordTimeOf).
  entry.utcOffsetSeconds = static_cast<int>(
      std::clamp<std::int64_t>(row[C::UtcOffsetSeconds].number, -2 * 86400, 2 * 86400));
  // NULL means no end was recorded, which a time of 0 could not tell.
  const SqlValue& ended = row[C::EndedMs];
  entry.endedMs = ended.isNull() ? std::nullopt : std::optional<std::int64_t>(ended.number);
  TextOf(row[C::Bench], entry.bench);
  TextOf(row[C::Address], entry.before.address);
  FactsOf(row, false, entry.before);
  TextOf(row[C::CalibrationDateBefore], entry.before.calibrationDate);
  // This column alone decides whether the unit was read afterwards: PutFactsAfter() sets it
  // whenever it has facts, even to an empty text.
  if (row[C::IdentificationAfter].isNull()) {
    entry.after.reset();
  } else {
    // Made only when absent, so that the texts of an entry used before keep their room.
    if (!entry.after) entry.after.emplace();
    FactsOf(row, true, *entry.after);
  }
  // Any other state, NULL included, counts as not finished.
  entry.finished = row[C::State].text == kFinishedState;
  entry.stepReached = StepNamed(row[C::StepReached].text);
  TextOf(row[C::Result], entry.result);
  TextOf(row[C::ErrorLine], entry.errorLine);
  TextOf(row[C::ProgramVersion], entry.programVersion);
  TextOf(row[C::ImageChecksums], entry.imageChecksums);
}

// Does not look at the state: the caller has to select the open records.
UnfinishedUpdate UnfinishedFromRecord(const RecordRow& row) {
  using C = RecordColumn;
  UnfinishedUpdate record;
  TextOf(row[C::Id], record.id);
  record.startedAt = JournalTimeText(row[C::StartedMs].number, row[C::UtcOffsetSeconds].number);
  TextOf(row[C::Bench], record.bench);
  FactsOf(row, false, record.facts);
  TextOf(row[C::Address], record.facts.address);
  TextOf(row[C::CalibrationDateBefore], record.facts.calibrationDate);
  record.stepReached = StepNamed(row[C::StepReached].text);
  return record;
}

// Compares with the names in UpdateSteps(), which makes those names part of the stored format:
// once a step is renamed, records holding its old name read as having reached no step.
std::optional<UpdateStep> StepNamed(const std::string& name) {
  for (const StepDescription& d : UpdateSteps())
    if (name == d.name) return d.step;
  return std::nullopt;
}
