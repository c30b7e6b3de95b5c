#pragma once

#include "core/UnitFacts.h"
#include "core/UpdateSession.h"
#include "core/UpdateSteps.h"

// The reprogrammed unit must answer with the identification string read after the write-back,
// carrying the new revision and the serial number, with the MAC address and the user
// identification read before the update. `verified` receives what was read.
StepOutcome VerifyUnit(UpdateSession& u, UnitFacts& verified);
