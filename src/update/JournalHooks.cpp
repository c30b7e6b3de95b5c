#include "update/JournalHooks.h"

#include "core/SystemConstants.h"
#include "link/DevCmd.h"
#include "update/IdentificationText.h"

#include <algorithm>

namespace {
constexpr char kNoJournalError[] = "Update journal not available - the unit was not changed";
constexpr char kNoJournalLine[] = "The update journal could not be written:";
constexpr char kNoJournalAdvice[] =
    "Nothing was changed on the unit.  See the help page \"The update journal\".";

// The unit as the identification string names it; the rest as far as identification read it.
UnitFacts FactsFromIdentification(const UpdateSession& u) {
  const UnitState& state = u.state;
  const IdentificationFields fields = ParseIdentification(state.before.identification);
  UnitFacts held;
  held.identification = state.before.identification;
  if (fields.hasSerialField) held.serialNumber = fields.serialNumber;
  held.firmwareDate = fields.dateDigits;
  held.locked = state.before.locked;
  held.calibrationDate = state.before.calibrationDate;
  held.address = u.display.selectedServer();
  return held;
}

bool Hold(UpdateSession& u, const UnitFacts& held, std::string& problem) {
  return u.journal == nullptr || u.journal->hold(held, problem);
}
}  // namespace

bool HoldBeforeOpeningLock(UpdateSession& u, std::string& problem) {
  if (u.journal == nullptr) return true;
  // The update writes today's date over it; the journal keeps the one the unit had. A unit
  // that does not answer leaves it unknown.
  u.state.before.calibrationDate =
      SendCommand(u, "CAL:DATE?") == 0 ? u.state.lastReply : std::string();
  if (!u.state.before.locked) return true;
  return Hold(u, FactsFromIdentification(u), problem);
}

bool HoldBeforeUpdate(UpdateSession& u, std::string& problem) {
  const UnitState& state = u.state;
  UnitFacts held = FactsFromIdentification(u);
  held.serialNumber = state.before.serialNumber;
  held.macAddress = state.before.macAddress;
  held.hasUserIdentification = state.before.hasUserIdentification;
  if (state.before.hasUserIdentification) held.userIdentification = state.before.userIdentification;
  return Hold(u, held, problem);
}

void ReportNoJournal(UpdateSession& u, const std::string& problem) {
  u.display.showError(kNoJournalError);
  u.display.setProgress(kNoJournalLine);
  u.display.addProgress(problem);
  u.display.addProgress(kNoJournalAdvice);
  u.display.refresh(Presenter::Box::Progress);
}

bool FitsUnit(const UnfinishedUpdate& record, const UnitFacts& unit, FirmwareVerdict verdict) {
  if (verdict == FirmwareVerdict::Newer) return false;
  if (unit.serialNumber == record.facts.serialNumber) return true;
  return unit.serialNumber.empty() && verdict == FirmwareVerdict::Current;
}

std::vector<UnfinishedUpdate> FittingUnfinished(UpdateSession& u, const UnitFacts& unit,
                                                FirmwareVerdict verdict) {
  if (u.journal == nullptr) return {};
  std::vector<UnfinishedUpdate> fitting = u.journal->unfinished();
  fitting.erase(std::remove_if(fitting.begin(), fitting.end(),
                               [&](const UnfinishedUpdate& record) {
                                 return !FitsUnit(record, unit, verdict);
                               }),
                fitting.end());
  return fitting;
}
