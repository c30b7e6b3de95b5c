#include "update/UnitIdentification.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/DevCmd.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryBuffers.h"
#include "link/LinkEstablishment.h"
#include "link/StatusCode.h"
#include "update/FirmwareChoice.h"
#include "update/IdentificationText.h"
#include "update/JournalHooks.h"

#include <string>

namespace {
constexpr char kVendorFullName[] = "Vantrel Electronics";
constexpr char kVendorShortName[] = "Vantrel";
// A unit without user identification answers "CAL:IDN?" with its factory text.
constexpr char kFactoryIdentificationMarker[] = "Manufacturer";
constexpr std::int32_t kMacRead = 0;
constexpr std::int16_t kLocked = 1;

bool StartsWith(const std::string& text, const char* start) {
  return text.rfind(start, 0) == 0;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// Ends identification with `result`; a failure's status and line are the ones given.
IdentificationOutcome& Ended(IdentificationOutcome& out, IdentificationResult result,
                             std::int16_t status = 0, std::string errorLine = {}) {
  out.result = result;
  out.status = status;
  out.errorLine = std::move(errorLine);
  return out;
}

void ReportNotOurVendor(ProcedureContext& u) {
  u.display.addProgress("ALERT-Unit is not an Vantrel product");
  u.display.addProgress("IDN =" + u.rec.identificationBefore);
}

enum class LockOpening { Open, StateUnknown, StillClosed, NotHeld };

// Opens a closed calibration lock for the update; wasLocked remembers to close it again. The
// state must be known and the lock open: a unit that goes into the update locked refuses the
// write-back after the flash has erased what it must restore. The journal holds the lock as
// found before it is opened; without the journal it stays closed (`problem` says why).
LockOpening OpenCalibrationLock(ProcedureContext& u, std::string& problem) {
  if (SendCommand(u, "CAL:LOCK?") != 0) return LockOpening::StateUnknown;
  u.rec.wasLocked = LockStateValue(u.rec.lastReply) == kLocked;
  if (!HoldBeforeOpeningLock(u, problem)) {
    u.rec.wasLocked = false;  // left closed: nothing to close again
    return LockOpening::NotHeld;
  }
  if (u.rec.wasLocked && SendCommand(u, "CAL:LOCK 0") != 0) {
    // Still as it was found: the journal's record of it has nothing to keep.
    if (u.journal != nullptr) u.journal->released(true);
    return LockOpening::StillClosed;
  }
  return LockOpening::Open;
}

void ReportLockNotOpened(ProcedureContext& u, LockOpening opening) {
  u.display.setProgress(opening == LockOpening::StateUnknown
                            ? "Unable to update unit without its calibration lock state"
                            : "Unable to update unit with its calibration lock closed");
}

// False when the unit did not answer: without its user identification the update would write
// whatever the failed exchange left over it.
bool ReadUserIdentification(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  if (SendCommand(u, "CAL:IDN?") != 0) return false;
  if (StartsWith(rec.lastReply, kFactoryIdentificationMarker)) {
    rec.hasUserIdentification = false;
    u.display.setServerResponse(rec.identificationBefore);
  } else {
    rec.hasUserIdentification = true;
    rec.userIdentification = rec.lastReply;
    u.display.setServerResponse(rec.userIdentification);
  }
  return true;
}

// An identification that stops leaves the lock as it was found, so that identifying the unit
// again on a new link reads the same state. The line already in the error box stays shown.
void CloseCalibrationLockAgain(ProcedureContext& u) {
  if (!u.rec.wasLocked) return;
  const std::string shownError = u.display.errorLine();
  const bool errorShown = u.display.errorShown();
  const bool closed = SendCommand(u, "CAL:LOCK 1") == 0;
  if (u.journal != nullptr) u.journal->released(closed);
  if (!closed || !errorShown) return;
  u.display.restoreError(shownError);
}

void ReportUnknownUserIdentification(ProcedureContext& u) {
  u.display.setProgress("Unable to update unit without its user identification");
}

void ReportMissingSerialField(ProcedureContext& u) {
  u.display.showError("No serial number field in the IDN string");
  u.display.setProgress("Unable to update unit without a serial number");
  u.display.addProgress("IDN =" + u.rec.identificationBefore);
}

void ReportWrongModel(ProcedureContext& u) {
  u.display.beep();
  u.display.setProgress("Alert!  Linked server is not an" + NumberText(std::stoll(kModelNumber)));
  u.display.addProgress("Relink to another server or Exit this program.");
  u.display.beep();
}

// The update writes the MAC address back after reprogramming, so without it nothing may start.
bool ReadMacAddress(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  std::string buffer = BlankBuffer(kMacTextLength);
  rec.lastStatus = LowWord(u.lib.mac_address(kMacRead, buffer));
  rec.macAddress = buffer;
  if (rec.lastStatus != 0) return false;
  u.display.addServerResponse("Mac Address = " + rec.macAddress);
  u.display.refresh(Presenter::Box::ServerResponse);
  return true;
}

void ReportMacReadFailure(ProcedureContext& u, std::int16_t status) {
  u.display.showError("Device MAC address read Error" + NumberText(status));
  u.display.setProgress("Unable to update unit without a MAC Address");
}

FirmwareVerdict ReportFirmwareVerdict(ProcedureContext& u, double unitDate) {
  const std::string carriedDate = kCarriedFirmwareDate;
  const FirmwareVerdict verdict = FirmwareVerdictFor(unitDate);
  OperatorDisplay& display = u.display;
  if (verdict == FirmwareVerdict::NeedsUpdate) {
    display.setProgress("Current firmware dated " + DateValueText(unitDate) + " needs updating.");
    display.addProgress("New firmware revision date is " + carriedDate + ".");
    display.addProgress("Please verify that this is the correct unit to be updated.");
    display.addProgress("Next press the Program Flash Button to update this unit.");
    return FirmwareVerdict::NeedsUpdate;
  }
  if (verdict == FirmwareVerdict::Current) {
    display.setProgress("Current firmware dated " + DateValueText(unitDate) +
                        " is the same as the new revision date.");
    display.addProgress("The current firmware does not need updating.");
    display.addProgress("Press Exit to end this program.");
    return FirmwareVerdict::Current;
  }
  display.setProgress("Current firmware is newer than this revision date.");
  display.addProgress("Press Exit to end this program.");
  return FirmwareVerdict::Newer;
}

// What the unit must be before the update may start: its lock opened, its user identification
// known, the right model, its MAC address known. A failure is reported and ends it.
bool ReadUnitValues(ProcedureContext& u, IdentificationOutcome& out) {
  UpdateRecord& rec = u.rec;
  std::string problem;
  const LockOpening lock = OpenCalibrationLock(u, problem);
  if (lock == LockOpening::NotHeld) {
    ReportNoJournal(u, problem);
    Ended(out, IdentificationResult::NoJournal, 0, u.display.errorLine());
    return false;
  }
  if (lock != LockOpening::Open) {
    Ended(out, IdentificationResult::NoLockState, rec.lastStatus, u.display.errorLine());
    ReportLockNotOpened(u, lock);
    return false;
  }
  out.facts.locked = rec.wasLocked;
  if (!ReadUserIdentification(u)) {
    Ended(out, IdentificationResult::NoUserIdentification, rec.lastStatus, u.display.errorLine());
    CloseCalibrationLockAgain(u);
    ReportUnknownUserIdentification(u);
    return false;
  }
  out.facts.hasUserIdentification = rec.hasUserIdentification;
  if (rec.hasUserIdentification) out.facts.userIdentification = rec.userIdentification;
  if (!Contains(rec.identificationBefore, kModelNumber)) {
    CloseCalibrationLockAgain(u);
    ReportWrongModel(u);
    Ended(out, IdentificationResult::WrongModel);
    return false;
  }
  if (!ReadMacAddress(u)) {
    const std::int16_t status = rec.lastStatus;
    CloseCalibrationLockAgain(u);
    ReportMacReadFailure(u, status);
    rec.lastStatus = status;
    Ended(out, IdentificationResult::NoMacAddress, status, u.display.errorLine());
    return false;
  }
  out.facts.macAddress = rec.macAddress;
  return true;
}

// Everything identification must know before the update may start: the unit is ours, its
// user identification, MAC address and serial number are known. Each failure is reported.
bool ExamineUnit(ProcedureContext& u, IdentificationOutcome& out) {
  UpdateRecord& rec = u.rec;
  if (!StartsWith(rec.identificationBefore, kVendorShortName)) {
    ReportNotOurVendor(u);
    Ended(out, IdentificationResult::NotOurVendor);
    return false;
  }
  if (!ReadUnitValues(u, out)) return false;

  const IdentificationFields fields = ParseIdentification(rec.identificationBefore);
  rec.lastReply = fields.workingText;
  out.facts.firmwareDate = fields.dateDigits;
  if (!fields.hasSerialField) {
    CloseCalibrationLockAgain(u);
    ReportMissingSerialField(u);
    Ended(out, IdentificationResult::NoSerialField, 0, u.display.errorLine());
    return false;
  }
  rec.serialNumber = fields.serialNumber;
  out.facts.serialNumber = rec.serialNumber;
  out.verdict = ReportFirmwareVerdict(u, fields.dateValue);
  Ended(out, IdentificationResult::Identified);
  return true;
}

// The identification query and what its answer leads to.
IdentificationOutcome Identify(ProcedureContext& u) {
  UpdateRecord& rec = u.rec;
  IdentificationOutcome out;
  const std::int16_t status = SendCommand(u, "DIAG:IDN?");
  if (status != 0)
    return Ended(out, IdentificationResult::QueryFailed, status, u.display.errorLine());
  out.facts.identification = rec.lastReply;

  // Once per unit and run: the same unit again, or an update under way, is left alone.
  if (rec.stage != UpdateStage::None) return Ended(out, IdentificationResult::AlreadyIdentified);
  if (!Contains(rec.lastReply, kVendorFullName))
    return Ended(out, IdentificationResult::NotAVantrelUnit);
  if (rec.identificationBefore == rec.lastReply)
    return Ended(out, IdentificationResult::AlreadyIdentified);
  rec.stage = UpdateStage::Identified;
  rec.identificationBefore = rec.lastReply;

  if (ExamineUnit(u, out)) {
    u.display.presenter().setButtonEnabled(Presenter::Button::LdFlash, true);
    out.unfinished = FittingUnfinished(u, out.facts, out.verdict);
    return out;
  }
  // Only a completed identification counts: a new link identifies the unit again.
  rec.stage = UpdateStage::None;
  rec.identificationBefore.clear();
  return out;
}

IdentificationResult FromLink(LinkResult result) {
  switch (result) {
    case LinkResult::NoServer:
      return IdentificationResult::NoServer;
    case LinkResult::WrongAddress:
      return IdentificationResult::WrongAddress;
    case LinkResult::WrongInterfaceName:
      return IdentificationResult::WrongInterfaceName;
    case LinkResult::Linked:
    case LinkResult::Failed:
      break;
  }
  return IdentificationResult::NoLink;
}
}  // namespace

IdentificationOutcome IdentifyUnit(ProcedureContext& u) {
  u.stepStarted(UpdateStep::Identification);
  const IdentificationOutcome out = Identify(u);
  u.stepEnded(UpdateStep::Identification, out.identified()
                                              ? StepOutcome::Success()
                                              : StepOutcome::Failure(out.status, out.errorLine));
  return out;
}

IdentificationOutcome LinkAndIdentify(ProcedureContext& u, const std::string& address) {
  const LinkOutcome link = LinkToServer(u, address);
  if (link.linked()) return IdentifyUnit(u);
  IdentificationOutcome out;
  return Ended(out, FromLink(link.result), link.status, link.errorLine);
}
