#include "update/UpdateFinishing.h"

#include "core/SystemConstants.h"
#include "update/JournalHooks.h"
#include "update/UpdateSequence.h"

namespace {
constexpr char kFinishTitle[] = "Unfinished update";
constexpr char kFinishQuestion[] =
    "Finish this update now?  Yes restores these values; No leaves the update unfinished.";
constexpr char kChooseTitle[] = "Unfinished updates";
constexpr char kChooseText[] =
    "Several unfinished updates may belong to this unit.  Choose the one to finish, or Cancel "
    "to leave them unfinished.";

std::string ShownOrBlank(const std::string& value) {
  return value.empty() ? "(blank)" : value;
}

std::string UserIdentificationText(const UnitFacts& unit) {
  return unit.hasUserIdentification ? unit.userIdentification : "(none)";
}

std::string JoinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + kLineBreak;
  return text;
}

// The unit identification read gets the record's values: all of them on the new firmware,
// which lost them in its first reboot; on the old firmware only where the unit's are blank.
// The lock is closed again at the end when the record found it closed.
void TakeRecordValues(UnitState& state, const UnitFacts& held, bool newFirmware) {
  if (newFirmware || state.before.serialNumber.empty())
    state.before.serialNumber = held.serialNumber;
  if ((newFirmware || state.before.macAddress.empty()) && !held.macAddress.empty())
    state.before.macAddress = held.macAddress;
  if ((newFirmware || !state.before.hasUserIdentification) && held.hasUserIdentification) {
    state.before.hasUserIdentification = true;
    state.before.userIdentification = held.userIdentification;
  }
  state.before.locked = state.before.locked || held.locked;
}
}  // namespace

std::string StepReachedText(const std::optional<UpdateStep>& step) {
  return step ? StepText(*step) : "no step";
}

std::vector<std::string> UnfinishedUpdateLines(const UnfinishedUpdate& record) {
  const UnitFacts& unit = record.facts;
  return {"An update of this unit was cut on " + record.startedAt + " in " +
              StepReachedText(record.stepReached) + ", on bench " + record.bench + ".",
          "Serial number: " + ShownOrBlank(unit.serialNumber),
          "MAC address: " + ShownOrBlank(unit.macAddress),
          "User identification: " + UserIdentificationText(unit),
          std::string("Calibration lock: ") + (unit.locked ? "locked" : "unlocked")};
}

std::string UnfinishedUpdateSummary(const UnfinishedUpdate& record) {
  const UnitFacts& unit = record.facts;
  return record.startedAt + "  " + StepReachedText(record.stepReached) + "  serial " +
         ShownOrBlank(unit.serialNumber) + "  MAC " + ShownOrBlank(unit.macAddress) +
         "  user identification " + UserIdentificationText(unit) + "  " +
         (unit.locked ? "locked" : "unlocked");
}

std::optional<UnfinishedUpdate> ChooseUpdateToFinish(UpdateSession& u,
                                                     const std::vector<UnfinishedUpdate>& fitting) {
  Presenter& presenter = u.display.presenter();
  if (fitting.size() == 1) {
    if (presenter.decide(
            {DecisionKind::FinishUnfinishedUpdate, kFinishTitle,
             JoinedLines(UnfinishedUpdateLines(fitting.front())) + kLineBreak + kFinishQuestion})) {
      return fitting.front();
    }
    return std::nullopt;
  }
  if (fitting.empty()) return std::nullopt;
  std::vector<std::string> choices;
  for (const UnfinishedUpdate& record : fitting) choices.push_back(UnfinishedUpdateSummary(record));
  const int chosen = presenter.choose({kChooseTitle, kChooseText, choices});
  if (chosen < 0 || chosen >= static_cast<int>(fitting.size())) return std::nullopt;
  return fitting[static_cast<std::size_t>(chosen)];
}

UpdateOutcome FinishUpdate(UpdateSession& u, const IdentificationOutcome& identified,
                           const UnfinishedUpdate& record) {
  UpdateOutcome out;
  out.result = UpdateResult::Declined;
  // A record's values only ever go to its own unit.
  if (identified.result != IdentificationResult::Identified ||
      !FitsUnit(record, identified.facts)) {
    return out;
  }
  std::string problem;
  if (u.journal != nullptr && !u.journal->resume(record.id, problem)) {
    out.result = UpdateResult::Failed;
    out.errorLine = ReportNoJournal(u, problem);
    return out;
  }
  const bool newFirmware = identified.facts.verdict == FirmwareVerdict::Current;
  TakeRecordValues(u.state, record.facts, newFirmware);
  return newFirmware ? FinishFromWriteBack(u) : UpdateUnit(u);
}
