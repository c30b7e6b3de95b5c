#pragma once

#include "link/Updater.h"

// Click on "Prgm  Flash": the whole update from confirmation to final verification.
void LdFlashClick(Updater& u);
