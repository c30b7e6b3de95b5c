/*
 * Forwards the wait, in seconds, to the clock in the context.
 */
#include "link/Pause.h"

void Pause(ProcedureContext& u, double seconds) {
  u.clock.pause(seconds);
}
