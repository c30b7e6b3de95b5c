#include "cli/UnitAdvice.h"

namespace {

// Where the unit stands, by the last step the update reached.
enum class UnitCondition {
  Unchanged,      // nothing written: it runs its old firmware
  ImagesWritten,  // images written or being written, the unit not yet rebooted onto them
  ValuesAtRisk,   // from the first reboot to the end of the write-back
  ValuesSaved,    // the values were written back and saved; not verified
};

const char kNothingWritten[] = "Nothing was written to the unit: it runs its old firmware.";
const char kImagesWritten[] =
    "The firmware images were being written: the unit may hold an incomplete image. Do not "
    "switch it off; run the update again.";
// Running the update again finishes it from the journal's record; the values are named all the
// same, for a bench whose journal is lost.
const char kValuesAtRisk[] =
    "The unit may run the new firmware with a blank serial number, its factory MAC address and "
    "no user identification.";
const char kFinishFromJournal[] =
    " Run the update again to finish it: the journal holds the unit's values.";
const char kRestoreByHand[] =
    " Restore by hand (help: After an interrupted update, Restoring by hand): ";
const char kLockLeftOpen[] =
    " Its calibration lock was opened for the update and is still open: running the update "
    "again closes it at its end, or close it by hand (help: After an interrupted update, "
    "Restoring by hand).";

UnitCondition ConditionAt(UpdateStep step) {
  if (step == UpdateStep::Identification) return UnitCondition::Unchanged;
  if (step <= UpdateStep::Save) return UnitCondition::ImagesWritten;
  if (step <= UpdateStep::SecondSave) return UnitCondition::ValuesAtRisk;
  return UnitCondition::ValuesSaved;
}

std::string ConditionText(UnitCondition condition, const std::string& address) {
  switch (condition) {
    case UnitCondition::Unchanged:
      return kNothingWritten;
    case UnitCondition::ImagesWritten:
      return kImagesWritten;
    case UnitCondition::ValuesAtRisk:
      return kValuesAtRisk;
    case UnitCondition::ValuesSaved:
      return "The unit's values were written back and saved, but the unit was not verified. "
             "Run \"identify " +
             address + "\" and check its identification and MAC address.";
  }
  return std::string();
}

// "Serial number: 1234567; MAC address: 00-0D-3F-12-34-56."
std::string ValuesText(const std::vector<ValueToRestore>& values) {
  std::string text;
  for (const ValueToRestore& value : values) {
    if (!text.empty()) text += "; ";
    text += value.value.empty() ? value.what : value.what + ": " + value.value;
  }
  return text + ".";
}

std::string Advice(UnitCondition condition, const std::vector<ValueToRestore>& restore,
                   bool lockLeftOpen, const std::string& address) {
  std::string text = ConditionText(condition, address);
  if (condition == UnitCondition::ValuesAtRisk || condition == UnitCondition::ValuesSaved)
    text += kFinishFromJournal;
  if (!restore.empty()) text += kRestoreByHand + ValuesText(restore);
  if (lockLeftOpen) text += kLockLeftOpen;
  return text;
}

}  // namespace

std::string AdviceAfterFailure(const UpdateOutcome& outcome, const std::string& address) {
  const UnitCondition condition =
      outcome.unitChanged ? ConditionAt(outcome.step) : UnitCondition::Unchanged;
  return Advice(condition, outcome.toRestore, false, address);
}

std::string AdviceAfterCut(std::optional<UpdateStep> lastStep,
                           const std::vector<ValueToRestore>& atRisk, bool lockOpened,
                           const std::string& address) {
  const UnitCondition condition = lastStep ? ConditionAt(*lastStep) : UnitCondition::Unchanged;
  // The values at risk name the lock among them; elsewhere the cut left it open.
  if (condition == UnitCondition::ValuesAtRisk) return Advice(condition, atRisk, false, address);
  return Advice(condition, {}, lockOpened, address);
}
