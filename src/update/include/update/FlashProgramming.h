#pragma once

#include "core/ProcedureContext.h"

#include <QStringList>

// Writes the three firmware images; UpdateState becomes 2 when all were written.
void PrgmFlash(ProcedureContext& u);
// The image files PrgmFlash writes, in its order; the library finds them in its file folder.
QStringList FlashImageFileNames();
