#include "update/UnitRelease.h"

#include "link/DevCmd.h"
#include "link/InterfaceLibrary.h"

void ReleaseUnit(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  // A unit found locked was unlocked for the update; it leaves locked, as it came.
  bool lockAsFound = true;
  if (rec.wasLocked) {
    lockAsFound = SendCommand(u, "CAL:LOCK 1") == 0;
    lockAsFound = SendCommand(u, "*SAV 0") == 0 && lockAsFound;
  }
  if (rec.deviceLinkId != 0) {
    u.lib.destroy_link(rec.deviceLinkId);
    rec.deviceLinkId = 0;
  }
  u.lib.disconnectEth488();
  if (u.journal != nullptr) u.journal->released(lockAsFound);
}

void ExitProgram(ProcedureContext& u) {
  u.display.hideError();
  ReleaseUnit(u);
  u.display.presenter().endProgram();
}
