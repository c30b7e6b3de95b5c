#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSession.h"

#include <string>

// Where the procedures meet the journal. Without a journal in the context (tests of single
// procedures) nothing is held and nothing is read for it.

// At identification, before "CAL:LOCK 0" opens a locked unit, the first command that changes
// it: holds every fact identification read (the lock as found among them). False with
// `problem` when the journal could not hold them: the lock must stay closed.
bool HoldBeforeOpeningLock(UpdateSession& u, std::string& problem);

// At identification, for the journal only: the unit's calibration date, which the update
// overwrites. A unit that refuses the query or does not answer it leaves the date unknown;
// nothing is shown of it.
void ReadCalibrationDate(UpdateSession& u);

// Before the first image: holds the unit's facts as identification read them (the state's
// "before"). False with `problem` when they could not be written: the update must not start.
bool HoldBeforeUpdate(UpdateSession& u, std::string& problem);

// The unit stays as it is because the journal could not be written: the error box and the
// Progress Window say why, with the journal's path. Returns the error line.
std::string ReportNoJournal(UpdateSession& u, const std::string& problem);
