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
#include "update/JournalRules.h"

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

void ReportNotOurVendor(UpdateSession& u) {
  u.display.addProgress("ALERT-Unit is not an Vantrel product");
  u.display.addProgress("IDN =" + u.state.before.identification);
}

enum class LockOpening { Open, StateUnknown, StillClosed, NotHeld };

// Opens a closed calibration lock for the update; the lock as found says to close it again. The
// state must be known and the lock open: a unit that goes into the update locked refuses the
// write-back after the flash has erased what it must restore. The journal holds the lock as
// found before it is opened; without the journal it stays closed (`problem` says why).
LockOpening OpenCalibrationLock(UpdateSession& u, std::string& problem) {
  if (SendCommand(u, "CAL:LOCK?") != 0) return LockOpening::StateUnknown;
  u.state.before.locked = LockStateValue(u.state.lastReply) == kLocked;
  if (!HoldBeforeOpeningLock(u, problem)) {
    u.state.before.locked = false;  // left closed: nothing to close again
    return LockOpening::NotHeld;
  }
  if (u.state.before.locked && SendCommand(u, "CAL:LOCK 0") != 0) {
    // Still as it was found: the journal's record of it has nothing to keep.
    if (u.journal != nullptr) ReleaseRecord(*u.journal, true);
    return LockOpening::StillClosed;
  }
  return LockOpening::Open;
}

void ReportLockNotOpened(UpdateSession& u, LockOpening opening) {
  u.display.setProgress(opening == LockOpening::StateUnknown
                            ? "Unable to update unit without its calibration lock state"
                            : "Unable to update unit with its calibration lock closed");
}

// False when the unit did not answer: without its user identification the update would write
// whatever the failed exchange left over it.
bool ReadUserIdentification(UpdateSession& u) {
  UnitState& state = u.state;
  if (SendCommand(u, "CAL:IDN?") != 0) return false;
  if (StartsWith(state.lastReply, kFactoryIdentificationMarker)) {
    state.before.hasUserIdentification = false;
    u.display.setServerResponse(state.before.identification);
  } else {
    state.before.hasUserIdentification = true;
    state.before.userIdentification = state.lastReply;
    u.display.setServerResponse(state.before.userIdentification);
  }
  return true;
}

// An identification that stops leaves the lock as it was found, so that identifying the unit
// again on a new link reads the same state. The line already in the error box stays shown.
void CloseCalibrationLockAgain(UpdateSession& u) {
  if (!u.state.before.locked) return;
  const std::string shownError = u.display.errorLine();
  const bool errorShown = u.display.errorShown();
  const bool closed = SendCommand(u, "CAL:LOCK 1") == 0;
  if (u.journal != nullptr) ReleaseRecord(*u.journal, closed);
  if (!closed || !errorShown) return;
  u.display.restoreError(shownError);
}

void ReportUnknownUserIdentification(UpdateSession& u) {
  u.display.setProgress("Unable to update unit without its user identification");
}

void ReportMissingSerialField(UpdateSession& u) {
  u.display.showError("No serial number field in the IDN string");
  u.display.setProgress("Unable to update unit without a serial number");
  u.display.addProgress("IDN =" + u.state.before.identification);
}

void ReportWrongModel(UpdateSession& u) {
  u.display.beep();
  u.display.setProgress("Alert!  Linked server is not an" + NumberText(std::stoll(kModelNumber)));
  u.display.addProgress("Relink to another server or Exit this program.");
  u.display.beep();
}

// The update writes the MAC address back after reprogramming, so without it nothing may start.
bool ReadMacAddress(UpdateSession& u) {
  UnitState& state = u.state;
  std::string buffer = BlankBuffer(kMacTextLength);
  state.lastStatus = LowWord(u.lib.mac_address(kMacRead, buffer));
  state.before.macAddress = buffer;
  if (state.lastStatus != 0) return false;
  u.display.addServerResponse("Mac Address = " + state.before.macAddress);
  u.display.refresh(Presenter::Box::ServerResponse);
  return true;
}

void ReportMacReadFailure(UpdateSession& u, std::int16_t status) {
  u.display.showError("Device MAC address read Error" + NumberText(status));
  u.display.setProgress("Unable to update unit without a MAC Address");
}

