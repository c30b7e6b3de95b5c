#pragma once

#include "core/ProcedureContext.h"

// Click on "Select and Create Link": opens the interface link and the device link.
// Returns true when the device link was made, so that identification may follow.
bool CreateLinkClick(ProcedureContext& u);
// The update sequence's relink; budlink is non-zero afterwards exactly when it succeeded.
void Relink(ProcedureContext& u);
