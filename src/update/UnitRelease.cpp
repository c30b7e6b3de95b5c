#include "update/UnitRelease.h"

#include "core/Reporting.h"
#include "link/DevCmd.h"
#include "link/InterfaceLibrary.h"

void ReleaseUnit(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  // A unit found locked was unlocked for the update; it leaves locked, as it came.
  if (rec.Lockstate == 1) {
    SendCommand(u, QStringLiteral("CAL:LOCK 1"));
    SendCommand(u, QStringLiteral("*SAV 0"));
  }
  if (rec.budlink != 0) {
    u.lib.destroy_link(rec.budlink);
    rec.budlink = 0;
  }
  u.lib.disconnectEth488();
}

void ExitClick(ProcedureContext& u) {
  HideError(u.ui);
  ReleaseUnit(u);
  u.ui.endProgram();
}
