#pragma once

#include "link/Updater.h"

// Tick of the window timer: probes an idle command link with a bus-status query.
void KeepAliveTick(Updater& u);
