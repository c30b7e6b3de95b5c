#include "update/JournalHooks.h"

#include "core/SystemConstants.h"
#include "link/UnitCommand.h"

#include <algorithm>

namespace {
constexpr char kNoJournalError[] = "Update journal not available - the unit was not changed";
constexpr char kNoJournalLine[] = "The update journal could not be written:";
constexpr char kNoJournalAdvice[] =
    "Nothing was changed on the unit.  See the help page \"The update journal\".";

bool Hold(UpdateSession& u, std::string& problem) {
  return u.journal == nullptr || u.journal->hold(u.state.before, problem);
}
}  // namespace

bool HoldBeforeOpeningLock(UpdateSession& u, std::string& problem) {
  if (u.journal == nullptr) return true;
  // The update writes today's date over it; the journal keeps the one the unit had. A unit
  // that does not answer leaves it unknown.
  const Reply date = SendCommand(u, "CAL:DATE?");
  u.state.before.calibrationDate = date.ok() ? date.text : std::string();
  if (!u.state.before.locked) return true;
  return Hold(u, problem);
}

bool HoldBeforeUpdate(UpdateSession& u, std::string& problem) {
  return Hold(u, problem);
}

std::string ReportNoJournal(UpdateSession& u, const std::string& problem) {
  u.display.showError(kNoJournalError);
  u.display.setProgress(kNoJournalLine);
  u.display.addProgress(problem);
  u.display.addProgress(kNoJournalAdvice);
  u.display.refresh(Presenter::Box::Progress);
  return kNoJournalError;
}

bool FitsUnit(const UnfinishedUpdate& record, const UnitFacts& unit) {
  if (unit.verdict == FirmwareVerdict::Newer) return false;
  if (unit.serialNumber == record.facts.serialNumber) return true;
  return unit.serialNumber.empty() && unit.verdict == FirmwareVerdict::Current;
}

std::vector<UnfinishedUpdate> FittingUnfinished(UpdateSession& u, const UnitFacts& unit) {
  if (u.journal == nullptr) return {};
  std::vector<UnfinishedUpdate> fitting = u.journal->unfinished();
  fitting.erase(
      std::remove_if(fitting.begin(), fitting.end(),
                     [&](const UnfinishedUpdate& record) { return !FitsUnit(record, unit); }),
      fitting.end());
  return fitting;
}
