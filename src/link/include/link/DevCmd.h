#pragma once

#include "core/UpdateSession.h"

#include <cstdint>
#include <string>

// Sends one command line on the record's device link; for a query (a '?' in the header, the
// text before the first space) reads the reply line into state.lastReply. Returns the status,
// also kept in state.lastStatus; a failure's line is shown in the error box.
std::int16_t SendCommand(UpdateSession& u, const std::string& command);
