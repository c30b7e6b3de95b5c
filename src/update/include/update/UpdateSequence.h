#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSession.h"

// Click on "Prgm  Flash": the image files in the context's image folder are checked, a unit
// whose firmware is the same or newer is asked about, the update is confirmed; then the whole
// update to the final check, each named step reported to the context's observer.
UpdateOutcome UpdateUnit(UpdateSession& u);

// The finishing of a cut update on a unit that already runs the new firmware: the write-back of
// the unit's facts the session holds (its "before"), the second save, reboot and relink, and the
// final check, ending as the update does.
UpdateOutcome FinishFromWriteBack(UpdateSession& u);
// The final check alone, on a unit that already holds the values the state's "before" gives
// it; the journal's record ends as any update's.
UpdateOutcome FinishFromVerification(UpdateSession& u);
