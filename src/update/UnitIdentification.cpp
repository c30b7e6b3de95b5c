#include "update/UnitIdentification.h"

#include "core/Reporting.h"
#include "core/SystemConstants.h"
#include "link/DevCmd.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryText.h"
#include "link/LinkEstablishment.h"
#include "link/StatusCode.h"
#include "update/IdentificationText.h"

namespace {
const QLatin1String kVendorFullName("Vantrel Electronics");
const QLatin1String kVendorShortName("Vantrel");
// A unit without user identification answers "CAL:IDN?" with its factory text.
const QLatin1String kFactoryIdentificationMarker("Manufacturer");
constexpr std::int32_t kMacRead = 0;

void ReportNotOurVendor(ProcedureContext& u) {
  AddProgress(u.ui, u.rec, QStringLiteral("ALERT-Unit is not an Vantrel product"));
  AddProgress(u.ui, u.rec, QStringLiteral("IDN =") + u.rec.OldIDN);
}

// Opens a closed calibration lock for the update; Lockstate remembers to close it again.
void OpenCalibrationLock(ProcedureContext& u) {
  SendCommand(u, QStringLiteral("CAL:LOCK?"));
  u.rec.Lockstate = LockStateValue(u.rec.Instring);
  if (u.rec.Lockstate == 1) SendCommand(u, QStringLiteral("CAL:LOCK 0"));
}

// False when the unit did not answer: without its user identification the update would write
// whatever the failed exchange left over it.
bool ReadUserIdentification(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  SendCommand(u, QStringLiteral("CAL:IDN?"));
  if (rec.Er != 0) return false;
  if (rec.Instring.startsWith(kFactoryIdentificationMarker)) {
    rec.userIDNFlg = 0;
    u.ui.setServerResponseText(rec.OldIDN);
  } else {
    rec.userIDNFlg = 1;
    rec.userIDN = rec.Instring;
    u.ui.setServerResponseText(rec.userIDN);
  }
  return true;
}

// An identification that stops leaves the lock as it was found, so that identifying the unit
// again on a new link reads the same state. The line already in the error box stays shown.
void CloseCalibrationLockAgain(ProcedureContext& u) {
  if (u.rec.Lockstate != 1) return;
  const QString shownError = u.ui.errorText();
  const bool errorShown = u.ui.errorVisible();
  SendCommand(u, QStringLiteral("CAL:LOCK 1"));
  if (u.rec.Er != 0 || !errorShown) return;
  u.ui.setErrorText(shownError);
  u.ui.setErrorVisible(true);
}

void ReportUnknownUserIdentification(ProcedureContext& u) {
  SetProgress(u.ui, QStringLiteral("Unable to update unit without its user identification"));
}

void ReportMissingSerialField(ProcedureContext& u) {
  ShowError(u.ui, QStringLiteral("No serial number field in the IDN string"));
  SetProgress(u.ui, QStringLiteral("Unable to update unit without a serial number"));
  AddProgress(u.ui, u.rec, QStringLiteral("IDN =") + u.rec.OldIDN);
}

void ReportWrongModel(ProcedureContext& u) {
  u.ui.beep();
  SetProgress(u.ui, QStringLiteral("Alert!  Linked server is not an") +
                        NumberText(QString::fromLatin1(kModelNumber).toLongLong()));
  AddProgress(u.ui, u.rec, QStringLiteral("Relink to another server or Exit this program."));
  u.ui.beep();
}

// The update writes the MAC address back after reprogramming, so without it nothing may start.
bool ReadMacAddress(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  std::string buffer = BlankLibraryBuffer(kMacTextLength);
  rec.Er = LowWord(u.lib.mac_address(kMacRead, buffer));
  rec.macaddr = FromLibraryBuffer(buffer);
  if (rec.Er != 0) return false;
  AddServerResponse(u.ui, rec, QStringLiteral("Mac Address = ") + rec.macaddr);
  u.ui.refresh(Reporter::Box::ServerResponse);
  return true;
}

void ReportMacReadFailure(ProcedureContext& u, std::int16_t er) {
  ShowError(u.ui, QStringLiteral("Device MAC address read Error") + NumberText(er));
  SetProgress(u.ui, QStringLiteral("Unable to update unit without a MAC Address"));
}

void ReportFirmwareVerdict(ProcedureContext& u, double unitDate) {
  const QString carriedDate = QString::fromLatin1(kCarriedFirmwareDate);
  const double carried = NumericValue(carriedDate);
  if (carried > unitDate) {
    SetProgress(u.ui, QStringLiteral("Current firmware dated ") + DateValueText(unitDate) +
                          QStringLiteral(" needs updating."));
    AddProgress(
        u.ui, u.rec,
        QStringLiteral("New firmware revision date is ") + carriedDate + QStringLiteral("."));
    AddProgress(u.ui, u.rec,
                QStringLiteral("Please verify that this is the correct unit to be updated."));
    AddProgress(u.ui, u.rec,
                QStringLiteral("Next press the Program Flash Button to update this unit."));
  } else if (carried == unitDate) {
    SetProgress(u.ui, QStringLiteral("Current firmware dated ") + DateValueText(unitDate) +
                          QStringLiteral(" is the same as the new revision date."));
    AddProgress(u.ui, u.rec, QStringLiteral("The current firmware does not need updating."));
    AddProgress(u.ui, u.rec, QStringLiteral("Press Exit to end this program."));
  } else {
    SetProgress(u.ui, QStringLiteral("Current firmware is newer than this revision date."));
    AddProgress(u.ui, u.rec, QStringLiteral("Press Exit to end this program."));
  }
}

// Everything identification must know before the update may start: the unit is ours, its
// user identification, MAC address and serial number are known. Each failure is reported.
bool ExamineUnit(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  if (!rec.OldIDN.startsWith(kVendorShortName)) {
    ReportNotOurVendor(u);
    return false;
  }
  OpenCalibrationLock(u);
  if (!ReadUserIdentification(u)) {
    CloseCalibrationLockAgain(u);
    ReportUnknownUserIdentification(u);
    return false;
  }
  if (!rec.OldIDN.contains(QLatin1String(kModelNumber))) {
    CloseCalibrationLockAgain(u);
    ReportWrongModel(u);
    return false;
  }
  if (!ReadMacAddress(u)) {
    const std::int16_t er = rec.Er;
    CloseCalibrationLockAgain(u);
    ReportMacReadFailure(u, er);
    rec.Er = er;
    return false;
  }

  const IdentificationFields fields = ParseIdentification(rec.OldIDN);
  rec.Instring = fields.workingText;
  if (!fields.hasSerialField) {
    CloseCalibrationLockAgain(u);
    ReportMissingSerialField(u);
    return false;
  }
  rec.SNstring = fields.serialNumber;
  ReportFirmwareVerdict(u, fields.dateValue);
  return true;
}
}  // namespace

void IdentifyUnit(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  SendCommand(u, QStringLiteral("DIAG:IDN?"));
  if (rec.Er != 0) return;

  // Once per unit and run: the same unit again, or an update under way, is left alone.
  if (rec.OldIDN == rec.Instring || rec.UpdateState != 0 || !rec.Instring.contains(kVendorFullName))
    return;
  rec.UpdateState = 1;
  rec.OldIDN = rec.Instring;

  if (ExamineUnit(u)) {
    u.ui.setButtonEnabled(Reporter::Button::LdFlash, true);
    return;
  }
  // Only a completed identification counts: a new link identifies the unit again.
  rec.UpdateState = 0;
  rec.OldIDN.clear();
}

void LinkClick(ProcedureContext& u) {
  if (CreateLinkClick(u)) IdentifyUnit(u);
}
