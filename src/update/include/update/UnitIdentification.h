#pragma once

#include "core/ProcedureContext.h"

// Identifies the unit on the new command link and reports the firmware date verdict.
void IdentifyUnit(ProcedureContext& u);
// Click on "Select and Create Link": the link, then identification.
void LinkClick(ProcedureContext& u);
