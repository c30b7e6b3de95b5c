#pragma once

#include "core/ProcedureContext.h"

#include <QString>

#include <cstdint>

// Sends one command line over `link`; for a query (a '?' in the header,
// the text before the first space) reads the reply into Instring.
// Failures are shown in the error box and left in Er.
void DevCmd(ProcedureContext& u, std::int32_t link, const QString& command);

// Puts `command` into Cmdstring and sends it on budlink, as every caller of DevCmd does.
void SendCommand(ProcedureContext& u, const QString& command);
