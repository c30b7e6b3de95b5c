#pragma once

#include "core/ProcedureContext.h"

// Reloads the standard web pages into the unit's flash.
void LdHTML(ProcedureContext& u);
