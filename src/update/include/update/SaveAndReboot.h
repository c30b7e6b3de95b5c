#pragma once

#include "core/ProcedureContext.h"

// Click on "Save +  Reboot" (also called directly by the update sequence).
void RebootClick(ProcedureContext& u);
