#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSteps.h"

#include <optional>
#include <string>
#include <vector>

// What to tell the operator about a unit whose update ended early, by how far it came. Every
// piece of advice can be followed on the unit as it is then: once the unit may run the new
// firmware, running the update again finishes it from the journal's record.

// The update failed (UpdateResult::Failed); the unit was released afterwards, so a lock opened
// for the update was closed again when the unit still answered.
std::string AdviceAfterFailure(const UpdateOutcome& outcome, const std::string& address);

// The update was cut by Ctrl+C in or after `lastStep` (empty: before its first step), without
// releasing the unit. `atRisk` is what the unit may have lost from its first reboot to the end
// of the write-back; `lockOpened`: identification opened the unit's calibration lock.
std::string AdviceAfterCut(std::optional<UpdateStep> lastStep,
                           const std::vector<ValueToRestore>& atRisk, bool lockOpened,
                           const std::string& address);
