#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSession.h"

#include <vector>

struct WriteBackOutcome {
  StepOutcome step;  // failed when any value was not taken; the first failure's line
  std::vector<ValueToRestore> notRestored;
};

// Writes revision, serial number, MAC address, user identification and date back into the
// reprogrammed unit and saves them; state.stage becomes WrittenBack when every one was taken. A
// failed write does not stop the others: at the end the first failure's error line is shown
// again and the Progress Window lists what to restore by hand.
WriteBackOutcome WriteBackUnitValues(UpdateSession& u);
