#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSession.h"

// The unit's firmware date (the numeric value of its yymmdd digits) against the carried one.
FirmwareVerdict FirmwareVerdictFor(double unitDate);

// "Prgm  Flash" stays available whatever the verdict, since a technician may mean to program
// the same firmware again or to go back to this one; on a unit whose firmware is the same or
// newer that takes a question of its own, naming both dates, with No as its default. True
// when the update may go on to its usual warning.
bool ConfirmFirmwareChoice(UpdateSession& u);
