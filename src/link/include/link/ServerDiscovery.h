#pragma once

#include "core/ProcedureContext.h"

// Click on "Find Server": lists the servers found and reports the count.
void FindServerClick(ProcedureContext& u);
// The update sequence's search: leaves the address as the server box text when exactly one
// server was found, and the text empty otherwise.
void FindSrvrs(ProcedureContext& u);
