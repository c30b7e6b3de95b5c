/*
 * Turns each journal operation into SQL on the two tables, update_records and update_steps. A
 * writing method mostly fills a row by column, then gives the same column list to the function
 * that builds the statement and to the one that picks its values, so that the '?' marks and values
 * match. Operations that touch both tables go through RunAll. A record starts open and stays so
 * until endRecord, markFinished or closeUnfinished changes its state; unfinished() reads the open
 * ones page by page, and history() reads records in any state.
 */
#include "JournalStore.h"

#include <algorithm>

namespace {
using C = RecordColumn;

SqlValue Text(const std::string& bytes) {
  return SqlValue::Text(bytes);
}

SqlValue Integer(std::int64_t number) {
  return SqlValue::Integer(number);
}

struct Statement {
  std::string sql;
  SqlValues values;  // for the '?' marks, in order
};

// All or nothing, in one transaction.
bool RunAll(SqlDatabase& db, const std::vector<Statement>& statements, std::string& problem) {
  // One statement is already all or nothing by itself, so it needs no transaction around it.
  if (statements.size() == 1)
    return db.run(statements.front().sql, statements.front().values, problem);
  return InTransaction(
      db,
      [&](std::string& failure) {
        for (const Statement& statement : statements)
          if (!db.run(statement.sql, statement.values, failure)) return false;
        return true;
      },
      problem);
}

// ImageChecksums must stay last: completeFacts drops the last column to leave the checksums alone.
const std::vector<RecordColumn> kFactsColumns{C::Address,
                                              C::IdentificationBefore,
                                              C::SerialBefore,
                                              C::MacBefore,
                                              C::UserIdentificationBefore,
                                              C::LockedBefore,
                                              C::CalibrationDateBefore,
                                              C::ImageChecksums};
const std::vector<RecordColumn> kAfterColumns{C::IdentificationAfter, C::SerialAfter, C::MacAfter,
                                              C::UserIdentificationAfter, C::LockedAfter};
// The result, the state and the facts after the update go into one statement, so a record is never
// seen with its end written but its state not.
const std::vector<RecordColumn> kEndColumns{C::EndedMs,
                                            C::Result,
                                            C::ErrorLine,
                                            C::State,
                                            C::IdentificationAfter,
                                            C::SerialAfter,
                                            C::MacAfter,
                                            C::UserIdentificationAfter,
                                            C::LockedAfter};

SqlValue& At(StepRow& row, StepColumn column) {
  return row[static_cast<std::size_t>(column)];
}

// A row with only its id set, the start of every record written here; the updates find their
// record by it.
RecordRow RowOf(const std::string& id) {
  RecordRow row;
  row[C::Id] = Text(id);
  return row;
}
}  // namespace

bool JournalStore::insertRecord(const NewRecord& r, std::string& problem) {
  RecordRow row = RowOf(r.id);
  row[C::State] = Text(kOpenState);
  row[C::StartedMs] = Integer(r.startedMs);
  row[C::UtcOffsetSeconds] = Integer(r.utcOffsetSeconds);
  row[C::Bench] = Text(r.bench);
  PutFactsBefore(r.facts, row);
  row[C::ProgramVersion] = Text(r.programVersion);
  row[C::ImageChecksums] = Text(r.imageChecksums);
  row[C::Revision] = Integer(1);
  // The whole row is sent, so a column not set above, such as the result, goes in with the value
  // it has in a fresh RecordRow.
  return db_.run(InsertRecord(), SqlValues(row.values().begin(), row.values().end()), problem);
}

// Replaces the facts before the update and the image checksums together; completeFacts is the
// variant that keeps the checksums.
bool JournalStore::updateFacts(const std::string& id, const UnitFacts& facts,
                               const std::string& checksums, std::string& problem) {
  RecordRow row = RowOf(id);
  PutFactsBefore(facts, row);
  row[C::ImageChecksums] = Text(checksums);
  return db_.run(UpdateRecord(kFactsColumns), UpdateValues(row, kFactsColumns), problem);
}

bool JournalStore::completeFacts(const std::string& id, const UnitFacts& facts,
                                 std::string& problem) {
  // A copy, because the shared list must keep its last column for updateFacts.
  std::vector<RecordColumn> columns = kFactsColumns;
  columns.pop_back();  // the image checksums stay those of the update's start
  RecordRow row = RowOf(id);
  PutFactsBefore(facts, row);
  return db_.run(UpdateRecord(columns), UpdateValues(row, columns), problem);
}

