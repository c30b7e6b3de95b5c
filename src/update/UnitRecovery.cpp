#include "update/UnitRecovery.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/ServerDiscovery.h"

namespace {
constexpr double kAfterSearchSeconds = 2.0;
constexpr double kAfterFailedRelinkSeconds = 0.5;
}  // namespace

bool RediscoverUnit(UpdateSession& u, int attempts) {
  // Found when a search selected its one server and no fetch of a further address failed
  // since the reboot (a failed fetch counts until a later fetch succeeds).
  std::int16_t fetchStatus = 0;
  int attempt = 1;
  for (; attempt <= attempts; ++attempt) {
    const SearchOutcome search = SearchForUnit(u);
    if (search.lastFetchStatus) fetchStatus = *search.lastFetchStatus;
    if (search.count == 1 && !search.servers.front().empty() && fetchStatus == 0) break;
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
