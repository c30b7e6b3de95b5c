/*
 * Connects the update procedure to its journal, which keeps the unit's own values before the unit
 * is changed. Identification calls in before it opens a closed calibration lock, and a fuller
 * record is held before the update. Both take their facts from the shared UpdateRecord, so its
 * fields must be filled first. On a later identification, the unfinished records are narrowed to
 * those that fit the linked unit.
 */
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
HeldFacts FactsFromIdentification(const ProcedureContext& u) {
  const UpdateRecord& rec = u.rec;
  const IdentificationFields fields = ParseIdentification(rec.identificationBefore);
  HeldFacts held;
  held.unit.identification = rec.identificationBefore;
  // Without a serial field the number stays as HeldFacts initialised it.
  if (fields.hasSerialField) held.unit.serialNumber = fields.serialNumber;
  held.unit.firmwareDate = fields.dateDigits;
  held.unit.locked = rec.wasLocked;
  held.calibrationDate = rec.calibrationDate;
  held.address = u.display.selectedServer();
  return held;
}

// A null journal counts as held, so a procedure run without one goes on; `problem` is then left
// untouched.
bool Hold(ProcedureContext& u, const HeldFacts& held, std::string& problem) {
  return u.journal == nullptr || u.journal->hold(held, problem);
}
}  // namespace

// The caller must have set wasLocked from the unit's answer already. False means the lock must
// stay closed, with the cause in `problem`.
bool HoldBeforeOpeningLock(ProcedureContext& u, std::string& problem) {
  if (u.journal == nullptr) return true;
  // The update writes today's date over it; the journal keeps the one the unit had. A unit
  // that does not answer leaves it unknown.
  u.rec.calibrationDate = SendCommand(u, "CAL:DATE?") == 0 ? u.rec.lastReply : std::string();
  // A unit found open needs no record yet, since nothing is about to change on it; the calibration
  // date read above stays in the record for HoldBeforeUpdate.
  if (!u.rec.wasLocked) return true;
  return Hold(u, FactsFromIdentification(u), problem);
}

bool HoldBeforeUpdate(ProcedureContext& u, std::string& problem) {
  const UpdateRecord& rec = u.rec;
  HeldFacts held = FactsFromIdentification(u);
  // The values read from the unit during identification now replace or complete what the
  // identification string alone gave.
  held.unit.serialNumber = rec.serialNumber;
  held.unit.macAddress = rec.macAddress;
  held.unit.hasUserIdentification = rec.hasUserIdentification;
  if (rec.hasUserIdentification) held.unit.userIdentification = rec.userIdentification;
  return Hold(u, held, problem);
}

void ReportNoJournal(ProcedureContext& u, const std::string& problem) {
  u.display.showError(kNoJournalError);
  u.display.setProgress(kNoJournalLine);
  u.display.addProgress(problem);
  u.display.addProgress(kNoJournalAdvice);
  u.display.refresh(Presenter::Box::Progress);
}

// Newer firmware rules a record out even when the serial numbers agree. A unit with an empty
// serial number fits a record for serial 123 if its verdict is Current, but not if it is
// NeedsUpdate.
bool FitsUnit(const UnfinishedUpdate& record, const UnitFacts& unit, FirmwareVerdict verdict) {
  if (verdict == FirmwareVerdict::Newer) return false;
  if (unit.serialNumber == record.facts.unit.serialNumber) return true;
  return unit.serialNumber.empty() && verdict == FirmwareVerdict::Current;
}

std::vector<UnfinishedUpdate> FittingUnfinished(ProcedureContext& u, const UnitFacts& unit,
                                                FirmwareVerdict verdict) {
  if (u.journal == nullptr) return {};
  std::vector<UnfinishedUpdate> fitting = u.journal->unfinished();
  // remove_if keeps the remaining records in the journal's order.
  fitting.erase(std::remove_if(fitting.begin(), fitting.end(),
                               [&](const UnfinishedUpdate& record) {
                                 return !FitsUnit(record, unit, verdict);
                               }),
                fitting.end());
  return fitting;
}
