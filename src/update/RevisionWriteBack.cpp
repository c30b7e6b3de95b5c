#include "update/RevisionWriteBack.h"

#include "RestoreByHand.h"
#include "core/NumberText.h"
#include "core/SystemConstants.h"
#include "link/InterfaceLibrary.h"
#include "link/StatusCode.h"
#include "link/UnitCommand.h"

#include <optional>

namespace {
// Lets the unit finish storing before the next command.
constexpr double kStoreSeconds = 0.3;
constexpr std::int32_t kMacWrite = 1;

// What the write-back could not do. Every later step still runs, so that what can be kept is
// written and saved; the failures are shown together at the end.
class WriteBackFailures {
 public:
  // The first failure's line is the one shown again at the end.
  void add(std::int16_t status, const std::string& errorLine,
           std::optional<ValueToRestore> byHand = std::nullopt) {
    if (outcome_.step.succeeded) outcome_.step = StepOutcome::Failure(status, errorLine);
    if (byHand) outcome_.notRestored.push_back(std::move(*byHand));
  }
  bool none() const { return outcome_.step.succeeded; }
  const WriteBackOutcome& outcome() const { return outcome_; }

 private:
  WriteBackOutcome outcome_;
};

void SaveSettings(UpdateSession& u) {
  SendCommand(u, "*SAV 0");
}

// Sends a command that puts something of the unit's back; a refusal is noted with what the
// operator must restore by hand.
void Restore(UpdateSession& u, const std::string& command, WriteBackFailures& failures,
             ValueToRestore byHand) {
  const Reply reply = SendCommand(u, command);
  if (!reply.ok()) failures.add(reply.status, reply.errorLine, std::move(byHand));
}

void WriteMacAddress(UpdateSession& u, WriteBackFailures& failures) {
  UnitState& state = u.state;
  const std::string asRead = state.before.macAddress;
  std::string mac = state.before.macAddress;
  const std::int16_t status = LowWord(u.lib.mac_address(kMacWrite, mac));
  // The final check compares with the address as the library left it after the write.
  state.before.macAddress = mac;
  if (status == 0) return;
  const std::string errorLine = "Device MAC address write Error" + NumberText(status);
  u.display.showError(errorLine);
  failures.add(status, errorLine, ValueToRestore{kMacAddressValue, asRead});
}

// The identification string after the write-back, kept for the final check.
void ReadNewIdentification(UpdateSession& u, WriteBackFailures& failures) {
  UnitState& state = u.state;
  const Reply reply = SendCommand(u, "DIAG:IDN?");
  if (!reply.ok()) {
    failures.add(reply.status, reply.errorLine);
    return;
  }
  state.identificationAfter = reply.text;
  u.display.setServerResponse(state.before.hasUserIdentification ? state.before.userIdentification
                                                                 : reply.text);
  u.display.refresh(Presenter::Box::ServerResponse);
  u.display.addProgress("The IDN message has been updated");
  u.display.refresh(Presenter::Box::Progress);
}

// The first failure's line goes back into the error box, where later commands had hidden it.
void ReportFailures(UpdateSession& u, const WriteBackOutcome& failed) {
  for (const ValueToRestore& value : failed.notRestored)
    u.display.addProgress(RestoreByHandLine(value));
  u.display.refresh(Presenter::Box::Progress);
  u.display.showError(failed.step.errorLine);
}

// The user identification and today's date as the calibration date, then the lock as found.
void RestoreCalibrationValues(UpdateSession& u, WriteBackFailures& failures) {
  UnitState& state = u.state;
  if (state.before.hasUserIdentification) {
    Restore(u, "CAL:IDN " + state.before.userIdentification, failures,
            {kUserIdentificationValue, state.before.userIdentification});
    SaveSettings(u);
    u.clock.pause(kStoreSeconds);
  }
  const std::string date = u.clock.dateText();
  Restore(u, "CAL:DATE " + date, failures, {kCalibrationDateValue, date});
  u.clock.pause(kStoreSeconds);
  if (state.before.locked)
    Restore(u, "CAL:LOCK 1", failures, {kCalibrationLockValue, kLockedValue});
}
}  // namespace

WriteBackOutcome WriteBackUnitValues(UpdateSession& u) {
  UnitState& state = u.state;
  const std::string revision = kCarriedRevision;
  WriteBackFailures failures;

  // A failure here shows in the writes that the lock then refuses.
  if (state.before.locked) SendCommand(u, "CAL:LOCK 0");
  Restore(u, "DIAG:REV " + revision, failures, {kRevisionValue, revision});
  // A blank serial number has nothing to restore, and the unit would refuse an empty one.
  if (!state.before.serialNumber.empty()) {
    Restore(u, "DIAG:SN " + state.before.serialNumber, failures,
            {kSerialNumberValue, state.before.serialNumber});
  }
  WriteMacAddress(u, failures);
  SaveSettings(u);
  ReadNewIdentification(u, failures);
  RestoreCalibrationValues(u, failures);
  SaveSettings(u);
  u.clock.pause(kStoreSeconds);
  u.traffic.sinceTick = true;

  if (failures.none()) {
    state.stage = UpdateStage::WrittenBack;
  } else {
    ReportFailures(u, failures.outcome());
  }
  return failures.outcome();
}