FirmwareVerdict ReportFirmwareVerdict(UpdateSession& u, double unitDate) {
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
bool ReadUnitValues(UpdateSession& u, IdentificationOutcome& out) {
  UnitState& state = u.state;
  std::string problem;
  const LockOpening lock = OpenCalibrationLock(u, problem);
  if (lock == LockOpening::NotHeld) {
    ReportNoJournal(u, problem);
    Ended(out, IdentificationResult::NoJournal, 0, u.display.errorLine());
    return false;
  }
  if (lock != LockOpening::Open) {
    Ended(out, IdentificationResult::NoLockState, state.lastStatus, u.display.errorLine());
    ReportLockNotOpened(u, lock);
    return false;
  }
  out.facts.locked = state.before.locked;
  if (!ReadUserIdentification(u)) {
    Ended(out, IdentificationResult::NoUserIdentification, state.lastStatus, u.display.errorLine());
    CloseCalibrationLockAgain(u);
    ReportUnknownUserIdentification(u);
    return false;
  }
  out.facts.hasUserIdentification = state.before.hasUserIdentification;
  if (state.before.hasUserIdentification)
    out.facts.userIdentification = state.before.userIdentification;
  if (!Contains(state.before.identification, kModelNumber)) {
    CloseCalibrationLockAgain(u);
    ReportWrongModel(u);
    Ended(out, IdentificationResult::WrongModel);
    return false;
  }
  if (!ReadMacAddress(u)) {
    const std::int16_t status = state.lastStatus;
    CloseCalibrationLockAgain(u);
    ReportMacReadFailure(u, status);
    state.lastStatus = status;
    Ended(out, IdentificationResult::NoMacAddress, status, u.display.errorLine());
    return false;
  }
  out.facts.macAddress = state.before.macAddress;
  return true;
}

// Everything identification must know before the update may start: the unit is ours, its
// user identification, MAC address and serial number are known. Each failure is reported.
bool ExamineUnit(UpdateSession& u, IdentificationOutcome& out) {
  UnitState& state = u.state;
  if (!StartsWith(state.before.identification, kVendorShortName)) {
    ReportNotOurVendor(u);
    Ended(out, IdentificationResult::NotOurVendor);
    return false;
  }
  if (!ReadUnitValues(u, out)) return false;

  const IdentificationFields fields = ParseIdentification(state.before.identification);
  state.lastReply = fields.workingText;
  out.facts.firmwareDate = fields.dateDigits;
  if (!fields.hasSerialField) {
    CloseCalibrationLockAgain(u);
    ReportMissingSerialField(u);
    Ended(out, IdentificationResult::NoSerialField, 0, u.display.errorLine());
    return false;
  }
  state.before.serialNumber = fields.serialNumber;
  out.facts.serialNumber = state.before.serialNumber;
  out.verdict = ReportFirmwareVerdict(u, fields.dateValue);
  Ended(out, IdentificationResult::Identified);
  return true;
}

// The identification query and what its answer leads to.
IdentificationOutcome Identify(UpdateSession& u) {
  UnitState& state = u.state;
  IdentificationOutcome out;
  const std::int16_t status = SendCommand(u, "DIAG:IDN?");
  if (status != 0)
    return Ended(out, IdentificationResult::QueryFailed, status, u.display.errorLine());
  out.facts.identification = state.lastReply;

  // Once per unit and run: the same unit again, or an update under way, is left alone.
  if (state.stage != UpdateStage::None) return Ended(out, IdentificationResult::AlreadyIdentified);
  if (!Contains(state.lastReply, kVendorFullName))
    return Ended(out, IdentificationResult::NotAVantrelUnit);
  if (state.before.identification == state.lastReply)
    return Ended(out, IdentificationResult::AlreadyIdentified);
  state.stage = UpdateStage::Identified;
  state.before.identification = state.lastReply;

  if (ExamineUnit(u, out)) {
    u.display.presenter().setButtonEnabled(Presenter::Button::LdFlash, true);
    out.unfinished = FittingUnfinished(u, out.facts, out.verdict);
    return out;
  }
  // Only a completed identification counts: a new link identifies the unit again.
  state.stage = UpdateStage::None;
  state.before.identification.clear();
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

IdentificationOutcome IdentifyUnit(UpdateSession& u) {
  u.stepStarted(UpdateStep::Identification);
  const IdentificationOutcome out = Identify(u);
  u.stepEnded(UpdateStep::Identification, out.identified()
                                              ? StepOutcome::Success()
                                              : StepOutcome::Failure(out.status, out.errorLine));
  return out;
}

IdentificationOutcome LinkAndIdentify(UpdateSession& u, const std::string& address) {
  const LinkOutcome link = LinkToServer(u, address);
  if (link.linked()) return IdentifyUnit(u);
  IdentificationOutcome out;
  return Ended(out, FromLink(link.result), link.status, link.errorLine);
}
