#include "update/UpdateSequence.h"

#include "core/Reporting.h"
#include "core/SystemConstants.h"
#include "link/DevCmd.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryText.h"
#include "link/Pause.h"
#include "link/StatusCode.h"
#include "update/FlashProgramming.h"
#include "update/IdentificationText.h"
#include "update/RevisionWriteBack.h"
#include "update/SaveAndReboot.h"
#include "update/UnitRecovery.h"
#include "update/WebPageReload.h"

#include <QStringList>

namespace {
constexpr int kSearchesAfterFlash = 10;
constexpr int kSearchesAfterWriteBack = 7;
constexpr int kRelinkAttempts = 5;
constexpr double kRebootSeconds = 10.0;
constexpr double kAfterRelinkSeconds = 1.0;
constexpr std::int32_t kMacRead = 0;

bool ConfirmUpdate(ProcedureContext& u) {
  const QString text = QStringLiteral("This process will replace all ") +
                       QLatin1String(kModelNumber) +
                       QStringLiteral(
                           " program files.  Any interruption or power failure during the "
                           "process may damage your unit");
  return u.ui.showMessage(text, QStringLiteral("WARNING!"), Reporter::MessageButtons::OkCancel) ==
         Reporter::Answer::Ok;
}

bool WantsWebPages(ProcedureContext& u) {
  return u.ui.showMessage(QStringLiteral("Reload standard HTML pages required for Raw Socket. This "
                                         "will overwrite any custom HTML pages.  Reload now?"),
                          QStringLiteral("Load HTML Pages"),
                          Reporter::MessageButtons::YesNo) == Reporter::Answer::Yes;
}

void AnnounceReboot(ProcedureContext& u, const QString& firstLine) {
  SetProgress(u.ui, firstLine);
  AddProgress(u.ui, u.rec, QStringLiteral("Waiting for unit to reboot"));
  u.ui.refresh(Reporter::Box::Progress);
}

// Saves and reboots the unit. A failed save or reboot command (already shown in the error box)
// ends the update: the unit is not running the new firmware, so going on could only end in a
// verification that passes on the old one.
bool SaveAndReboot(ProcedureContext& u) {
  RebootClick(u);
  return u.rec.Er == 0;
}

// Waits for the rebooting unit, finds it and relinks. Returns the relink attempt that
// succeeded, 0 when the unit could not be relinked (already reported).
int RecoverAfterReboot(ProcedureContext& u, int searches) {
  Pause(u, kRebootSeconds);
  RediscoverUnit(u, searches);
  return RelinkUnit(u, kRelinkAttempts);
}

// Letters of a MAC address may come in either case: the library writes them in upper case,
// while a unit may report them in lower case.
bool SameMacAddress(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// What the unit must carry after the update, read from its identification string: the carried
// revision and date and the serial number read at identification. Lines name what is wrong.
QStringList MissingFromIdentification(const UpdateRecord& rec) {
  const IdentificationFields fields = ParseIdentification(rec.Instring);
  QStringList missing;
  if (fields.revision != QLatin1String(kCarriedRevision))
    missing << QStringLiteral("Revision is not ") + QLatin1String(kCarriedRevision);
  if (fields.dateDigits != QLatin1String(kCarriedFirmwareDate))
    missing << QStringLiteral("Firmware date is not ") + QLatin1String(kCarriedFirmwareDate);
  if (!fields.hasSerialField || fields.serialNumber != rec.SNstring)
    missing << QStringLiteral("Serial number is not ") + rec.SNstring;
  return missing;
}

bool VerifyIdentification(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  SendCommand(u, QStringLiteral("DIAG:IDN?"));
  if (rec.Er != 0) return false;
  const QStringList missing =
      rec.Instring == rec.NewIDN ? MissingFromIdentification(rec) : QStringList();
  if (rec.Instring != rec.NewIDN || !missing.isEmpty()) {
    ShowError(u.ui, QStringLiteral("IDN String not correct"));
    SetProgress(u.ui, QStringLiteral("NewIDN$ = ") + rec.NewIDN);
    AddProgress(u.ui, rec, QStringLiteral("Instring$= ") + rec.Instring);
    for (const QString& line : missing) AddProgress(u.ui, rec, line);
    return false;
  }
  return true;
}

// A failed read counts as a wrong address, whatever the library left in the buffer.
bool VerifyMacAddress(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  std::string buffer = BlankLibraryBuffer(kMacTextLength);
  rec.Er = LowWord(u.lib.mac_address(kMacRead, buffer));
  const QString macRead = FromLibraryBuffer(buffer);
  if (rec.Er != 0 || !SameMacAddress(macRead, rec.macaddr)) {
    ShowError(u.ui, QStringLiteral("MAC Address not correct"));
    SetProgress(u.ui, QStringLiteral("macaddr$ = ") + rec.macaddr);
    AddProgress(u.ui, rec, QStringLiteral("Instring$= ") + rec.Instring);
    return false;
  }
  return true;
}

bool VerifyUserIdentification(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  if (rec.userIDNFlg != 1) return true;
  SendCommand(u, QStringLiteral("CAL:IDN?"));
  if (rec.Er != 0) return false;
  if (rec.Instring != rec.userIDN) {
    ShowError(u.ui, QStringLiteral("User identification not correct"));
    SetProgress(u.ui, QStringLiteral("userIDN$ = ") + rec.userIDN);
    AddProgress(u.ui, rec, QStringLiteral("Instring$= ") + rec.Instring);
    return false;
  }
  return true;
}

// The reprogrammed unit must answer with the identification string read after the write-back,
// carrying the new revision and the serial number, with the MAC address and the user
// identification read before the update.
bool VerifyUnit(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  if (!VerifyIdentification(u)) return false;
  u.ui.setServerResponseText(rec.userIDNFlg == 1 ? rec.userIDN : rec.Instring);
  if (!VerifyMacAddress(u) || !VerifyUserIdentification(u)) return false;
  AddServerResponse(u.ui, rec, QStringLiteral("Mac Address = ") + rec.macaddr);
  u.ui.refresh(Reporter::Box::ServerResponse);
  return true;
}

// From the flash images to the final check. True when the unit was verified. A failed web
// page load does not stop the update; its error line is handed back in `pageError`.
bool RunUpdate(ProcedureContext& u, QString& pageError) {
  UpdateRecord& rec = u.rec;
  rec.UpdateState = 0;
  PrgmFlash(u);
  if (rec.UpdateState != 2) return false;
  // The new firmware still has to be saved after a failed page load.
  if (WantsWebPages(u)) {
    LdHTML(u);
    if (rec.Er != 0) pageError = u.ui.errorText();
  }
  if (!SaveAndReboot(u)) return false;
  AnnounceReboot(u, QStringLiteral("Flash Loaded - Rebooting now"));
  int attempt = RecoverAfterReboot(u, kSearchesAfterFlash);
  if (attempt == 0) return false;
  AddProgress(u.ui, rec, QStringLiteral("UUT relinked - Updating revisions") + NumberText(attempt));
  u.ui.refresh(Reporter::Box::Progress);
  Pause(u, kAfterRelinkSeconds);

  WrtRev(u);
  if (rec.UpdateState != 3) return false;
  if (!SaveAndReboot(u)) return false;
  AnnounceReboot(u, QStringLiteral("Revision updated - Rebooting now"));
  attempt = RecoverAfterReboot(u, kSearchesAfterWriteBack);
  if (attempt == 0) return false;
  AddProgress(u.ui, rec, QStringLiteral("UUT relinked - Checking IDN msg") + NumberText(attempt));
  u.ui.refresh(Reporter::Box::Progress);
  Pause(u, kAfterRelinkSeconds);
  return VerifyUnit(u);
}

// The pages' error line comes back into the error box. After a verified update the operator
// may leave; after another failure its own error line stays and the pages are only mentioned.
void ReportPagesNotLoaded(ProcedureContext& u, const QString& pageError, bool verified) {
  const QString line = QStringLiteral("The standard HTML pages were not loaded into flash.");
  if (!verified) {
    AddProgress(u.ui, u.rec, line);
    return;
  }
  SetProgress(u.ui, line);
  AddProgress(u.ui, u.rec, QStringLiteral("You may now exit this program."));
  ShowError(u.ui, pageError);
}
}  // namespace

void LdFlashClick(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  if (!ConfirmUpdate(u)) return;
  SetProgress(u.ui, QStringLiteral("Warning - Do not Exit this program until told to do so"));
  u.ui.refresh(Reporter::Box::Progress);
  u.ui.beep();

  QString pageError;
  const bool verified = RunUpdate(u, pageError);
  if (!pageError.isEmpty()) {
    ReportPagesNotLoaded(u, pageError, verified);
  } else if (verified) {
    SetProgress(u.ui, QStringLiteral("The unit has been reprogrammed and ") + rec.NL +
                          QStringLiteral("the IDN string has been updated and verified."));
    AddProgress(u.ui, rec, QStringLiteral("You may now exit this program."));
  }
  if (verified) rec.userIDNFlg = 0;
}
