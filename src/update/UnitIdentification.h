#pragma once

#include "link/Updater.h"

// Identifies the unit on the new command link and reports the firmware date verdict.
void IdentifyUnit(Updater& u);
// Click on "Select and Create Link": the link, then identification.
void LinkClick(Updater& u);
