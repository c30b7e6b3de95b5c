#pragma once

#include "link/Updater.h"

// Writes revision, serial number, MAC address, user identification and date back into the
// reprogrammed unit; UpdateState becomes 3 on success.
void WrtRev(Updater& u);
