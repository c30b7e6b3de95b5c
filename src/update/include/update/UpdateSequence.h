#pragma once

#include "core/ProcedureContext.h"

// Click on "Prgm  Flash": the whole update from confirmation to final verification.
void LdFlashClick(ProcedureContext& u);