// Adds the step's row and moves the record's step_reached in one transaction, so the two agree.
// Record id and seq are the primary key of update_steps: a seq used twice for one record fails,
// and step_reached then stays as it was.
bool JournalStore::startStep(const std::string& id, int seq, UpdateStep step, std::int64_t ms,
                             std::string& problem) {
  RecordRow row = RowOf(id);
  row[C::StepReached] = Text(StepName(step));
  StepRow started;
  At(started, StepColumn::RecordId) = Text(id);
  At(started, StepColumn::Seq) = Integer(seq);
  At(started, StepColumn::Step) = Text(StepName(step));
  At(started, StepColumn::StartedMs) = Integer(ms);
  return RunAll(db_,
                {{InsertStep(), SqlValues(started.begin(), started.end())},
                 {UpdateRecord({C::StepReached}), UpdateValues(row, {C::StepReached})}},
                problem);
}

bool JournalStore::endStep(const std::string& id, int seq, std::int64_t ms,
                           const StepOutcome& outcome, std::string& problem) {
  // Only what the end of a step adds; its name and start time stay as startStep wrote them, under
  // the same id and seq.
  const std::vector<StepColumn> ended{StepColumn::EndedMs, StepColumn::Outcome, StepColumn::Status,
                                      StepColumn::ErrorLine};
  StepRow row;
  At(row, StepColumn::RecordId) = Text(id);
  At(row, StepColumn::Seq) = Integer(seq);
  At(row, StepColumn::EndedMs) = Integer(ms);
  At(row, StepColumn::Outcome) = Text(outcome.succeeded ? "ok" : "failed");
  At(row, StepColumn::Status) = Integer(outcome.status);
  At(row, StepColumn::ErrorLine) = Text(outcome.errorLine);
  // The record is updated along with its step, with no column named and its id as the only value:
  // by the schema each change of a record counts up its revision, which tells a newer copy from an
  // older one.
  return RunAll(
      db_, {{UpdateStepRow(ended), UpdateStepValues(row, ended)}, {UpdateRecord({}), {Text(id)}}},
      problem);
}

bool JournalStore::endRecord(const std::string& id, std::int64_t ms, const std::string& result,
                             const std::string& errorLine, const std::optional<UnitFacts>& after,
                             bool finished, std::string& problem) {
  RecordRow row = RowOf(id);
  row[C::EndedMs] = Integer(ms);
  row[C::Result] = Text(result);
  row[C::ErrorLine] = Text(errorLine);
  // An update can end and still owe something to the unit: its record then has an end time and a
  // result but stays open, and unfinished() goes on returning it.
  row[C::State] = Text(finished ? kFinishedState : kOpenState);
  PutFactsAfter(after, row);
  return db_.run(UpdateRecord(kEndColumns), UpdateValues(row, kEndColumns), problem);
}

// Leaves the state, result and end time alone, so an open record stays open.
bool JournalStore::setAfter(const std::string& id, const UnitFacts& after, std::string& problem) {
  RecordRow row = RowOf(id);
  PutFactsAfter(after, row);
  return db_.run(UpdateRecord(kAfterColumns), UpdateValues(row, kAfterColumns), problem);
}

// Changes the state alone; the result and end time that endRecord wrote are kept.
bool JournalStore::markFinished(const std::string& id, std::string& problem) {
  RecordRow row = RowOf(id);
  row[C::State] = Text(kFinishedState);
  return db_.run(UpdateRecord({C::State}), UpdateValues(row, {C::State}), problem);
}

bool JournalStore::closeUnfinished(const std::string& id, std::int64_t ms,
                                   const std::string& reason, std::string& problem) {
  // COALESCE keeps an end time that is already there: 5000 stays 5000 when `ms` is 9000, while
  // NULL becomes 9000. This SQL is written by hand, so it counts up the revision itself.
  if (!db_.run("UPDATE update_records SET state = ?, result = ?, ended_ms = COALESCE(ended_ms, ?), "
               "revision = revision + 1 WHERE id = ? AND state = ?",
               {Text(kFinishedState), Text(std::string(kClosedResult) + reason), Integer(ms),
                Text(id), Text(kOpenState)},
               problem))
    return false;
  // The id is the primary key, so one row changes or none. None means that the id is unknown or
  // its record is no longer open, and the statement itself succeeds in both cases.
  if (db_.changes() == 1) return true;
  problem = "record " + id + " is not an unfinished update";
  return false;
}

bool JournalStore::deleteRecord(const std::string& id, std::string& problem) {
  // The steps go first because they refer to the record. The schema also cascades the delete, but
  // SQLite does that only on connections where foreign keys are switched on.
  return RunAll(db_,
                {{"DELETE FROM update_steps WHERE record_id = ?", {Text(id)}},
                 {"DELETE FROM update_records WHERE id = ?", {Text(id)}}},
                problem);
}

