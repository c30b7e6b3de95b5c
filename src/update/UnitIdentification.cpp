#include "update/UnitIdentification.h"

#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/InterfaceLibrary.h"
#include "link/LibraryBuffers.h"
#include "link/LinkEstablishment.h"
#include "link/StatusCode.h"
#include "link/UnitCommand.h"
#include "update/FirmwareChoice.h"
#include "update/IdentificationText.h"
#include "update/JournalHooks.h"
#include "update/JournalRules.h"
#include "update/UnitRecords.h"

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

enum class LockOpening { Open, MayBeOpen, NotHeld };

struct LockResult {
  LockOpening opening = LockOpening::Open;
  Reply failed;         // the unanswered command when MayBeOpen
  std::string problem;  // why the journal could not hold the unit when NotHeld
};

// Opens a closed calibration lock for the update; the lock as found says to close it again.
// A unit that goes into the update locked refuses the write-back after the flash has erased
// what it must restore. Opening it is the first command that changes the unit, so the journal
// holds every fact identification read before it; without the journal it stays closed.
LockResult OpenCalibrationLock(UpdateSession& u) {
  UnitFacts& before = u.state.before;
  LockResult result;
  if (!HoldBeforeOpeningLock(u, result.problem)) {
    before.locked = false;  // left closed: nothing to close again
    result.opening = LockOpening::NotHeld;
    return result;
  }
  if (!before.locked) return result;
  const Reply opened = SendCommand(u, "CAL:LOCK 0");
  // A command whose answer was lost may still have been carried out: the lock may be open, so
  // the facts and the record that holds the lock as found stay, to close it again.
  if (!opened.ok()) return {LockOpening::MayBeOpen, opened, {}};
  return result;
}

void ReportNoLockState(UpdateSession& u) {
  u.display.setProgress("Unable to update unit without its calibration lock state");
}

void ReportLockMayBeOpen(UpdateSession& u) {
  u.display.setProgress(
      "Unable to update unit: the opening of its calibration lock was not answered, so it may be "
      "open.");
  u.display.addProgress(
      "It is closed again when the unit is let go, or by its next update from the journal.");
}

// Without its user identification the update would write whatever the failed exchange left
// over it: a failed query is returned.
Reply ReadUserIdentification(UpdateSession& u) {
  UnitFacts& before = u.state.before;
  const Reply reply = SendCommand(u, "CAL:IDN?");
  if (!reply.ok()) return reply;
  if (StartsWith(reply.text, kFactoryIdentificationMarker)) {
    before.hasUserIdentification = false;
    u.display.setServerResponse(before.identification);
  } else {
    before.hasUserIdentification = true;
    before.userIdentification = reply.text;
    u.display.setServerResponse(before.userIdentification);
  }
  return reply;
}

void ReportUnknownUserIdentification(UpdateSession& u) {
  u.display.setProgress("Unable to update unit without its user identification");
}

std::string ReportMissingSerialField(UpdateSession& u) {
  const std::string errorLine = "No serial number field in the IDN string";
  u.display.showError(errorLine);
  u.display.setProgress("Unable to update unit without a serial number");
  u.display.addProgress("IDN =" + u.state.before.identification);
  return errorLine;
}

void ReportWrongModel(UpdateSession& u) {
  u.display.beep();
  u.display.setProgress("Alert!  Linked server is not an" + NumberText(std::stoll(kModelNumber)));
  u.display.addProgress("Relink to another server or Exit this program.");
  u.display.beep();
}

// The update writes the MAC address back after reprogramming, so without it nothing may start.
// Returns the library's status.
std::int16_t ReadMacAddress(UpdateSession& u) {
  std::string buffer = BlankBuffer(kMacTextLength);
  const std::int16_t status = LowWord(u.lib.mac_address(kMacRead, buffer));
  if (status != 0) return status;
  u.state.before.macAddress = buffer;
  u.display.addServerResponse("Mac Address = " + buffer);
  u.display.refresh(Presenter::Box::ServerResponse);
  return status;
}

