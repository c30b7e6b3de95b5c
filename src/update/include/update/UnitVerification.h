#pragma once

#include "core/ProcedureContext.h"
#include "core/UnitFacts.h"
#include "core/UpdateSteps.h"

// The reprogrammed unit must answer with the identification string read after the write-back,
// carrying the new revision and the serial number, with the MAC address and the user
// identification read before the update. `verified` receives what was read.
StepOutcome VerifyUnit(ProcedureContext& u, UnitFacts& verified);
