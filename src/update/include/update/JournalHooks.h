#pragma once

#include "core/Outcomes.h"
#include "core/UnfinishedUpdate.h"
#include "core/UpdateSession.h"

#include <string>
#include <vector>

// Where the procedures meet the journal. Without a journal in the context (tests of single
// procedures) nothing is held and nothing is read for it.

// At identification, before "CAL:LOCK 0" opens a locked unit: reads the calibration date and,
// when the unit is locked, holds what identification knows so far (the lock as found among
// it). False with `problem` when the journal could not hold it: the lock must stay closed.
bool HoldBeforeOpeningLock(UpdateSession& u, std::string& problem);

// Before the first image: holds the unit's facts as identification read them (the state's
// "before"). False with `problem` when they could not be written: the update must not start.
bool HoldBeforeUpdate(UpdateSession& u, std::string& problem);

// The unit stays as it is because the journal could not be written: the error box and the
// Progress Window say why, with the journal's path. Returns the error line.
std::string ReportNoJournal(UpdateSession& u, const std::string& problem);

// Whether an unfinished update may be finished on the unit identification read: its serial
// number is the record's, or it runs the carried firmware with a blank serial number field (the
// state the first reboot leaves it in). A unit with newer firmware never fits.
bool FitsUnit(const UnfinishedUpdate& record, const UnitFacts& unit);

// The journal's unfinished updates that fit the identified unit, newest first.
std::vector<UnfinishedUpdate> FittingUnfinished(UpdateSession& u, const UnitFacts& unit);