std::string ReportMacReadFailure(UpdateSession& u, std::int16_t status) {
  const std::string errorLine = "Device MAC address read Error" + NumberText(status);
  u.display.showError(errorLine);
  u.display.setProgress("Unable to update unit without a MAC Address");
  // A unit that answers only the standard channel (a real 6210, to our own library) is
  // updated through the maker's library.
  if (status == kStatusNoServiceProgram) u.display.addProgress(kNeedsMakersLibrary);
  return errorLine;
}

void ReportFirmwareVerdict(UpdateSession& u, FirmwareVerdict verdict, double unitDate) {
  const std::string carriedDate = kCarriedFirmwareDate;
  OperatorDisplay& display = u.display;
  switch (verdict) {
    case FirmwareVerdict::NeedsUpdate:
      display.setProgress("Current firmware dated " + DateValueText(unitDate) + " needs updating.");
      display.addProgress("New firmware revision date is " + carriedDate + ".");
      display.addProgress("Please verify that this is the correct unit to be updated.");
      display.addProgress("Next press the Program Flash Button to update this unit.");
      return;
    case FirmwareVerdict::Current:
      display.setProgress("Current firmware dated " + DateValueText(unitDate) +
                          " is the same as the new revision date.");
      display.addProgress("The current firmware does not need updating.");
      display.addProgress("Press Exit to end this program.");
      return;
    case FirmwareVerdict::Newer:
      display.setProgress("Current firmware is newer than this revision date.");
      display.addProgress("Press Exit to end this program.");
      return;
  }
}

// What the unit must tell before the update may start, all read before anything is changed:
// its lock state, its user identification, the right model, its MAC address. A failure is
// reported and ends it; the unit is as it was found.
bool ReadUnitValues(UpdateSession& u, IdentificationOutcome& out) {
  const Reply state = SendCommand(u, "CAL:LOCK?");
  if (!state.ok()) {
    Ended(out, IdentificationResult::NoLockState, state.status, state.errorLine);
    ReportNoLockState(u);
    return false;
  }
  u.state.before.locked = LockStateValue(state.text) == kLocked;
  ReadCalibrationDate(u);
  const Reply user = ReadUserIdentification(u);
  if (!user.ok()) {
    Ended(out, IdentificationResult::NoUserIdentification, user.status, user.errorLine);
    ReportUnknownUserIdentification(u);
    return false;
  }
  if (!Contains(u.state.before.identification, kModelNumber)) {
    ReportWrongModel(u);
    Ended(out, IdentificationResult::WrongModel);
    return false;
  }
  const std::int16_t macStatus = ReadMacAddress(u);
  if (macStatus != 0) {
    Ended(out, IdentificationResult::NoMacAddress, macStatus, ReportMacReadFailure(u, macStatus));
    return false;
  }
  return true;
}

// Everything identification must know before the update may start: the unit is ours, its
// user identification, MAC address and serial number are known; then, held by the journal,
// its lock is opened. Each failure is reported.
bool ExamineUnit(UpdateSession& u, const IdentificationFields& fields, IdentificationOutcome& out) {
  if (!StartsWith(u.state.before.identification, kVendorShortName)) {
    ReportNotOurVendor(u);
    Ended(out, IdentificationResult::NotOurVendor);
    return false;
  }
  if (!ReadUnitValues(u, out)) return false;
  if (!fields.hasSerialField) {
    Ended(out, IdentificationResult::NoSerialField, 0, ReportMissingSerialField(u));
    return false;
  }
  const LockResult lock = OpenCalibrationLock(u);
  if (lock.opening == LockOpening::NotHeld) {
    Ended(out, IdentificationResult::NoJournal, 0, ReportNoJournal(u, lock.problem));
    return false;
  }
  if (lock.opening == LockOpening::MayBeOpen) {
    Ended(out, IdentificationResult::LockMayBeOpen, lock.failed.status, lock.failed.errorLine);
    ReportLockMayBeOpen(u);
    return false;
  }
  ReportFirmwareVerdict(u, u.state.before.verdict, fields.dateValue);
  Ended(out, IdentificationResult::Identified);
  return true;
}

