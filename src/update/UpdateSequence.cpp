#include "update/UpdateSequence.h"

#include "app/Reporting.h"
#include "app/SystemConstants.h"
#include "link/DevCmd.h"
#include "link/LibraryText.h"
#include "link/Pause.h"
#include "link/StatusCode.h"
#include "update/FlashProgramming.h"
#include "update/RevisionWriteBack.h"
#include "update/SaveAndReboot.h"
#include "update/UnitRecovery.h"
#include "update/WebPageReload.h"

namespace {
constexpr int kSearchesAfterFlash = 10;
constexpr int kSearchesAfterWriteBack = 7;
constexpr int kRelinkAttempts = 5;
constexpr double kRebootSeconds = 10.0;
constexpr double kAfterRelinkSeconds = 1.0;
constexpr std::int32_t kMacRead = 0;

bool ConfirmUpdate(Updater& u) {
  const QString text = QStringLiteral("This process will replace all ") +
                       QLatin1String(kModelNumber) +
                       QStringLiteral(
                           " program files.  Any interruption or power failure during the "
                           "process may damage your unit");
  return u.ui.showMessage(text, QStringLiteral("WARNING!"), Reporter::MessageButtons::OkCancel) ==
         Reporter::Answer::Ok;
}

bool WantsWebPages(Updater& u) {
  return u.ui.showMessage(QStringLiteral("Reload standard HTML pages required for Raw Socket. This "
                                         "will overwrite any custom HTML pages.  Reload now?"),
                          QStringLiteral("Load HTML Pages"),
                          Reporter::MessageButtons::YesNo) == Reporter::Answer::Yes;
}

void AnnounceReboot(Updater& u, const QString& firstLine) {
  SetProgress(u.ui, firstLine);
  AddProgress(u.ui, u.rec, QStringLiteral("Waiting for unit to reboot"));
  u.ui.refresh(Reporter::Box::Progress);
}

// Saves and reboots the unit. A failed save or reboot command (already shown in the error box)
// ends the update: the unit is not running the new firmware, so going on could only end in a
// verification that passes on the old one.
bool SaveAndReboot(Updater& u) {
  RebootClick(u);
  return u.rec.Er == 0;
}

// Waits for the rebooting unit, finds it and relinks. Returns the relink attempt that
// succeeded, 0 when the unit could not be relinked (already reported).
int RecoverAfterReboot(Updater& u, int searches) {
  Pause(u, kRebootSeconds);
  RediscoverUnit(u, searches);
  return RelinkUnit(u, kRelinkAttempts);
}

// The reprogrammed unit must answer with the identification string read after the
// write-back and with the MAC address read before the update.
bool VerifyUnit(Updater& u) {
  UpdateRecord& rec = u.rec;
  SendCommand(u, QStringLiteral("DIAG:IDN?"));
  if (rec.Er != 0) return false;
  if (rec.Instring != rec.NewIDN) {
    ShowError(u.ui, QStringLiteral("IDN String not correct"));
    SetProgress(u.ui, QStringLiteral("NewIDN$ = ") + rec.NewIDN);
    AddProgress(u.ui, rec, QStringLiteral("Instring$= ") + rec.Instring);
    return false;
  }
  u.ui.setServerResponseText(rec.userIDNFlg == 1 ? rec.userIDN : rec.Instring);

  // A failed read counts as a wrong address, whatever the library left in the buffer.
  std::string buffer = BlankLibraryBuffer(kMacTextLength);
  rec.Er = LowWord(u.lib.mac_address(kMacRead, buffer));
  const QString macRead = FromLibraryBuffer(buffer);
  if (rec.Er != 0 || macRead != rec.macaddr) {
    ShowError(u.ui, QStringLiteral("MAC Address not correct"));
    SetProgress(u.ui, QStringLiteral("macaddr$ = ") + rec.macaddr);
    AddProgress(u.ui, rec, QStringLiteral("Instring$= ") + rec.Instring);
    return false;
  }
  AddServerResponse(u.ui, rec, QStringLiteral("Mac Address = ") + rec.macaddr);
  u.ui.refresh(Reporter::Box::ServerResponse);
  return true;
}
}  // namespace

void LdFlashClick(Updater& u) {
  UpdateRecord& rec = u.rec;
  if (!ConfirmUpdate(u)) return;
  SetProgress(u.ui, QStringLiteral("Warning - Do not Exit this program until told to do so"));
  u.ui.refresh(Reporter::Box::Progress);
  u.ui.beep();

  rec.UpdateState = 0;
  PrgmFlash(u);
  if (rec.UpdateState != 2) return;
  // A failed page load is reported by LdHTML; the new firmware still has to be saved.
  if (WantsWebPages(u)) LdHTML(u);
  if (!SaveAndReboot(u)) return;
  AnnounceReboot(u, QStringLiteral("Flash Loaded - Rebooting now"));
  int attempt = RecoverAfterReboot(u, kSearchesAfterFlash);
  if (attempt == 0) return;
  AddProgress(u.ui, rec, QStringLiteral("UUT relinked - Updating revisions") + NumberText(attempt));
  u.ui.refresh(Reporter::Box::Progress);
  Pause(u, kAfterRelinkSeconds);

  WrtRev(u);
  if (rec.UpdateState != 3) return;
  if (!SaveAndReboot(u)) return;
  AnnounceReboot(u, QStringLiteral("Revision updated - Rebooting now"));
  attempt = RecoverAfterReboot(u, kSearchesAfterWriteBack);
  if (attempt == 0) return;
  AddProgress(u.ui, rec, QStringLiteral("UUT relinked - Checking IDN msg") + NumberText(attempt));
  u.ui.refresh(Reporter::Box::Progress);
  Pause(u, kAfterRelinkSeconds);

  if (!VerifyUnit(u)) return;
  SetProgress(u.ui, QStringLiteral("The unit has been reprogrammed and ") + rec.NL +
                        QStringLiteral("the IDN string has been updated and verified."));
  AddProgress(u.ui, rec, QStringLiteral("You may now exit this program."));
  rec.userIDNFlg = 0;
}
