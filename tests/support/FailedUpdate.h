#pragma once

#include "core/Outcomes.h"

#include <utility>
#include <vector>

// An update that failed in `step` once the unit was changed, leaving `toRestore` to be restored:
// what the closing advice is given.
inline UpdateOutcome FailedUpdate(UpdateStep step, std::vector<ValueToRestore> toRestore = {}) {
  UpdateOutcome outcome;
  outcome.result = UpdateResult::Failed;
  outcome.step = step;
  outcome.unitChanged = true;
  outcome.toRestore = std::move(toRestore);
  return outcome;
}
