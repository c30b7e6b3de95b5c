#pragma once

#include "core/UpdateSession.h"

// What the unit needs before the operator leaves it: a unit found locked is locked again and
// saved, the command link is destroyed and the library disconnected. The library's answers
// change nothing, since the program ends either way; the journal learns whether the lock is
// as it was found, and so does the caller (true: as found).
bool ReleaseUnit(UpdateSession& u);

// Click on "Exit": the error box hidden, the unit released, the program ended.
void ExitProgram(UpdateSession& u);
