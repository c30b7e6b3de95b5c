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
  replaced = to.changes() > 0;
  if (!replaced) return true;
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
                    std::string& problem) {
  bool found = false;
  copy.steps.clear();
  const SqlValues key{SqlValue::Text(id)};
  if (!from.run(
          SelectRecords("WHERE id = ?"), key,
          [&](const SqlRow& row) {
            ReadRecordRow(row, copy.record);
            found = true;
          },
          problem) ||
      !from.run(
          SelectSteps("WHERE record_id = ? ORDER BY seq"), key,
          [&](const SqlRow& row) {
            copy.steps.emplace_back();
            ReadStepRow(row, copy.steps.back());
          },
          problem))
    return false;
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
  if (!ReadRecordCopy(from, id, copy, problem)) return false;
  copied.revision = copy.revision();
  return WriteRecordCopy(to, copy, copied.replaced, problem);
}
