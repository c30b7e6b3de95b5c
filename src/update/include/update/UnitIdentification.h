#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSession.h"

#include <string>

// Identifies the unit on the command link, reports the firmware date verdict and enables
// "Prgm  Flash" when the unit may be updated. The identification step's start and end go to
// the context's observer.
IdentificationOutcome IdentifyUnit(UpdateSession& u);
// Click on "Select and Create Link" with the server box's `address`: the link, then
// identification.
IdentificationOutcome LinkAndIdentify(UpdateSession& u, const std::string& address);
