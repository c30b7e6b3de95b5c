#pragma once

#include "core/Outcomes.h"
#include "core/UnfinishedUpdate.h"
#include "core/UpdateSteps.h"

#include <string>
#include <vector>

// The record of every update on disk, which the procedures keep before they change a unit and
// which lets a cut update be finished. The procedures reach it through UpdateSession; the
// front ends give the one on the user's data folder, tests a fake. It follows the update's named
// steps (each start and end is recorded). Called on the procedures' thread.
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

  // The update (or its finishing) ended; `outcome.after` is the unit as read at the end. A
  // record stays unfinished while the unit may lack what the record holds.
  virtual void close(const UpdateOutcome& outcome) = 0;

  // The unit was let go: `lockAsFound` when its calibration lock is as it was found (closed
  // again, or never opened). A record of a unit that was only identified is then dropped.
  virtual void released(bool lockAsFound) = 0;

  // The unit as read once more after an update that was not verified.
  virtual void readAfter(const UnitFacts& facts) = 0;
};
