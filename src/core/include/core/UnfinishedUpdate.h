#pragma once

#include "core/UnitFacts.h"
#include "core/UpdateSteps.h"

#include <optional>
#include <string>

// An update that did not finish, as the journal kept it: the program was killed, the computer
// crashed, or the update stopped once the unit could have lost its values.
struct UnfinishedUpdate {
  std::string id;           // the record's identifier, unique across benches
  std::string startedAt;    // local time of the update's start, "2026-12-16 14:03"
  std::string bench;        // the computer that ran it
  bool otherBench = false;  // another bench ran it: finished only when chosen by name
  UnitFacts facts;
  std::optional<UpdateStep> stepReached;  // the step running or last run when it stopped
  // Another bench's record whose update runs there now: that bench's program holds it in the
  // shop's database.
  bool underWay = false;
};
