#include "link/LinkEstablishment.h"
#include "link/InterfaceLibrary.h"

#include "core/Reporting.h"
#include "core/SystemConstants.h"
#include "link/LibraryText.h"
#include "link/Pause.h"
#include "link/StatusCode.h"

#include <string>

namespace {

const QString kDeviceName = QStringLiteral("inst0");
const QString kInterfaceMarker = QStringLiteral("inst");
constexpr int kInterfaceNameLength = 10;
constexpr std::int32_t kInterfaceNameSelector = 0;

const QString kWrongAddressText = QStringLiteral(
    "Use LAN Reset button to reset IP adress to 192.168.0.254 before starting this update");
const QString kWrongAddressTitle = QStringLiteral("Wrong IP address to start update process");
const QString kLinkCreatedTo = QStringLiteral("Link created to ");
const QString kNameAlert = QStringLiteral("Alert!  Interface name not inst0");

// Where the operator's link and the update sequence's relink differ.
struct LinkStyle {
  double pauseAroundDisconnectSeconds;
  QString emptyServerError;
  bool keepServerInRecord;  // the click keeps the server text in Srvrstring
  bool reportProgress;      // "Link created to" lines replace the text; alert on a bad name
};

const LinkStyle kClickStyle{0.0, QStringLiteral("No server selected - Select server and Retry"),
                            true, true};
const LinkStyle kRelinkStyle{0.5, QStringLiteral("No server IP in combSrvrs.text"), false, false};

bool Failed(ProcedureContext& u, const char* message) {
  if (u.rec.Er == 0) return false;
  ShowError(u.ui, QLatin1String(message) + NumberText(u.rec.Er) + QStringLiteral(" - Retry"));
  return true;
}

// Drops the old command link and opens the interface link and the device link "inst0" on the
// chosen server. True when budlink holds the new device link.
bool EstablishLink(ProcedureContext& u, const LinkStyle& style) {
  UpdateRecord& rec = u.rec;
  Reporter& ui = u.ui;

  HideError(ui);
  ui.setServerResponseText(QString());

  if (rec.budlink != 0) {
    u.lib.destroy_link(rec.budlink);
    rec.budlink = 0;
  }
  if (style.pauseAroundDisconnectSeconds > 0) Pause(u, style.pauseAroundDisconnectSeconds);
  u.lib.disconnectEth488();
  if (style.pauseAroundDisconnectSeconds > 0) Pause(u, style.pauseAroundDisconnectSeconds);

  const QString server = ui.serverBoxText();
  if (style.keepServerInRecord) rec.Srvrstring = server;
  if (server.isEmpty()) {
    ShowError(ui, style.emptyServerError);
    return false;
  }
  // Only a unit at its factory default address may be updated; no trimming, exact match.
  if (server != QLatin1String(kFactoryDefaultAddress)) {
    ui.showMessage(kWrongAddressText, kWrongAddressTitle, Reporter::MessageButtons::Ok);
    ui.beep();
    return false;
  }

  rec.Er = LowWord(u.lib.create_link(ToLibraryText(server), 0, 0, 0, rec.Linknum));
  if (Failed(u, "Create interface link error")) return false;
  ui.setLinkLostVisible(false);
  if (style.reportProgress) SetProgress(ui, kLinkCreatedTo + server);

  std::string name = BlankLibraryBuffer(kInterfaceNameLength);
  rec.Er = LowWord(u.lib.interface_name(kInterfaceNameSelector, name));
  if (Failed(u, "Interface name query error")) return false;
  if (!FromLibraryBuffer(name).contains(kInterfaceMarker)) {
    if (style.reportProgress) {
      SetProgress(ui, kNameAlert);
      ui.beep();
    }
    return false;
  }

  rec.Er = LowWord(u.lib.create_link(ToLibraryText(kDeviceName), 0, 0, 0, rec.LinknumI));
  if (Failed(u, "Create link to inst0 error")) return false;
  if (style.reportProgress) {
    SetProgress(ui, kLinkCreatedTo + kDeviceName);
  } else {
    AddProgress(ui, rec, kLinkCreatedTo + kDeviceName);
  }
  rec.MsgSentFlg = 1;
  rec.budlink = rec.LinknumI;
  return true;
}

}  // namespace

bool CreateLinkClick(ProcedureContext& u) {
  return EstablishLink(u, kClickStyle);
}

void Relink(ProcedureContext& u) {
  EstablishLink(u, kRelinkStyle);
}
