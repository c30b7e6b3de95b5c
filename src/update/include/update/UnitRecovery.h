#pragma once

#include "core/UpdateSession.h"
#include "link/LinkEstablishment.h"

// Finding and relinking the unit after it rebooted.

// Searches up to `attempts` times until exactly one server is found, waits, and reports the
// outcome. When every attempt failed, the factory default address is selected so that the
// relink can still try it. Returns whether a search found the unit.
bool RediscoverUnit(UpdateSession& u, int attempts);

// Relinks up to `attempts` times. Returns the number of the attempt that made the command
// link, or 0 after reporting that every attempt failed; `last` holds the last attempt's outcome.
int RelinkUnit(UpdateSession& u, int attempts, LinkOutcome& last);