// One unit, one update: in place of the verdict, the bench that runs it and since when.
void ReportUnderWayElsewhere(UpdateSession& u, const UnfinishedUpdate& record) {
  const std::string line = UnderWayElsewhereLine(u.state.before.address, record);
  u.display.showError(line);
  u.display.setProgress(line);
  u.display.refresh(Presenter::Box::Progress);
}

// A new unit's facts start from its identification string, taken apart once here: the serial
// number (when the string has its field), the firmware date and its verdict, and the address.
UnitFacts FactsFromIdentification(const std::string& identification,
                                  const IdentificationFields& fields, const std::string& address) {
  UnitFacts facts;
  facts.identification = identification;
  if (fields.hasSerialField) facts.serialNumber = fields.serialNumber;
  facts.firmwareDate = fields.dateDigits;
  facts.verdict = FirmwareVerdictFor(fields.dateValue);
  facts.address = address;
  return facts;
}

// The identification query and what its answer leads to.
IdentificationOutcome Identify(UpdateSession& u) {
  UnitState& state = u.state;
  IdentificationOutcome out;
  const Reply reply = SendCommand(u, "DIAG:IDN?");
  if (!reply.ok())
    return Ended(out, IdentificationResult::QueryFailed, reply.status, reply.errorLine);
  out.facts.identification = reply.text;

  // Once per unit and run: the same unit again, or an update under way, is left alone.
  if (state.stage != UpdateStage::None) return Ended(out, IdentificationResult::AlreadyIdentified);
  if (!Contains(reply.text, kVendorFullName))
    return Ended(out, IdentificationResult::NotAVantrelUnit);
  if (state.before.identification == reply.text)
    return Ended(out, IdentificationResult::AlreadyIdentified);
  state.stage = UpdateStage::Identified;
  const IdentificationFields fields = ParseIdentification(reply.text);
  state.before = FactsFromIdentification(reply.text, fields, u.display.selectedServer());

  const bool examined = ExamineUnit(u, fields, out);
  out.facts = state.before;
  if (examined) {
    FindRecordsOfUnit(u, out);
    if (out.underWayElsewhere) {
      ReportUnderWayElsewhere(u, *out.underWayElsewhere);
    } else if (WindowSurface* window = u.display.presenter().windowSurface()) {
      window->setButtonEnabled(WindowSurface::Button::LdFlash, true);
    }
    return out;
  }
  // Only a completed identification counts: a new link identifies the unit again. The lock was
  // not opened, so Exit has nothing to close again, unless the opening went unanswered: then
  // the facts stay, and the release closes the lock again.
  state.stage = UpdateStage::None;
  if (out.result != IdentificationResult::LockMayBeOpen) state.before = UnitFacts{};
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
  if (out.result == IdentificationResult::LockMayBeOpen && u.journal != nullptr)
    EndRecordOpen(*u.journal, UpdateStep::Identification, out.errorLine);
  return out;
}

const char kNeedsMakersLibrary[] =
    "This unit offers no service program: it needs the maker's interface library "
    "(--interface-library FILE)";

bool NeedsMakersLibrary(const IdentificationOutcome& identification) {
  return identification.result == IdentificationResult::NoMacAddress &&
         identification.status == kStatusNoServiceProgram;
}

IdentificationOutcome LinkAndIdentify(UpdateSession& u, const std::string& address) {
  const LinkOutcome link = LinkToServer(u, address);
  if (link.linked()) return IdentifyUnit(u);
  IdentificationOutcome out;
  return Ended(out, FromLink(link.result), link.status, link.errorLine);
}
