#pragma once

#include "core/Outcomes.h"
#include "core/UnfinishedUpdate.h"
#include "core/UpdateSession.h"

#include <optional>
#include <string>
#include <vector>

// Finishing an update that was cut, from the journal's record of it.

// What the operator is told of an unfinished update, one line each: when and in which step it
// was cut and where, then the values it holds (serial number, MAC address, user
// identification, calibration lock).
std::vector<std::string> UnfinishedUpdateLines(const UnfinishedUpdate& record);
// One line for a list of several: time, step, serial number, MAC address, user identification.
std::string UnfinishedUpdateSummary(const UnfinishedUpdate& record);
// "step 7 (reboot and relink)"; "no step" when none was reached.
std::string StepReachedText(const std::optional<UpdateStep>& step);

// Offers to finish one of the unfinished updates of the identified unit (a blank unit's
// after the label check): one is shown in a Yes/No box, several in a list to choose from.
// Empty when the operator declines: the records stay unfinished, and the lock one of them
// found governs what Exit closes again.
std::optional<UnfinishedUpdate> ChooseUpdateToFinish(UpdateSession& u,
                                                     const IdentificationOutcome& identified);

// Finishes `record` on the unit identification just read (`identified`). On a unit that runs
// the new firmware: the write-back of the record's values, save, reboot, relink and the final
// check; a unit that already holds every value of the record is not written to, and the
// record is closed as done. On a unit that still runs the old firmware: the whole update, with
// the record's values wherever the unit's are blank and its lock as the record found it. A
// record that does not fit the unit, or holds a value that may not go to a unit, is refused
// (Declined, the error line saying why) and nothing is sent.
UpdateOutcome FinishUpdate(UpdateSession& u, const IdentificationOutcome& identified,
                           const UnfinishedUpdate& record);
