#include "link/LinkEstablishment.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/BenchChecklist.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryBuffers.h"
#include "link/StatusCode.h"

namespace {

constexpr char kDeviceName[] = "inst0";
constexpr char kInterfaceMarker[] = "inst";
constexpr int kInterfaceNameLength = 10;
constexpr std::int32_t kInterfaceNameSelector = 0;

constexpr char kWrongAddressText[] =
    "Use LAN Reset button to reset IP adress to 192.168.0.254 before starting this update";
constexpr char kWrongAddressTitle[] = "Wrong IP address to start update process";
constexpr char kLinkCreatedTo[] = "Link created to ";
constexpr char kNameAlert[] = "Alert!  Interface name not inst0";

// Where the operator's link and the update sequence's relink differ.
struct LinkStyle {
  double pauseAroundDisconnectSeconds;
  const char* emptyServerError;
  bool reportProgress;  // "Link created to" lines replace the text; alert on a bad name
};

constexpr LinkStyle kClickStyle{0.0, "No server selected - Select server and Retry", true};
constexpr LinkStyle kRelinkStyle{0.5, "No server IP in combSrvrs.text", false};

LinkOutcome Refused(LinkResult result, std::string errorLine = {}) {
  return {result, 0, std::move(errorLine)};
}

// A failed call is shown with its status and ends the link.
bool Failed(UpdateSession& u, std::int32_t result, const char* message, LinkOutcome& outcome) {
  const std::int16_t status = LowWord(result);
  if (status == 0) return false;
  outcome = {LinkResult::Failed, status, message + NumberText(status) + " - Retry"};
  u.display.showError(outcome.errorLine);
  return true;
}

// Drops the old command link and ends the connection to the server.
void DropOldLink(UpdateSession& u, const LinkStyle& style) {
  if (u.state.deviceLinkId != 0) {
    u.lib.destroy_link(u.state.deviceLinkId);
    u.state.deviceLinkId = 0;
  }
  if (style.pauseAroundDisconnectSeconds > 0) u.clock.pause(style.pauseAroundDisconnectSeconds);
  u.lib.disconnectEth488();
  if (style.pauseAroundDisconnectSeconds > 0) u.clock.pause(style.pauseAroundDisconnectSeconds);
}

// Opens the interface link and the device link "inst0" on `server`, the factory default
// address. The device link becomes the command link.
LinkOutcome OpenLinks(UpdateSession& u, const std::string& server, const LinkStyle& style) {
  LinkOutcome outcome;
  std::int32_t interfaceLinkId = 0;
  if (Failed(u, u.lib.create_link(server, 0, 0, 0, interfaceLinkId), "Create interface link error",
             outcome)) {
    return outcome;
  }
  if (WindowSurface* window = u.display.presenter().windowSurface())
    window->setLinkLostVisible(false);
  if (style.reportProgress) u.display.setProgress(kLinkCreatedTo + server);

  std::string name = BlankBuffer(kInterfaceNameLength);
  if (Failed(u, u.lib.interface_name(kInterfaceNameSelector, name), "Interface name query error",
             outcome)) {
    return outcome;
  }
  if (name.find(kInterfaceMarker) == std::string::npos) {
    if (style.reportProgress) {
      u.display.setProgress(kNameAlert);
      u.display.beep();
    }
    return Refused(LinkResult::WrongInterfaceName);
  }

  std::int32_t deviceLinkId = 0;
  if (Failed(u, u.lib.create_link(kDeviceName, 0, 0, 0, deviceLinkId), "Create link to inst0 error",
             outcome)) {
    return outcome;
  }
  const std::string created = std::string(kLinkCreatedTo) + kDeviceName;
  if (style.reportProgress) {
    u.display.setProgress(created);
  } else {
    u.display.addProgress(created);
  }
  u.traffic.sinceTick = true;
  u.state.deviceLinkId = deviceLinkId;
  return {LinkResult::Linked, 0, {}};
}

LinkOutcome EstablishLink(UpdateSession& u, const std::string& server, const LinkStyle& style) {
  u.display.hideError();
  u.display.setServerResponse("");
  DropOldLink(u, style);

  if (server.empty()) {
    u.display.showError(style.emptyServerError);
    return Refused(LinkResult::NoServer, style.emptyServerError);
  }
  // Only a unit at its factory default address may be updated; no trimming, exact match.
  if (server != kFactoryDefaultAddress) {
    u.display.presenter().decide(
        {DecisionKind::WrongAddress, kWrongAddressTitle, kWrongAddressText});
    u.display.beep();
    return Refused(LinkResult::WrongAddress);
  }
  return OpenLinks(u, server, style);
}

}  // namespace

LinkOutcome LinkToServer(UpdateSession& u, const std::string& address) {
  u.display.rememberServer(address);
  const LinkOutcome outcome = EstablishLink(u, address, kClickStyle);
  if (outcome.result == LinkResult::Failed) ShowBenchChecklist(u.display, BenchFailure::LinkFailed);
  return outcome;
}

LinkOutcome Relink(UpdateSession& u) {
  return EstablishLink(u, u.display.selectedServer(), kRelinkStyle);
}
