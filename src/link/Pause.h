#pragma once

#include "link/Updater.h"

// Blocks at least `seconds` without handling window events.
void Pause(Updater& u, double seconds);
