/*
 * Chooses the closing advice after a failed or cut update by first deriving the unit's condition
 * and then turning that condition into text.
 */
#include "cli/UnitAdvice.h"

#include "update/ClosingAdvice.h"

namespace {

// Begins with a space because it is appended to advice that is already complete.
const char kLockLeftOpen[] =
    " Its calibration lock was opened for the update and is still open: running the update "
    "again closes it at its end, or close it by hand (help: After an interrupted update, "
    "Restoring by hand).";

}  // namespace

std::string AdviceAfterFailure(const UpdateOutcome& outcome) {
  return AdviceText(ConditionAfterFailure(outcome), outcome.toRestore);
}

std::string AdviceAfterCut(std::optional<UpdateStep> lastStep,
                           const std::vector<ValueToRestore>& atRisk, bool lockOpened) {
  const UnitCondition condition = ConditionAfterCut(lastStep);
  // The values at risk name the lock among them; elsewhere the cut left it open.
  if (condition == UnitCondition::ValuesLost) return AdviceText(condition, atRisk);
  // The empty list keeps the values at risk out of the text, as this condition does not count them
  // as lost.
  return AdviceText(condition, {}) + (lockOpened ? kLockLeftOpen : "");
}
