#pragma once

#include "JournalColumns.h"
#include "SqlDatabase.h"

#include "core/Outcomes.h"
#include "core/UnfinishedUpdate.h"
#include "journal/HistoryEntry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The journal's records and steps on an open database whose schema is prepared, in SQL that
// SQLite and PostgreSQL both take. Each call is one transaction; false with `problem` (the
// database's reason) when it failed, and nothing of it is kept then.
// How many open records one statement reads.
constexpr std::size_t kOpenRecordsAtOnce = 50;

class JournalStore {
 public:
  explicit JournalStore(SqlDatabase& db) : db_(db) {}

  struct NewRecord {
    std::string id;
    std::int64_t startedMs = 0;
    int utcOffsetSeconds = 0;
    std::string bench;
    std::string programVersion;
    std::string imageChecksums;
    UnitFacts facts;
  };
  bool insertRecord(const NewRecord& record, std::string& problem);
  // The facts of a record whose unit was not changed yet, completed.
  // The facts of the record `id` replaced, its image checksums kept.
  bool completeFacts(const std::string& id, const UnitFacts& facts, std::string& problem);
  bool updateFacts(const std::string& id, const UnitFacts& facts, const std::string& checksums,
                   std::string& problem);

  bool startStep(const std::string& id, int seq, UpdateStep step, std::int64_t ms,
                 std::string& problem);
  bool endStep(const std::string& id, int seq, std::int64_t ms, const StepOutcome& outcome,
               std::string& problem);

  // The update ended with `result`; `finished` when nothing is owed to the unit any more.
  bool endRecord(const std::string& id, std::int64_t ms, const std::string& result,
                 const std::string& errorLine, const std::optional<UnitFacts>& after, bool finished,
                 std::string& problem);
  bool setAfter(const std::string& id, const UnitFacts& after, std::string& problem);
  bool markFinished(const std::string& id, std::string& problem);
  // Closes the open record `id` without finishing it: its result says so with `reason`, and
  // when it ended is kept (`ms` when it has none). False with `problem` when `id` is no open
  // record.
  bool closeUnfinished(const std::string& id, std::int64_t ms, const std::string& reason,
                       std::string& problem);
  bool deleteRecord(const std::string& id, std::string& problem);

  // What a record holds of its unit and its steps so far.
  struct StepsSoFar {
    int lastSeq = 0;
    bool lockedAsFound = false;            // the unit was found locked
    std::vector<UpdateStep> stepsStarted;  // in order
  };
  bool stepsSoFar(const std::string& id, StepsSoFar& out, std::string& problem);
  // Whether the database holds record `id`, in any state.
  bool holds(const std::string& id, bool& held, std::string& problem);

  // Unfinished records, newest first, read kOpenRecordsAtOnce at a time (a shop may hold many),
  // each handed to `each`; a damaged one (ReadRecordRow) to `damaged` instead, with why.
  using DamagedHandler = std::function<void(const std::string& id, const std::string& damage)>;
  bool unfinished(const std::function<void(UnfinishedUpdate)>& each, const DamagedHandler& damaged,
                  std::string& problem);
  // All of them; the damaged left out.
  std::vector<UnfinishedUpdate> unfinished(std::string& problem);
  // Every record, newest first, handed to `each` one at a time; only those of `serialNumber`
  // when it is given. A damaged record comes with its `damage` said and its values as read.
  bool history(const std::optional<std::string>& serialNumber,
               const std::function<void(const HistoryEntry&)>& each, std::string& problem);

 private:
  SqlDatabase& db_;
};
