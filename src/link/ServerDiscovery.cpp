#include "link/ServerDiscovery.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/BenchChecklist.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryBuffers.h"
#include "link/StatusCode.h"

#include <string>

namespace {

constexpr char kWaitLine[] = "FindServers: Wait while looking for VXI-11 Interfaces";
constexpr char kCountPrefix[] = "FindServers: ";
constexpr char kOneServer[] = " server found";
constexpr char kManyServers[] = " servers found";
constexpr char kSelectPrompt[] = "Select a server and press Create Link";
constexpr char kSearchError[] = "Find Server Error";
constexpr char kNoServers[] = "No Servers found";
constexpr char kFetchError[] = "Find Server Fetch Error";

enum class ListClearing { WhenServersFound, AlreadyCleared };

void PrepareBoxes(OperatorDisplay& display) {
  display.hideError();
  display.refresh(Presenter::Box::Error);
  display.setServerResponse("");
  display.refresh(Presenter::Box::ServerResponse);
}

void ReportFailure(OperatorDisplay& display, SearchOutcome& outcome, std::string line) {
  outcome.errorLine = std::move(line);
  display.showError(outcome.errorLine);
}

// Asks the library for the servers and lists them in delivery order. Failures are shown in the
// error box as they happen.
SearchOutcome DiscoverServers(UpdateSession& u, ListClearing clearing) {
  SearchOutcome outcome;
  std::string buffer = BlankBuffer(kReplyBufferLength);
  outcome.count = LowWord(u.lib.findVXIserver(0, buffer));

  // Every negative count is a failed search: the library's own failures are negative too,
  // and none of them may pass unreported.
  if (outcome.count < 0) {
    ReportFailure(u.display, outcome, kSearchError + NumberText(outcome.count) + " - Retry");
    return outcome;
  }
  if (outcome.count == 0) {
    ReportFailure(u.display, outcome, kNoServers);
    return outcome;
  }

  Presenter& presenter = u.display.presenter();
  if (clearing == ListClearing::WhenServersFound) presenter.clearServerList();
  for (std::int32_t i = 1; i <= outcome.count; ++i) {
    outcome.servers.push_back(TextUpToNul(buffer));
    presenter.addServerEntry(outcome.servers.back());
    if (i == outcome.count) break;
    outcome.lastFetchStatus = LowWord(u.lib.findVXIserver(i, buffer));
    // The next entry is the buffer as the failed fetch left it, so the list keeps its length.
    if (*outcome.lastFetchStatus < 0) {
      ReportFailure(u.display, outcome,
                    kFetchError + NumberText(*outcome.lastFetchStatus) + " - Call Vesk");
    }
  }
  return outcome;
}

}  // namespace

SearchOutcome FindServers(UpdateSession& u) {
  PrepareBoxes(u.display);
  u.display.setProgress(kWaitLine);
  u.display.refresh(Presenter::Box::Progress);

  const SearchOutcome outcome = DiscoverServers(u, ListClearing::WhenServersFound);
  if (outcome.found()) {
    u.display.setProgress(kCountPrefix + NumberText(outcome.count) +
                          (outcome.count == 1 ? kOneServer : kManyServers));
    if (outcome.count == 1) u.display.selectServer(outcome.servers.front());
    u.display.addProgress(kSelectPrompt);
  } else {
    // The wait line would say the search still runs: what to check takes its place.
    ShowBenchChecklist(u.display,
                       outcome.count < 0 ? BenchFailure::SearchFailed : BenchFailure::NothingFound);
  }
  if (WindowSurface* window = u.display.presenter().windowSurface())
    window->setButtonEnabled(WindowSurface::Button::Link, true);
  return outcome;
}

SearchOutcome SearchForUnit(UpdateSession& u) {
  PrepareBoxes(u.display);
  u.display.selectServer("");
  u.display.presenter().clearServerList();

  const SearchOutcome outcome = DiscoverServers(u, ListClearing::AlreadyCleared);
  if (outcome.count == 1) u.display.selectServer(outcome.servers.front());
  u.traffic.sinceTick = true;
  return outcome;
}
