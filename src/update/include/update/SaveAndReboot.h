#pragma once

#include "core/ProcedureContext.h"
#include "core/UpdateSteps.h"

// Commits the unit's running settings and flash ("Changes saved").
StepOutcome SaveChanges(ProcedureContext& u);
// Tells the unit to reboot, lets go of its links and leaves only "Exit" enabled.
StepOutcome StartReboot(ProcedureContext& u);
// Click on "Save +  Reboot": both, the reboot only after a successful save.
StepOutcome SaveAndReboot(ProcedureContext& u);
