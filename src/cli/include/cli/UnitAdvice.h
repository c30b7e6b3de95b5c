#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSteps.h"

#include <optional>
#include <string>
#include <vector>

// What to tell the operator about a unit whose update ended early, by how far it came: the
// advice of the procedures' closing advice table (the window's closing line says the same),
// which can be followed on the unit as it is then.

// The update failed (UpdateResult::Failed or ImagesNotReady); the unit was released
// afterwards, so a lock opened for the update was closed again when the unit still answered.
std::string AdviceAfterFailure(const UpdateOutcome& outcome);

// The update was cut by Ctrl+C in or after `lastStep` (empty: before its first step), without
// releasing the unit. `atRisk` is what the unit may have lost from its first reboot to the end
// of the second save; `lockOpened`: identification opened the unit's calibration lock.
std::string AdviceAfterCut(std::optional<UpdateStep> lastStep,
                           const std::vector<ValueToRestore>& atRisk, bool lockOpened);
