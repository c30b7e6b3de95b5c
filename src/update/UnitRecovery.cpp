#include "update/UnitRecovery.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/ServerDiscovery.h"

namespace {
constexpr double kAfterSearchSeconds = 2.0;
constexpr double kAfterFailedRelinkSeconds = 0.5;
}  // namespace

bool RediscoverUnit(UpdateSession& u, int attempts) {
  int attempt = 1;
  for (; attempt <= attempts; ++attempt) {
    // Found when the search selected its one server and no status failed since.
    SearchForUnit(u);
    if (!u.display.selectedServer().empty() && u.state.lastStatus == 0) break;
  }
  u.clock.pause(kAfterSearchSeconds);

  const bool found = attempt <= attempts;
  if (found) {
    u.display.addProgress("Server found - relinking");
  } else {
    u.display.addProgress("Unable to Find the UUT" + NumberText(attempt));
    u.display.selectServer(kFactoryDefaultAddress);
    u.display.addProgress("Trying default address");
  }
  u.display.refresh(Presenter::Box::Progress);
  return found;
}

int RelinkUnit(UpdateSession& u, int attempts, LinkOutcome& last) {
  int attempt = 1;
  for (; attempt <= attempts; ++attempt) {
    last = Relink(u);
    if (last.linked()) return attempt;
    u.clock.pause(kAfterFailedRelinkSeconds);
  }
  u.display.addProgress("Unable to relink with the UUT" + NumberText(attempt));
  return 0;
}
