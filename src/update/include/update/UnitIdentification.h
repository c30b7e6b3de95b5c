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

// Whether identification stopped at the MAC address because the unit offers no service
// program (a standard VXI-11 unit, as a real 6210 is to the program's own library), and the
// line that says what such a unit needs.
bool NeedsMakersLibrary(const IdentificationOutcome& identification);
extern const char kNeedsMakersLibrary[];
