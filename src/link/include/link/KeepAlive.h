#pragma once

#include "core/ProcedureContext.h"

// Tick of the window timer: probes an idle command link with a bus-status query.
void KeepAliveTick(ProcedureContext& u);
