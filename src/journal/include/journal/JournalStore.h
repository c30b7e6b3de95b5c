#pragma once

#include "core/Outcomes.h"
#include "core/UnfinishedUpdate.h"
#include "journal/HistoryEntry.h"

#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The journal's records and steps on an open database whose schema is prepared, in SQL that
// SQLite and PostgreSQL both take. Each call is one transaction; false with `problem` (the
// database's reason) when it failed, and nothing of it is kept then.
class JournalStore {
 public:
  explicit JournalStore(QSqlDatabase db) : db_(std::move(db)) {}

  struct NewRecord {
    std::string id;
    std::int64_t startedMs = 0;
    int utcOffsetSeconds = 0;
    std::string bench;
    std::string programVersion;
    std::string imageChecksums;
    UnitFacts facts;
  };
  bool insertRecord(const NewRecord& record, QString& problem);
  // The facts of a record whose unit was not changed yet, completed.
  bool updateFacts(const std::string& id, const UnitFacts& facts, const std::string& checksums,
                   QString& problem);

  bool startStep(const std::string& id, int seq, UpdateStep step, std::int64_t ms,
                 QString& problem);
  bool endStep(const std::string& id, int seq, std::int64_t ms, const StepOutcome& outcome,
               QString& problem);

  // The update ended with `result`; `finished` when nothing is owed to the unit any more.
  bool endRecord(const std::string& id, std::int64_t ms, const std::string& result,
                 const std::string& errorLine, const std::optional<UnitFacts>& after, bool finished,
                 QString& problem);
  bool setAfter(const std::string& id, const UnitFacts& after, QString& problem);
  bool markFinished(const std::string& id, QString& problem);
  bool deleteRecord(const std::string& id, QString& problem);

  // What a record's steps so far say about its unit.
  struct Progress {
    int lastSeq = 0;
    bool updateStarted = false;  // a step after identification started
    bool valuesAtRisk = false;   // the first reboot may have run
    bool locked = false;         // the unit was found locked
  };
  bool progress(const std::string& id, Progress& out, QString& problem);

  // Unfinished records, newest first.
  std::vector<UnfinishedUpdate> unfinished(QString& problem);
  // Every record, newest first, handed to `each` one at a time; only those of `serialNumber`
  // when it is given.
  bool history(const std::optional<std::string>& serialNumber,
               const std::function<void(const HistoryEntry&)>& each, QString& problem);

 private:
  QSqlDatabase db_;
};

// "2026-12-16 14:03" of a time kept in the journal, as the bench's clock showed it.
std::string JournalTimeText(std::int64_t ms, int utcOffsetSeconds);
