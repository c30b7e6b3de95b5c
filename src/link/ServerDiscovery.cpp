#include "link/ServerDiscovery.h"
#include "link/InterfaceLibrary.h"

#include "core/Reporting.h"
#include "link/LibraryText.h"
#include "link/StatusCode.h"

#include <string>

namespace {

const QString kWaitLine = QStringLiteral("FindServers: Wait while looking for VXI-11 Interfaces");
const QString kCountPrefix = QStringLiteral("FindServers: ");
const QString kOneServer = QStringLiteral(" server found");
const QString kManyServers = QStringLiteral(" servers found");
const QString kSelectPrompt = QStringLiteral("Select a server and press Create Link");
const QString kSearchError = QStringLiteral("Find Server Error");
const QString kNoServers = QStringLiteral("No Servers found");
const QString kFetchError = QStringLiteral("Find Server Fetch Error");

enum class ListClearing { WhenServersFound, AlreadyCleared };

void PrepareBoxes(Reporter& ui) {
  HideError(ui);
  ui.refresh(Reporter::Box::Error);
  ui.setServerResponseText(QString());
  ui.refresh(Reporter::Box::ServerResponse);
}

// Asks the library for the servers and lists them in delivery order. Returns the count the
// search reported; failures are already shown in the error box.
std::int16_t DiscoverServers(ProcedureContext& u, ListClearing clearing) {
  UpdateRecord& rec = u.rec;
  std::string buffer = ToLibraryText(rec.Bufstring);
  const std::int16_t count = LowWord(u.lib.findVXIserver(0, buffer));
  rec.Srvrstring = FromLibraryBuffer(buffer);

  // Every negative count is a failed search: the library's own failures are negative too,
  // and none of them may pass unreported.
  if (count < 0) {
    ShowError(u.ui, kSearchError + NumberText(count) + QStringLiteral(" - Retry"));
    return count;
  }
  if (count == 0) {
    ShowError(u.ui, kNoServers);
    return count;
  }

  if (clearing == ListClearing::WhenServersFound) u.ui.clearServerList();
  for (std::int32_t i = 1; i <= count; ++i) {
    u.ui.addServerEntry(FromLibraryTextUpToNul(buffer));
    if (i == count) break;
    rec.Er = LowWord(u.lib.findVXIserver(i, buffer));
    rec.Srvrstring = FromLibraryBuffer(buffer);
    // The next entry is the buffer as the failed fetch left it, so the list keeps its length.
    if (rec.Er < 0) {
      ShowError(u.ui, kFetchError + NumberText(rec.Er) + QStringLiteral(" - Call Vesk"));
    }
  }
  return count;
}

}  // namespace

void FindServerClick(ProcedureContext& u) {
  PrepareBoxes(u.ui);
  SetProgress(u.ui, kWaitLine);
  u.ui.refresh(Reporter::Box::Progress);

  const std::int16_t count = DiscoverServers(u, ListClearing::WhenServersFound);
  if (count > 0) {
    SetProgress(u.ui, kCountPrefix + NumberText(count) + (count == 1 ? kOneServer : kManyServers));
    if (count == 1) u.ui.setServerBoxText(u.ui.serverEntry(0));
    AddProgress(u.ui, u.rec, kSelectPrompt);
  }
  u.ui.setButtonEnabled(Reporter::Button::Link, true);
}

void FindSrvrs(ProcedureContext& u) {
  PrepareBoxes(u.ui);
  u.ui.setServerBoxText(QString());
  u.ui.clearServerList();

  if (DiscoverServers(u, ListClearing::AlreadyCleared) == 1) {
    u.ui.setServerBoxText(u.ui.serverEntry(0));
  }
  u.rec.MsgSentFlg = 1;
}
