#pragma once

#include "core/Outcomes.h"
#include "core/UnfinishedUpdate.h"
#include "core/UpdateSteps.h"

#include <optional>
#include <string>
#include <vector>

// What the journal holds of the run's record, for the update layer to decide by.
struct JournalRecord {
  std::string id;                        // the record's identifier, as the history lists it
  bool open = true;                      // not closed as finished yet
  bool lockedAsFound = false;            // a unit this record was held for was found locked
  std::vector<UpdateStep> stepsStarted;  // every step whose start the record holds, in order
};

// The end of an update as its record keeps it, with the update layer's decision.
struct RecordEnd {
  UpdateResult result = UpdateResult::Failed;
  UpdateStep step = UpdateStep::BootSector;  // where it failed; the last step run otherwise
  std::string errorLine;
  std::optional<UnitFacts> after;  // the unit as read at the end; empty: not read
  bool stayOpen = false;           // unfinished: the unit may still lack what the record holds
};

// The unit was let go, and what that means for the record.
struct RecordRelease {
  enum class Fate {
    Kept,      // stays as it is
    Dropped,   // deleted: the unit was only identified and is as it was found
    Finished,  // closed: nothing is owed to the unit any more
  };
  bool lockAsFound = false;  // the calibration lock is as it was found
  Fate fate = Fate::Kept;
};

// The record of every update on disk, which the procedures keep before they change a unit and
// which lets a cut update be finished. The procedures reach it through UpdateSession; the
// front ends give the one on the user's data folder, tests a fake. It follows the update's named
// steps (each start and end is recorded). It stores; the update layer decides what a record
// owes the unit (update/JournalRules.h). Called on the procedures' thread.
class UpdateJournal : public StepObserver {
 public:
  // Holds `facts` on disk, durably, before a command that could lose them: opens the run's
  // record, or completes it while the unit is still as identification found it. A record taken
  // over to be finished keeps the facts it holds. False with `problem` (the journal's path and
  // the reason) when they could not be written: the unit must then not be changed.
  virtual bool hold(const UnitFacts& facts, std::string& problem) = 0;

  // Every unfinished record, newest first, apart from the one this run keeps.
  virtual std::vector<UnfinishedUpdate> unfinished() = 0;

  // The run finishes the unfinished record `id`: what follows is kept in it. False with
  // `problem` when the journal could not be written.
  virtual bool resume(const std::string& id, std::string& problem) = 0;

  // Completes the unfinished record `id` of this bench with `facts`: the record's own facts
  // with the values it lacked, read from a unit that still holds them. A record this bench does
  // not hold is left as it is. False with `problem` when the journal could not be written.
  virtual bool complete(const std::string& id, const UnitFacts& facts, std::string& problem) = 0;

  // Closes the unfinished record `id` without finishing its update (its unit was taken away or
  // scrapped), so that it is offered no more; `reason` is kept with it. False with `problem`
  // (the journal's path and the reason) when it is not an unfinished record or could not be
  // written.
  virtual bool closeUnfinished(const std::string& id, const std::string& reason,
                               std::string& problem) = 0;

  // The run's record: the one being written, else the one whose update ended last; empty when
  // the run has none.
  virtual std::optional<JournalRecord> runRecord() const = 0;

  // The first write of the run's record that failed once its facts were held (the journal's
  // path and the reason), so that the record is incomplete; empty when none did. A new record,
  // or one taken over, starts without.
  virtual std::string failedWrite() const = 0;

  // The update (or its finishing) ended.
  virtual void close(const RecordEnd& end) = 0;

  // The unit was let go.
  virtual void released(const RecordRelease& release) = 0;

  // The unit as read once more after an update that was not verified.
  virtual void readAfter(const UnitFacts& facts) = 0;
};
