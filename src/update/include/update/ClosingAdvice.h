#pragma once

#include "core/Outcomes.h"
#include "core/UpdateSteps.h"

#include <optional>
#include <string>
#include <vector>

// Where a unit stands after an update that stopped early, and what the operator is told: the
// same advice in the window's closing line, in the command line's last line and in the help's
// error guide. Every piece of advice can be followed on the unit as it is then.
enum class UnitCondition {
  NothingWritten,     // it runs its old firmware, unchanged
  ImagesIncomplete,   // images written or being written, not yet restarted onto them
  ValuesLost,         // it holds the new firmware; its values may be gone
  ValuesNotRestored,  // it runs the new firmware; the write-back could not restore some values
  NotVerified,        // its values were written back; the final check failed or did not run
};

struct ConditionAdvice {
  UnitCondition condition;
  bool mayBeSwitchedOff;
  const char* advice;  // the values to restore by hand follow it, when there are any
};

// One row per condition.
const std::vector<ConditionAdvice>& ClosingAdviceTable();

// After an update that failed (Failed, or ImagesNotReady).
UnitCondition ConditionAfterFailure(const UpdateOutcome& outcome);
// After an update cut in or after `lastStep`, without the unit being released; empty: before
// its first step.
UnitCondition ConditionAfterCut(std::optional<UpdateStep> lastStep);

// The condition's advice with the values to restore by hand: "... Restoring by hand): Serial
// number: 1234567; MAC address: 00-0D-3F-12-34-56."
std::string AdviceText(UnitCondition condition, const std::vector<ValueToRestore>& values);

// What a failed update's closing line starts with.
inline constexpr char kUpdateFailed[] = "The update failed.";
// The Progress Window's last line after an update that failed: kUpdateFailed and the advice.
std::string ClosingLine(const UpdateOutcome& outcome);
