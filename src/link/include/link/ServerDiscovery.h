#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSession.h"

// Click on "Find Server": lists the servers found and reports the count.
SearchOutcome FindServers(UpdateSession& u);
// The update sequence's search for the rebooted unit: selects the address when exactly one
// server was found, and nothing otherwise.
SearchOutcome SearchForUnit(UpdateSession& u);
