#pragma once

#include "core/UpdateSession.h"
#include "core/UpdateSteps.h"

#include <string>

// Reloads the standard web pages into the unit's flash.
StepOutcome ReloadWebPages(UpdateSession& u);
// The page list the library's web page reload takes: the standard pages joined by ':', closed
// by a NUL character that travels as part of the text.
std::string WebPageList();
