#include "update/UpdateFinishing.h"

#include "core/SystemConstants.h"
#include "update/FactRules.h"
#include "update/JournalHooks.h"
#include "update/JournalRules.h"
#include "update/UnitRecords.h"
#include "update/UpdateSequence.h"

#include <algorithm>

namespace {
constexpr char kFinishTitle[] = "Unfinished update";
constexpr char kFinishQuestion[] =
    "Finish this update now?  Yes restores these values; No leaves the update unfinished.";
constexpr char kChooseTitle[] = "Unfinished updates";
constexpr char kCloseTitle[] = "Close unfinished update";
constexpr char kChooseText[] =
    "Several unfinished updates may belong to this unit.  Choose the one to finish, or Cancel "
    "to leave them unfinished.";

// The flag decides, not the text: an identification that is present but empty shows as empty, not
// as "(none)".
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
  if (state.before.calibrationDate.empty()) state.before.calibrationDate = held.calibrationDate;
  state.before.locked = state.before.locked || held.locked;
}

// A finishing that does not start: the line says why, nothing was sent.
UpdateOutcome NotFinished(UpdateSession& u, std::string errorLine) {
  UpdateOutcome out;
  out.result = UpdateResult::Declined;
  out.errorLine = std::move(errorLine);
  if (!out.errorLine.empty()) {
    u.display.showError(out.errorLine);
    u.display.addProgress(out.errorLine);
    u.display.refresh(Presenter::Box::Progress);
  }
  return out;
}

// The record's update had saved the values on the new firmware (the second save ended),
// and the unit still holds every one of them.
bool AlreadyDone(const UnfinishedUpdate& record, const UnitFacts& unit) {
  const bool saved = record.stepReached == UpdateStep::SecondRebootAndRelink ||
                     record.stepReached == UpdateStep::Verification;
  return saved && UnitHoldsRecordValues(unit, record);
}
// The operator closed `record` from the list without finishing it, for the reason typed.
void CloseWithoutFinishing(UpdateSession& u, const UnfinishedUpdate& record) {
  const std::optional<std::string> reason =
      u.display.presenter().ask({QuestionKind::CloseReason, kCloseTitle,
                                 "Close the unfinished update " + record.id +
                                     " without finishing it?  Type why (the unit "
                                     "was taken away, scrapped, ...)."});
  if (!reason) return;
  std::string problem;
  if (u.journal == nullptr || !u.journal->closeUnfinished(record.id, *reason, problem)) {
    if (u.journal != nullptr) ReportNoJournal(u, problem);
    return;
  }
  u.display.setProgress("The unfinished update " + record.id +
                        " is closed without finishing: " + *reason);
  u.display.refresh(Presenter::Box::Progress);
  std::vector<UnfinishedUpdate>& records = u.state.records;
  records.erase(std::remove_if(records.begin(), records.end(),
                               [&](const UnfinishedUpdate& r) { return r.id == record.id; }),
                records.end());
}
}  // namespace

std::string StepReachedText(const std::optional<UpdateStep>& step) {
  return step ? StepText(*step) : "no step";
}

// Only the values the finishing restores: a record that holds no MAC address has none to show.
std::vector<std::string> UnfinishedUpdateLines(const UnfinishedUpdate& record) {
  const UnitFacts& unit = record.facts;
  std::vector<std::string> lines{"An update of this unit was cut on " + record.startedAt + " in " +
                                     StepReachedText(record.stepReached) + ", on bench " +
                                     record.bench + (record.otherBench ? " (another bench)." : "."),
                                 "Serial number: " + unit.serialNumber};
  if (!unit.macAddress.empty()) lines.push_back("MAC address: " + unit.macAddress);
  lines.push_back("User identification: " + UserIdentificationText(unit));
  lines.push_back(std::string("Calibration lock: ") + (unit.locked ? "locked" : "unlocked"));
  return lines;
}

std::string UnfinishedUpdateSummary(const UnfinishedUpdate& record) {
  const UnitFacts& unit = record.facts;
  return record.startedAt + "  bench " + record.bench + "  " + StepReachedText(record.stepReached) +
         "  serial " + unit.serialNumber +
         (unit.macAddress.empty() ? std::string() : "  MAC " + unit.macAddress) +
         "  user identification " + UserIdentificationText(unit) + "  " +
         (unit.locked ? "locked" : "unlocked");
}

std::optional<UnfinishedUpdate> ChooseUpdateToFinish(UpdateSession& u,
                                                     const IdentificationOutcome& identified) {
  const std::vector<UnfinishedUpdate> fitting = RecordsOfThisUnit(u, identified);
  if (fitting.empty()) return std::nullopt;
  Presenter& presenter = u.display.presenter();
  if (fitting.size() == 1) {
    if (presenter.decide(
            {DecisionKind::FinishUnfinishedUpdate, kFinishTitle,
             JoinedLines(UnfinishedUpdateLines(fitting.front())) + kLineBreak + kFinishQuestion})) {
      return fitting.front();
    }
    RecordsDeclined(u);
    return std::nullopt;
  }
  std::vector<std::string> choices;
  for (const UnfinishedUpdate& record : fitting) choices.push_back(UnfinishedUpdateSummary(record));
  const int chosen = presenter.choose({kChooseTitle, kChooseText, choices, true});
  const int closed = ClosedOption(chosen);
  if (closed >= 0 && closed < static_cast<int>(fitting.size()))
    CloseWithoutFinishing(u, fitting[static_cast<std::size_t>(closed)]);
  if (chosen < 0 || chosen >= static_cast<int>(fitting.size())) {
    RecordsDeclined(u);
    return std::nullopt;
  }
  return fitting[static_cast<std::size_t>(chosen)];
}

FinishingPath PathToFinish(const UnfinishedUpdate& record, const UnitFacts& unit) {
  if (UnitKeptItsValues(record, unit)) return FinishingPath::WholeUpdate;
  return AlreadyDone(record, unit) ? FinishingPath::Verification : FinishingPath::WriteBack;
}

UpdateOutcome FinishUpdate(UpdateSession& u, const IdentificationOutcome& identified,
                           const UnfinishedUpdate& record) {
  // A record's values only ever go to its own unit.
  if (identified.result != IdentificationResult::Identified ||
      !RecordFitsUnit(u.state, record, identified.facts)) {
    return NotFinished(u, {});
  }
  if (const std::optional<FactProblem> problem = FactsProblem(record.facts)) {
    return NotFinished(u, "The unfinished update " + record.id + " is not finished: " +
                              problem->line() + "; the unit was not changed.");
  }
  std::string problem;
  if (u.journal != nullptr && !u.journal->resume(record.id, problem)) {
    UpdateOutcome out;
    out.errorLine = ReportNoJournal(u, problem);
    return out;
  }
  const FinishingPath path = PathToFinish(record, identified.facts);
  TakeRecordValues(u.state, record.facts, path != FinishingPath::WholeUpdate);
  // The record's own values stand in for those the unit lost.
  u.state.records.clear();
  switch (path) {
    case FinishingPath::WholeUpdate:
      return UpdateUnit(u);
    case FinishingPath::WriteBack:
      return FinishFromWriteBack(u);
    case FinishingPath::Verification:
      break;
  }
  // Nothing is written: the unit is only checked, and the record ends with it.
  u.display.setProgress("The unit already holds the values of the unfinished update " + record.id +
                        ": nothing is written, it is only checked.");
  u.display.refresh(Presenter::Box::Progress);
  u.state.identificationAfter = identified.facts.identification;
  UpdateOutcome out = FinishFromVerification(u);
  out.alreadyDone = true;
  return out;
}
