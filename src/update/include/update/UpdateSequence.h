#pragma once

#include "core/Outcomes.h"
#include "core/ProcedureContext.h"

// Click on "Prgm  Flash": the whole update from the confirmation to the final check, each
// named step reported to the context's observer.
UpdateOutcome UpdateUnit(ProcedureContext& u);
