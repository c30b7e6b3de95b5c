#pragma once

#include "core/Clock.h"
#include "core/OperatorDisplay.h"
#include "core/UnitState.h"
#include "core/UpdateJournal.h"
#include "core/UpdateSteps.h"

#include <string>

// The binding to the interface library sits a layer above; procedures that call it include it.
class InterfaceLibrary;

// Whether the command link carried traffic since the last keep-alive tick. The tick's own state,
// apart from the update's: a tick never changes what an update knows.
struct LinkTraffic {
  bool sinceTick = false;
};

// What every procedure works with during one program run: the linked unit's state and what was
// shown (the procedures' own state), the front end's Presenter behind the OperatorDisplay, the
// interface library, the clock, an optional observer of the update's steps and the journal,
// which also follows the steps (none: nothing is kept on disk). One per front end; the front
// end owns it.
struct UpdateSession {
  UpdateSession(Presenter& presenter, InterfaceLibrary& library, Clock& clock)
      : display(presenter), lib(library), clock(clock) {}
  UpdateSession(const UpdateSession&) = delete;
  UpdateSession& operator=(const UpdateSession&) = delete;

  UnitState state;
  OperatorDisplay display;
  InterfaceLibrary& lib;
  Clock& clock;
  LinkTraffic traffic;
  StepObserver* observer = nullptr;
  UpdateJournal* journal = nullptr;
  // The folder the interface library reads the image files from; empty: the working folder.
  std::string imageFolder;
  // Updates started in this program run, and the time of day the last one started: a second
  // failure says it was a new attempt.
  int updatesStarted = 0;
  std::string lastUpdateStart;

  // The journal first: a step's start is on disk before anything else follows it.
  void stepStarted(UpdateStep step) {
    if (journal != nullptr) journal->stepStarted(step);
    if (observer != nullptr) observer->stepStarted(step);
  }
  void stepEnded(UpdateStep step, const StepOutcome& outcome) {
    if (journal != nullptr) journal->stepEnded(step, outcome);
    if (observer != nullptr) observer->stepEnded(step, outcome);
  }
};
