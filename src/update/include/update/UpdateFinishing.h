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

// How a record is finished on the unit as identification read it: the whole update again on
// the old firmware, or where the cut may have left an image half written (it stopped before
// the first reboot); on the new firmware from the write-back, or, when the record's values
// were saved and the unit holds every one of them, only the final check.
enum class FinishingPath { WholeUpdate, WriteBack, Verification };
FinishingPath PathToFinish(const UnfinishedUpdate& record, const UnitFacts& unit);

// Finishes `record` on the unit identification just read (`identified`), by its path: the
// write-back of the record's values, save, reboot, relink and the final check; only the final
// check, on a unit that already holds them (nothing is written); or the whole update, with the
// record's values wherever the unit's are blank and its lock as the record found it. A record
// that does not fit the unit, or holds a value that may not go to a unit, is refused
// (Declined, the error line saying why) and nothing is sent.
UpdateOutcome FinishUpdate(UpdateSession& u, const IdentificationOutcome& identified,
                           const UnfinishedUpdate& record);
