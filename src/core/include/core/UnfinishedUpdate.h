#pragma once

#include "core/UnitFacts.h"
#include "core/UpdateSteps.h"

#include <optional>
#include <string>

// What an update holds on disk before it changes a unit: the unit as identification read it
// (the lock as it was found, before identification opened it), its calibration date and where
// it stood. Texts are bytes as the unit sent them.
struct HeldFacts {
  UnitFacts unit;
  std::string calibrationDate;  // the "CAL:DATE?" answer; empty when unknown
  std::string address;
};

// An update that did not finish, as the journal kept it: the program was killed, the computer
// crashed, or the update stopped once the unit could have lost its values.
struct UnfinishedUpdate {
  std::string id;         // the record's identifier, unique across benches
  std::string startedAt;  // local time of the update's start, "2026-12-16 14:03"
  std::string bench;      // the computer that ran it
  HeldFacts facts;
  std::optional<UpdateStep> stepReached;  // the step running or last run when it stopped
};
