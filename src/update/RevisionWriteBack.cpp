#include "update/RevisionWriteBack.h"

#include "app/Reporting.h"
#include "app/SystemConstants.h"
#include "link/DevCmd.h"
#include "link/LibraryText.h"
#include "link/Pause.h"
#include "link/StatusCode.h"

namespace {
// Lets the unit finish storing before the next command.
constexpr double kStoreSeconds = 0.3;
constexpr std::int32_t kMacWrite = 1;

void SaveSettings(Updater& u) {
  SendCommand(u, QStringLiteral("*SAV 0"));
}
}  // namespace

void WrtRev(Updater& u) {
  UpdateRecord& rec = u.rec;
  const bool locked = rec.Lockstate == 1;

  // These failures are shown by DevCmd; the MAC write below decides whether to go on.
  if (locked) SendCommand(u, QStringLiteral("CAL:LOCK 0"));
  SendCommand(u, QStringLiteral("DIAG:REV ") + QLatin1String(kCarriedRevision));
  SendCommand(u, QStringLiteral("DIAG:SN ") + rec.SNstring);

  std::string mac = ToLibraryText(rec.macaddr);
  rec.Er = LowWord(u.lib.mac_address(kMacWrite, mac));
  rec.macaddr = FromLibraryBuffer(mac);
  if (rec.Er != 0) {
    ShowError(u.ui, QStringLiteral("Device MAC address write Error") + NumberText(rec.Er));
    return;
  }
  SaveSettings(u);

  SendCommand(u, QStringLiteral("DIAG:IDN?"));
  if (rec.Er == 0) {
    rec.NewIDN = rec.Instring;
    u.ui.setServerResponseText(rec.userIDNFlg == 1 ? rec.userIDN : rec.Instring);
    u.ui.refresh(Reporter::Box::ServerResponse);
    AddProgress(u.ui, rec, QStringLiteral("The IDN message has been updated"));
    u.ui.refresh(Reporter::Box::Progress);

    if (rec.userIDNFlg == 1) {
      SendCommand(u, QStringLiteral("CAL:IDN ") + rec.userIDN);
      SaveSettings(u);
      Pause(u, kStoreSeconds);
    }
    SendCommand(u, QStringLiteral("CAL:DATE ") + u.clock.dateText());
    Pause(u, kStoreSeconds);
    if (locked) SendCommand(u, QStringLiteral("CAL:LOCK 1"));
    SaveSettings(u);
    Pause(u, kStoreSeconds);
    rec.UpdateState = 3;
  }
  rec.MsgSentFlg = 1;
}