bool JournalStore::stepsSoFar(const std::string& id, StepsSoFar& out, std::string& problem) {
  out = StepsSoFar{};
  // Tells a record that does not exist, which is an error, from one without steps, which gives
  // lastSeq 0 and an empty list.
  bool found = false;
  if (!db_.run(
          "SELECT locked_before FROM update_records WHERE id = ?", {Text(id)},
          [&](const SqlRow& row) {
            found = true;
            out.lockedAsFound = row.number(0) != 0;
          },
          problem))
    return false;
  if (!found) {
    problem = "no record " + id;
    return false;
  }
  std::string name;
  return db_.run(
      "SELECT seq, step FROM update_steps WHERE record_id = ? ORDER BY seq", {Text(id)},
      [&](const SqlRow& row) {
        out.lastSeq = std::max(out.lastSeq, static_cast<int>(row.number(0)));
        row.text(1, name);
        // A step name that StepNamed does not know is left out of the list, but its number still
        // counts: rows 1, 2 and 3 with an unknown name in row 3 give lastSeq 3 and two steps.
        if (const std::optional<UpdateStep> step = StepNamed(name))
          out.stepsStarted.push_back(*step);
      },
      problem);
}

bool JournalStore::holds(const std::string& id, bool& held, std::string& problem) {
  // Set before the query, so a false result with `held` false means only that the query failed,
  // not that the record is absent.
  held = false;
  return db_.run(
      "SELECT id FROM update_records WHERE id = ?", {Text(id)},
      [&held](const SqlRow&) { held = true; }, problem);
}

bool JournalStore::unfinished(const std::function<void(UnfinishedUpdate)>& each,
                              const DamagedHandler& damaged, std::string& problem) {
  RecordRow row;
  std::string damage;
  // A page is handed out once its statement ended: `each` may use the database.
  std::vector<UnfinishedUpdate> page;
  std::vector<std::pair<std::string, std::string>> pageDamaged;
  std::size_t inPage = 0;
  const auto read = [&](const SqlRow& r) {
    // Counts damaged rows too, since it is compared with the page size; otherwise one damaged row
    // would make a full page look like the last.
    ++inPage;
    if (ReadRecordRow(r, row, damage)) {
      page.push_back(UnfinishedFromRecord(row));
    } else {
      pageDamaged.emplace_back(row[C::Id].text, damage);
    }
  };
  const auto handOut = [&] {
    // Whole records go out before the damaged ones of the same page, so newest first holds within
    // each group. Without a `damaged` handler those are passed over.
    for (UnfinishedUpdate& record : page) each(std::move(record));
    if (damaged)
      for (const auto& [id, why] : pageDamaged) damaged(id, why);
    page.clear();
    pageDamaged.clear();
  };
  // Newest first, a page at a time: each page starts after the last record of the one before.
  const std::string order =
      " ORDER BY started_ms DESC, id DESC LIMIT " + std::to_string(kOpenRecordsAtOnce);
  if (!db_.run(SelectRecords(db_, "WHERE state = ?" + order), {Text(kOpenState)}, read, problem))
    return false;
  handOut();
  // A full page may have more behind it: 120 open records are read as 50, 50 and 20, and 100 as
  // 50, 50 and an empty page.
  while (inPage == kOpenRecordsAtOnce) {
    inPage = 0;
    // `row` still holds the last record read, and the next page starts below its time and id.
    // Skipping a number of rows instead would miss some whenever `each` finishes a record and so
    // takes it out of the open ones. The id decides between equal times: after a page ending with
    // "b" at 700, "a" at 700 comes next.
    const SqlValues after{Text(kOpenState), Integer(row[C::StartedMs].number),
                          Integer(row[C::StartedMs].number), Text(row[C::Id].text)};
    if (!db_.run(SelectRecords(db_,
                               "WHERE state = ? AND (started_ms < ? OR (started_ms = ? AND "
                               "id < ?))" +
                                   order),
                 after, read, problem))
      return false;
    handOut();
  }
  return true;
}

std::vector<UnfinishedUpdate> JournalStore::unfinished(std::string& problem) {
  std::vector<UnfinishedUpdate> records;
  // When a later page fails, the records of the pages before it are still returned, with the
  // reason in `problem`.
  unfinished([&records](UnfinishedUpdate record) { records.push_back(std::move(record)); }, {},
             problem);
  return records;
}

bool JournalStore::history(const std::optional<std::string>& serialNumber,
                           const std::function<void(const HistoryEntry&)>& each,
                           std::string& problem) {
  // One row and one entry are reused for all records, so `each` must copy what it wants to keep.
  // Unlike in unfinished(), it is called while the statement is still running.
  RecordRow row;
  HistoryEntry entry;
  std::string damage;
  const auto read = [&](const SqlRow& r) {
    const bool whole = ReadRecordRow(r, row, damage);
    EntryFromRecord(row, entry);
    // Cleared for a whole record, or the damage of an earlier one would stay in the reused entry.
    entry.damage = whole ? std::string() : damage;
    each(entry);
  };
  if (!serialNumber)
    return db_.run(SelectRecords(db_, "ORDER BY started_ms DESC"), {}, read, problem);
  // The number is compared with the one read before the update, so a unit whose serial number the
  // update changed is found under its old one.
  return db_.run(SelectRecords(db_, "WHERE serial_before = ? ORDER BY started_ms DESC"),
                 {Text(*serialNumber)}, read, problem);
}
