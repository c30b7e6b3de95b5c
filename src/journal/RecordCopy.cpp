/*
 * Moves one journal record with its steps from one database to another: it is read into memory,
 * checked, and written in one transaction. CopyRecord chains ReadRecordCopy and WriteRecordCopy,
 * and a failed read ends the copy before the target is touched. The upsert's WHERE clause decides
 * whether the target takes the record, and its change count decides whether the steps are replaced
 * as well, so the two stay together.
 */
#include "RecordCopy.h"

namespace {
// Every column but the key takes the copy's value, when the copy is further along.
std::string UpsertSql() {
  std::string assignments;
  for (std::size_t i = 1; i < kRecordColumns; ++i) {
    const std::string name = ColumnName(static_cast<RecordColumn>(i));
    if (!assignments.empty()) assignments += ", ";
    assignments += name + " = excluded." + name;
  }
  // A stored open record at revision 7 gives way to a closed copy at revision 5, but a stored
  // closed one refuses an open copy at revision 9. Equal state and equal revision match neither
  // half, so repeating a copy changes nothing.
  return InsertRecord() + " ON CONFLICT (id) DO UPDATE SET " + assignments +
         " WHERE (update_records.state = '" + kOpenState + "' AND excluded.state <> '" +
         kOpenState +
         "') OR (update_records.state = excluded.state AND "
         "update_records.revision < excluded.revision)";
}

// Into `to`, inside its transaction.
bool Write(SqlDatabase& to, const RecordCopy& copy, bool& replaced, std::string& problem) {
  const auto& record = copy.record.values();
  if (!to.run(UpsertSql(), SqlValues(record.begin(), record.end()), problem)) return false;
  // A refusal by the WHERE clause is no error: the statement succeeds with no row changed, and the
  // stored steps must then stay as they are.
  replaced = to.changes() > 0;
  if (!replaced) return true;
  // The old steps go first, because the copy's steps replace the whole list rather than merge with
  // it.
  if (!to.run("DELETE FROM update_steps WHERE record_id = ?", {copy.record[RecordColumn::Id]},
              problem))
    return false;
  const std::string insertStep = InsertStep();
  for (const StepRow& step : copy.steps)
    if (!to.run(insertStep, SqlValues(step.begin(), step.end()), problem)) return false;
  return true;
}
}  // namespace

bool ReadRecordCopy(SqlDatabase& from, const std::string& id, RecordCopy& copy,
                    std::string& problem, bool* damaged) {
  bool found = false;
  std::string damage;
  copy.steps.clear();
  const SqlValues key{SqlValue::Text(id)};
  if (damaged != nullptr) *damaged = false;
  // The steps are queried only after an undamaged record row. The limit is one above kMostSteps,
  // so 1001 rows are enough to tell an overlong list without reading it all.
  if (!from.run(
          SelectRecords(from, "WHERE id = ?"), key,
          [&](const SqlRow& row) {
            ReadRecordRow(row, copy.record, damage);
            found = true;
          },
          problem) ||
      (damage.empty() && !from.run(
                             SelectSteps(from, "WHERE record_id = ? ORDER BY seq LIMIT " +
                                                   std::to_string(kMostSteps + 1)),
                             key,
                             [&](const SqlRow& row) {
                               // Later rows still arrive after a bad one; skipping them keeps the
                               // first reason.
                               if (!damage.empty()) return;
                               copy.steps.emplace_back();
                               std::string step;
                               if (!ReadStepRow(row, copy.steps.back(), step))
                                 damage = "a step: " + step;
                             },
                             problem)))
    return false;
  if (damage.empty() && copy.steps.size() > kMostSteps)
    damage = "it has more than " + std::to_string(kMostSteps) + " steps";
  if (!damage.empty()) {
    problem = "record " + id + " is damaged: " + damage;
    if (damaged != nullptr) *damaged = true;
    // A caller gets no partial list of steps from a damaged record.
    copy.steps.clear();
    return false;
  }
  if (found) return true;
  problem = "no record " + id;
  return false;
}

bool WriteRecordCopy(SqlDatabase& to, const RecordCopy& copy, bool& replaced,
                     std::string& problem) {
  replaced = false;
  return InTransaction(
      to, [&](std::string& failure) { return Write(to, copy, replaced, failure); }, problem);
}

bool CopyRecord(SqlDatabase& from, SqlDatabase& to, const std::string& id, CopiedRecord& copied,
                std::string& problem) {
  RecordCopy copy;
  if (!ReadRecordCopy(from, id, copy, problem, &copied.damaged)) return false;
  // Set before the write, so the caller knows the revision read even when the write fails.
  copied.revision = copy.revision();
  return WriteRecordCopy(to, copy, copied.replaced, problem);
}
