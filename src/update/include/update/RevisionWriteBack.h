#pragma once

#include "core/ProcedureContext.h"

// Writes revision, serial number, MAC address, user identification and date back into the
// reprogrammed unit and saves them; UpdateState becomes 3 when every one was taken. A failed
// write does not stop the others: at the end the first failure's error line is shown again
// and the Progress Window lists what to restore by hand.
void WrtRev(ProcedureContext& u);
