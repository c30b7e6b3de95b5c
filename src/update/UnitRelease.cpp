#include "update/UnitRelease.h"

#include "link/InterfaceLibrary.h"
#include "link/UnitCommand.h"
#include "update/JournalRules.h"

bool ReleaseUnit(UpdateSession& u) {
  UnitState& state = u.state;
  // A unit found locked was unlocked for the update; it leaves locked, as it came.
  bool lockAsFound = true;
  if (state.before.locked) {
    lockAsFound = SendCommand(u, "CAL:LOCK 1").ok();
    lockAsFound = SendCommand(u, "*SAV 0").ok() && lockAsFound;
  }
  if (state.deviceLinkId != 0) {
    u.lib.destroy_link(state.deviceLinkId);
    state.deviceLinkId = 0;
  }
  u.lib.disconnectEth488();
  if (u.journal != nullptr) ReleaseRecord(*u.journal, lockAsFound);
  return lockAsFound;
}

void ExitProgram(UpdateSession& u) {
  u.display.hideError();
  ReleaseUnit(u);
  if (WindowSurface* window = u.display.presenter().windowSurface()) window->endProgram();
}
