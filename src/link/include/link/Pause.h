#pragma once

#include "core/ProcedureContext.h"

// Blocks at least `seconds` without handling window events.
void Pause(ProcedureContext& u, double seconds);
