#pragma once

#include "core/UpdateSession.h"
#include "core/UpdateSteps.h"

// Commits the unit's running settings and flash ("Changes saved").
StepOutcome SaveChanges(UpdateSession& u);
// Tells the unit to reboot, lets go of its links and leaves only "Exit" enabled.
StepOutcome StartReboot(UpdateSession& u);
// Click on "Save +  Reboot": both, the reboot only after a successful save.
StepOutcome SaveAndReboot(UpdateSession& u);
