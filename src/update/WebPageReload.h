#pragma once

#include "link/Updater.h"

// Reloads the standard web pages into the unit's flash.
void LdHTML(Updater& u);
