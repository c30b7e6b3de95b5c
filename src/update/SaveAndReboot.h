#pragma once

#include "link/Updater.h"

// Click on "Save +  Reboot" (also called directly by the update sequence).
void RebootClick(Updater& u);
