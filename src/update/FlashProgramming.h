#pragma once

#include "link/Updater.h"

// Writes the three firmware images; UpdateState becomes 2 when all were written.
void PrgmFlash(Updater& u);
